/*
 * Copies the source's modification time onto an existing target, through stat and utimensat on
 * Unix and through Qt's file times elsewhere, and returns the system's error text or an empty
 * string.
 */
#include "core/files/ModifiedTime.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#endif

QString copyModifiedTime(const QString& source, const QString& target) {
#ifdef Q_OS_UNIX
    struct stat from {};
    if (::stat(QFile::encodeName(source).constData(), &from) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT; // the access time stays
#ifdef Q_OS_MACOS
    times[1] = from.st_mtimespec;
#else
    times[1] = from.st_mtim;
#endif
    // Flag 0 follows a symbolic link, so the file it points to receives the time.
    if (::utimensat(AT_FDCWD, QFile::encodeName(target).constData(), times, 0) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString();
#else
    const QDateTime modified = QFileInfo(source).fileTime(QFileDevice::FileModificationTime);
    QFile file(target);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) ||
        !file.setFileTime(modified, QFileDevice::FileModificationTime))
        return file.errorString();
    return QString();
#endif
}
