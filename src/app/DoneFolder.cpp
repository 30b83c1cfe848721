#include "app/DoneFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// `path`, or the first of "stem (2).ext", "stem (3).ext", ... that does not exist.
QString freeName(const QString& path) {
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = info.fileName().chopped(suffix.size());
    for (int n = 2;; ++n) {
        const QString candidate =
            info.dir().filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

// Renames without ever replacing a file: false with errno set when `to` exists (EEXIST), the
// two lie on different file systems (EXDEV) or the rename fails otherwise.
bool renameNoReplace(const QString& from, const QString& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(),
                    RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // A file system without that rename: a hard link fails rather than replace a file.
    if (::link(encoded(from).constData(), encoded(to).constData()) == 0) {
        ::unlink(encoded(from).constData());
        return true;
    }
    return false;
}

bool syncFolder(const QString& folder) {
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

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

// Copies `source` to the new file `copy` with its permissions and times and writes it
// through to the disk. False with errno set; a half-written copy is removed.
bool copyThrough(const QString& source, const QString& copy) {
    const int in = ::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat status {};
    if (::fstat(in, &status) != 0) {
        const int saved = errno;
        ::close(in);
        errno = saved;
        return false;
    }
    const int out = ::open(encoded(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           status.st_mode & 07777);
    if (out < 0) {
        const int saved = errno;
        ::close(in);
        errno = saved;
        return false;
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
    ok = ok && ::futimens(out, times) == 0 && ::fsync(out) == 0;
    const int saved = errno;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) {
        ::unlink(encoded(copy).constData());
        errno = saved ? saved : EIO;
    }
    return ok;
}

} // namespace

QString moveToDoneFolder(const QString& source, const QString& doneFolder,
                         const QString& relativePath, QString* error) {
    const QString wanted = QDir(doneFolder).filePath(relativePath);
    const QString folder = QFileInfo(wanted).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("%1: the done folder cannot be made").arg(folder);
        return QString();
    }
    // Another file may take the free name between the look and the rename: try the next.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString target = freeName(wanted);
        if (renameNoReplace(source, target))
            return target;
        if (errno == EEXIST)
            continue;
        if (errno != EXDEV) {
            *error = QStringLiteral("%1: cannot be moved to %2: %3")
                         .arg(source, target, systemError(errno));
            return QString();
        }
        // Another file system: a copy under a hidden name, then into place, then the source
        // goes.
        const QString copy = QDir(folder).filePath(
            QStringLiteral(".%1.velatrix-part").arg(QFileInfo(target).fileName()));
        ::unlink(encoded(copy).constData()); // left by a copy that was stopped midway
        if (!copyThrough(source, copy)) {
            *error = QStringLiteral("%1: cannot be copied to %2: %3")
                         .arg(source, folder, systemError(errno));
            return QString();
        }
        if (!renameNoReplace(copy, target)) {
            const int saved = errno;
            ::unlink(encoded(copy).constData());
            if (saved == EEXIST)
                continue;
            *error = QStringLiteral("%1: cannot be moved to %2: %3")
                         .arg(source, target, systemError(saved));
            return QString();
        }
        if (!syncFolder(folder) || ::unlink(encoded(source).constData()) != 0) {
            // The copy is complete and on the disk; the source stays beside it.
            *error = QStringLiteral("%1: copied to %2 but cannot be removed: %3")
                         .arg(source, target, systemError(errno));
            return target;
        }
        return target;
    }
    *error = QStringLiteral("%1: no free name for it in %2").arg(source, folder);
    return QString();
}
