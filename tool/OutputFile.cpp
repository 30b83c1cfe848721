#include "OutputFile.h"

#include "StampOptions.h"

#include <qpdf/QPDFExc.hh>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cpdf {

namespace {

// Shared with the signal handler, which may only read it: the temporary output's path, and
// whether termination was asked for.
char gPendingPath[4096] = {};
volatile std::sig_atomic_t gTerminationRequested = 0;

std::string describeError(int error) {
    return std::strerror(error);
}

#ifdef _WIN32
// Windows runs the handler on a thread of its own: only the flag can be checked.
class TerminationHeld {
public:
    bool requested() const { return gTerminationRequested != 0; }
};
#else
constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Holds the termination signals back while it lives (the tool runs on one thread); what
// arrived meanwhile takes effect when it ends.
class TerminationHeld {
public:
    TerminationHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : kTerminationSignals) {
            sigaddset(&held, signal);
        }
        sigprocmask(SIG_BLOCK, &held, &previous_);
    }
    ~TerminationHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    TerminationHeld(const TerminationHeld&) = delete;
    TerminationHeld& operator=(const TerminationHeld&) = delete;

    // Termination was asked for, before or while the signals are held.
    bool requested() const {
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        for (int signal : kTerminationSignals) {
            if (sigismember(&pending, signal) == 1) {
                return true;
            }
        }
        return gTerminationRequested != 0;
    }

private:
    sigset_t previous_;
};
#endif

// Hands the path to the signal handler; the handler never sees half of it.
void setPending(const std::filesystem::path& path) {
    TerminationHeld held;
    const std::string narrow = path.string();
    if (narrow.size() < sizeof gPendingPath) {
        std::memcpy(gPendingPath, narrow.c_str(), narrow.size() + 1);
    } else {
        gPendingPath[0] = '\0';
    }
}

extern "C" void removeTemporaryAndEnd(int signalNumber) {
    gTerminationRequested = 1;
    if (gPendingPath[0] != '\0') {
#ifdef _WIN32
        std::remove(gPendingPath);
#else
        ::unlink(gPendingPath);
#endif
    }
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

} // namespace

void installTerminationHandlers() {
#ifdef _WIN32
    for (int signal : {SIGINT, SIGTERM}) {
        std::signal(signal, removeTemporaryAndEnd);
    }
#else
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndEnd;
    sigemptyset(&action.sa_mask);
    for (int signal : kTerminationSignals) {
        sigaddset(&action.sa_mask, signal); // one handler at a time
    }
    for (int signal : kTerminationSignals) {
        sigaction(signal, &action, nullptr);
    }
#endif
}

OutputFile::OutputFile(const std::string& target)
    : subject_(target), target_(pathFromUtf8(target)) {
    const std::string& subject = subject_;
    folder_ = target_.parent_path();
    if (folder_.empty()) {
        folder_ = ".";
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(folder_, ec)) {
        throw Failure(ExitCode::UnwritableOutput, subject, "the output folder does not exist");
    }
#ifdef _WIN32
    std::random_device random;
    for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
        temporary_ = folder_ / (L"." + target_.filename().native() + L".cpdf-" +
                                std::to_wstring(random()) + L".tmp");
        file_ = _wfopen(temporary_.c_str(), L"wbx");
    }
    if (!file_) {
        throw Failure(ExitCode::UnwritableOutput, subject,
                      "cannot write in the output folder: " + describeError(errno));
    }
    setPending(temporary_);
#else
    // A file replaced keeps its permissions; a new one gets those of any new file.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode_t mode = 0666 & ~mask;
    struct stat existing {};
    if (::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        mode = existing.st_mode & 0777;
    }
    int fd = openUnnamed();
    if (fd < 0) {
        fd = openNamed();
    }
    ::fchmod(fd, mode);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        int error = errno;
        ::close(fd);
        discard();
        throw Failure(ExitCode::UnwritableOutput, subject,
                      "cannot write the output: " + describeError(error));
    }
#endif
}

#ifndef _WIN32
// The name of a temporary file beside the output: "." + the output's name (cut short where the
// whole would be longer than a file name may be) + ".cpdf-" + six characters from mkstemp.
std::string OutputFile::temporaryPattern() const {
    constexpr std::size_t kNameMax = 255;
    constexpr std::string_view kSuffix = ".cpdf-XXXXXX";
    std::string name = target_.filename().native();
    const std::size_t room = kNameMax - 1 - kSuffix.size();
    if (name.size() > room) {
        std::size_t cut = room;
        // Not inside a UTF-8 sequence, so the name stays readable.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        name.resize(cut);
    }
    return (folder_ / ("." + name + std::string(kSuffix))).native();
}

// A file without a name in the output's folder (Linux): nothing is left behind however the
// tool ends, even when it is killed. -1 where the system or file system has no such files.
int OutputFile::openUnnamed() {
#ifdef O_TMPFILE
    // The file gets its name through /proc/self/fd at commit.
    if (::access("/proc/self/fd", X_OK) != 0) {
        return -1;
    }
    int fd = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        unnamed_ = true;
    }
    return fd;
#else
    return -1;
#endif
}

int OutputFile::openNamed() {
    std::string pattern = temporaryPattern();
    // Created and handed to the signal handler in one step: a request to terminate cannot
    // leave it behind.
    TerminationHeld held;
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        throw Failure(ExitCode::UnwritableOutput, subject_,
                      "cannot write in the output folder: " + describeError(errno));
    }
    temporary_ = pattern;
    setPending(temporary_);
    return fd;
}

// Gives the unnamed file a temporary name beside the output (a name that is free); throws
// Failure(UnwritableOutput).
void OutputFile::linkUnnamed(int fd) {
    const std::string source = "/proc/self/fd/" + std::to_string(fd);
    std::random_device random;
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryPattern();
        for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
            name[i] = kLetters[random() % (sizeof kLetters - 1)];
        }
        setPending(name);
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = name;
            return;
        }
        const int error = errno;
        gPendingPath[0] = '\0';
        if (error != EEXIST) {
            throw Failure(ExitCode::UnwritableOutput, subject_,
                          "cannot write the output: " + describeError(error));
        }
    }
    throw Failure(ExitCode::UnwritableOutput, subject_,
                  "cannot write the output: no free temporary name");
}
#endif

OutputFile::~OutputFile() {
    if (!committed_) {
        discard();
    }
}

bool OutputFile::hasWriteError() const {
    return file_ && std::ferror(file_);
}

void OutputFile::discard() noexcept {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temporary_, ec);
    }
    gPendingPath[0] = '\0';
}

void OutputFile::commit() {
    const std::string& subject = subject_;
    // From here until the output is in place, a request to terminate waits: asked before the
    // rename, it removes the temporary file instead.
    TerminationHeld held;
    if (held.requested()) {
        discard();
        throw Failure(ExitCode::UnwritableOutput, subject,
                      "asked to terminate before the output was in place");
    }
    int flushed = std::fflush(file_);
    int error = errno;
    bool failed = flushed != 0 || std::ferror(file_);
#ifndef _WIN32
    if (!failed && unnamed_) {
        try {
            linkUnnamed(::fileno(file_));
        } catch (const Failure&) {
            discard();
            throw;
        }
    }
#endif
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
    if (held.requested()) {
        discard();
        throw Failure(ExitCode::UnwritableOutput, subject,
                      "asked to terminate before the output was in place");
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

void checkPaths(const std::string& inputPath, const std::string& outputPath) {
    std::error_code ec;
    const std::filesystem::path input = pathFromUtf8(inputPath), output = pathFromUtf8(outputPath);
    std::filesystem::file_status inputStatus = std::filesystem::status(input, ec);
    if (!std::filesystem::exists(inputStatus)) {
        throw Failure(ExitCode::UnreadableInput, inputPath, "the file does not exist");
    }
    if (std::filesystem::is_directory(inputStatus)) {
        throw Failure(ExitCode::UnreadableInput, inputPath, "is a folder, not a PDF file");
    }
    // A pipe or a device would be read forever, or block the tool.
    if (!std::filesystem::is_regular_file(inputStatus)) {
        throw Failure(ExitCode::UnreadableInput, inputPath,
                      "is not a regular file (a device, a pipe or a socket), not a PDF file");
    }
    std::filesystem::file_status outputStatus = std::filesystem::status(output, ec);
    if (std::filesystem::exists(outputStatus)) {
        // Same file under another spelling, through a link or a hard link.
        if (std::filesystem::equivalent(input, output, ec)) {
            throw Failure(ExitCode::UnwritableOutput, outputPath,
                          "the output is the input file itself; the input is never overwritten");
        }
        if (std::filesystem::is_directory(outputStatus)) {
            throw Failure(ExitCode::UnwritableOutput, outputPath, "is a folder, not a file name");
        }
        // The output replaces what has its name: never a device or a pipe.
        if (!std::filesystem::is_regular_file(outputStatus)) {
            throw Failure(ExitCode::UnwritableOutput, outputPath,
                          "is not a regular file (a device, a pipe or a socket); it is never "
                          "replaced");
        }
    } else {
        std::filesystem::path a = std::filesystem::weakly_canonical(input, ec);
        std::filesystem::path b = std::filesystem::weakly_canonical(output, ec);
        if (!ec && a == b) {
            throw Failure(ExitCode::UnwritableOutput, outputPath,
                          "the output is the input file itself; the input is never overwritten");
        }
    }
}

void throwWritingFailure(const OutputFile& file, const std::string& input,
                         const std::string& output, const std::exception& e) {
    if (file.hasWriteError()) {
        throw Failure(ExitCode::UnwritableOutput, output,
                      "cannot write the output: " + std::string(e.what()));
    }
    if (const auto* qpdfError = dynamic_cast<const QPDFExc*>(&e)) {
        throw Failure(ExitCode::UnreadableInput, input,
                      "damaged beyond repair (" + qpdfError->getMessageDetail() + ")");
    }
    throw Failure(ExitCode::UnreadableInput, input, std::string("cannot be copied: ") + e.what());
}

} // namespace cpdf
