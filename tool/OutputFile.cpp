#include "OutputFile.h"

#include "StampOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cpdf {

namespace {

// Shared with the signal handler, which may only read it.
char gPendingPath[4096] = {};

std::string describeError(int error) {
    return std::strerror(error);
}

} // namespace

const char* pendingTemporaryFile() {
    return gPendingPath;
}

OutputFile::OutputFile(const std::string& target)
    : subject_(target), target_(pathFromUtf8(target)) {
    const std::string& subject = subject_;
    std::filesystem::path folder = target_.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        throw Failure(ExitCode::UnwritableOutput, subject, "the output folder does not exist");
    }
#ifdef _WIN32
    std::random_device random;
    for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
        temporary_ = folder / (L"." + target_.filename().native() + L".cpdf-" +
                               std::to_wstring(random()) + L".tmp");
        file_ = _wfopen(temporary_.c_str(), L"wbx");
    }
    if (!file_) {
        throw Failure(ExitCode::UnwritableOutput, subject,
                      "cannot write in the output folder: " + describeError(errno));
    }
#else
    std::string pattern = (folder / ("." + target_.filename().native() + ".cpdf-XXXXXX")).native();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        throw Failure(ExitCode::UnwritableOutput, subject,
                      "cannot write in the output folder: " + describeError(errno));
    }
    temporary_ = pattern;
    // mkstemp makes the file private; the output gets the permissions of any new file.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        int error = errno;
        ::close(fd);
        std::filesystem::remove(temporary_, ec);
        throw Failure(ExitCode::UnwritableOutput, subject,
                      "cannot write the output: " + describeError(error));
    }
#endif
    const auto& path = temporary_.native();
    if (path.size() < sizeof gPendingPath) {
#ifdef _WIN32
        // The signal handler only needs a best-effort narrow copy.
        std::string narrow = temporary_.string();
        std::memcpy(gPendingPath, narrow.c_str(), std::min(narrow.size() + 1, sizeof gPendingPath));
#else
        std::memcpy(gPendingPath, path.c_str(), path.size() + 1);
#endif
    }
}

OutputFile::~OutputFile() {
    if (!committed_) {
        discard();
    }
}

bool OutputFile::hasWriteError() const {
    return file_ && std::ferror(file_);
}

void OutputFile::discard() noexcept {
    gPendingPath[0] = '\0';
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
}

void OutputFile::commit() {
    const std::string& subject = subject_;
    int flushed = std::fflush(file_);
    int error = errno;
    bool failed = flushed != 0 || std::ferror(file_);
    int closed = std::fclose(file_);
    file_ = nullptr;
    if (failed || closed != 0) {
        if (closed != 0 && !failed) {
            error = errno;
        }
        discard();
        throw Failure(ExitCode::UnwritableOutput, subject,
                      "cannot write the output: " + describeError(error));
    }
    std::error_code ec;
    std::filesystem::rename(temporary_, target_, ec);
    if (ec) {
        discard();
        throw Failure(ExitCode::UnwritableOutput, subject,
                      "cannot replace the output: " + ec.message());
    }
    committed_ = true;
    gPendingPath[0] = '\0';
}

} // namespace cpdf
