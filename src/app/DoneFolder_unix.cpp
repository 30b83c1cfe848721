/*
 * Carries out the done folder's file operations with POSIX calls, reporting each failure as the
 * strerror text in `reason`. renameNoReplace turns errno into the Renamed result that
 * moveToDoneFolder uses to choose between trying the next free name and copying across file
 * systems. copyThrough creates the copy exclusively, keeps the source's permission bits and access
 * and modification times, and fsyncs it before closing.
 */
#include "app/DoneFolder.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

QString systemError(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}

bool failWith(int number, QString* reason) {
    *reason = systemError(number);
    return false;
}

// Loops until every byte is out, since write may take fewer than asked; an interrupted call is
// retried and a zero-byte write counts as failure.
bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

namespace donefolder {

Renamed renameNoReplace(const QString& from, const QString& to, QString* reason) {
    const auto failed = [reason](int number) {
        *reason = systemError(number);
        return number == EEXIST  ? Renamed::NameTaken
               : number == EXDEV ? Renamed::OtherFileSystem
                                 : Renamed::Failed;
    };
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(),
                    RENAME_NOREPLACE) == 0)
        return Renamed::Yes;
    // EINVAL or ENOSYS means the kernel or file system lacks this flag, so control falls through
    // to the link fallback; any other errno is final.
    if (errno != EINVAL && errno != ENOSYS)
        return failed(errno);
#endif
    // A file system without that rename: a hard link fails rather than replace a file.
    if (::link(encoded(from).constData(), encoded(to).constData()) == 0) {
        ::unlink(encoded(from).constData());
        return Renamed::Yes;
    }
    return failed(errno);
}

bool copyThrough(const QString& source, const QString& copy, QString* reason) {
    const int in = ::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failWith(errno, reason);
    struct stat status {};
    if (::fstat(in, &status) != 0) {
        const int saved = errno;
        ::close(in);
        return failWith(saved, reason);
    }
    // O_EXCL fails the open if `copy` already exists, so nothing is ever replaced.
    const int out = ::open(encoded(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           status.st_mode & 07777);
    if (out < 0) {
        const int saved = errno;
        ::close(in);
        return failWith(saved, reason);
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !writeAll(out, buffer, n))) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
    }
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    // Times are set after the last write, which would otherwise change the modification time, and
    // fsync precedes close so the data reaches the disk.
    ok = ok && ::futimens(out, times) == 0 && ::fsync(out) == 0;
    const int saved = errno;
    // close runs even after a failure, and its own failure also fails the copy.
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) {
        ::unlink(encoded(copy).constData());
        return failWith(saved ? saved : EIO, reason);
    }
    return true;
}

bool syncFolder(const QString& folder, QString* reason) {
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return failWith(errno, reason);
    const bool synced = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    return synced || failWith(saved, reason);
}

bool removeFile(const QString& path, QString* reason) {
    return ::unlink(encoded(path).constData()) == 0 || failWith(errno, reason);
}

} // namespace donefolder
