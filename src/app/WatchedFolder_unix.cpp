#include "app/WatchedFolder.h"

#include <QFile>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

bool isOpenForWriting(const QString& path) {
#ifdef F_SETLEASE
    // A writer that opens the file while the lease below is held sends this signal, which
    // would end the program.
    static const bool leaseBreaksIgnored = (std::signal(SIGIO, SIG_IGN), true);
    Q_UNUSED(leaseBreaksIgnored);
    // A read lease is refused with EAGAIN while any process holds the file open for writing.
    // It is let go at once; a writer that opens the file meanwhile waits only for that.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    bool writing = false;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    else
        writing = errno == EAGAIN || errno == EBUSY;
    ::close(fd);
    return writing;
#else
    Q_UNUSED(path);
    return false;
#endif
}
