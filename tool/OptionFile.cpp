/*
 * Reads a file named on the command line whole into a shared string, refusing a missing,
 * non-regular, oversized or unreadable file with a Failure that names the path and the option. On
 * Windows the path's status is checked first, then the file is read in 64 KiB chunks with its size
 * checked as it grows. Elsewhere the file is opened without waiting, checked through its own
 * descriptor, then read up to the size it had when checked.
 */
#include "OptionFile.h"

#include "OutputFile.h"
#include "StampOptions.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cpdf {

void refuseOptionFile(const std::string& path, const std::string& reason,
                      const OptionFileRole& role) {
    throw Failure(ExitCode::BadCommandLine, path, reason + " (" + role.option + ")");
}

std::shared_ptr<const std::string>
readOptionFile(const std::string& path, unsigned long long largest, const OptionFileRole& role) {
    const std::string missing = "the " + role.fileNoun + " does not exist";
    const std::string notRegular =
        "is not a regular file (a folder, a device or a pipe), not a " + role.contentNoun;
    // Whole megabytes, rounded down: a largest of 268435456 bytes reads "256 MB".
    const std::string tooLarge = "is larger than " + std::to_string(largest >> 20) +
                                 " MB, more than any " + role.contentNoun;
    auto data = std::make_shared<std::string>();
#ifdef _WIN32
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(pathFromUtf8(path), ec);
    if (!std::filesystem::exists(status)) {
        refuseOptionFile(path, missing, role);
    }
    if (!std::filesystem::is_regular_file(status)) {
        refuseOptionFile(path, notRegular, role);
    }
    std::ifstream file(pathFromUtf8(path), std::ios::binary);
    if (!file) {
        refuseOptionFile(path, "cannot be read", role);
    }
    char chunk[1 << 16];
    // The last read fails at end of file yet may still have filled part of the chunk; gcount()
    // keeps that tail.
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        data->append(chunk, static_cast<std::size_t>(file.gcount()));
        // Checked after each chunk, so at most one chunk beyond `largest` is held before the
        // refusal.
        if (data->size() > largest) {
            refuseOptionFile(path, tooLarge, role);
        }
    }
#else
    // Without waiting: opening a pipe that no one writes would block.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        refuseOptionFile(path,
                         error == ENOENT ? missing
                                         : "cannot be read: " + std::string(std::strerror(error)),
                         role);
    }
    // Closes the descriptor on every way out, including the throws from refuseOptionFile.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    // fstat on the opened descriptor judges the very file that was opened, not whatever the path
    // names later.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        refuseOptionFile(path, notRegular, role);
    }
    if (static_cast<unsigned long long>(status.st_size) > largest) {
        refuseOptionFile(path, tooLarge, role);
    }
    // Bytes the file gains after fstat are never read.
    data->resize(static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    while (got < data->size()) {
        const ssize_t n = ::read(fd, data->data() + got, data->size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n < 0) {
                refuseOptionFile(path, "cannot be read: " + std::string(std::strerror(errno)),
                                 role);
            }
            break; // the file became shorter: what was there is read
        }
        got += static_cast<std::size_t>(n);
    }
    // Drops the unread end where the file became shorter.
    data->resize(got);
#endif
    return data;
}

} // namespace cpdf
