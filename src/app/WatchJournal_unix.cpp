/*
 * Unix side of the journal's file access: a descriptor opened in append mode, writes repeated
 * until every byte is out, then fdatasync before success is reported.
 */
#include "app/WatchJournal.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString systemError(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}

} // namespace

WatchJournal::NativeFile WatchJournal::openForAppending(const QString& path, QString* reason) {
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
        *reason = systemError(errno);
    return descriptor < 0 ? kNoFile : descriptor;
}

bool WatchJournal::appendThrough(NativeFile file, const QByteArray& text, QString* reason,
                                 bool* written) {
    const int descriptor = static_cast<int>(file);
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n =
            ::write(descriptor, text.constData() + done, static_cast<size_t>(text.size() - done));
        // A write interrupted by a signal is retried; after a short write the loop continues from
        // where it stopped.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *reason = systemError(errno);
            return false;
        }
        done += n;
    }
    *written = true;
    // fdatasync pushes the data to the disk. written is already true, so the caller reports a disk
    // failure.
    if (::fdatasync(descriptor) != 0) {
        *reason = systemError(errno);
        return false;
    }
    return true;
}

void WatchJournal::closeFile(NativeFile file) {
    ::close(static_cast<int>(file));
}
