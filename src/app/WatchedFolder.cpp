#include "app/WatchedFolder.h"

#include "core/files/FolderWalk.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 monotonicMs() {
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

QString withoutSeparator(const QString& folder) {
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

bool isInside(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

bool isOpenForWriting(const QString& path) {
#ifdef F_SETLEASE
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

WatchedFolder::WatchedFolder(const QString& folder, bool subfolders,
                             const QStringList& excludedFolders, int settleMs,
                             const WatchJournal& journal)
    : m_folder(withoutSeparator(folder)), m_subfolders(subfolders), m_settleMs(settleMs),
      m_journal(journal) {
    for (const QString& excluded : excludedFolders) {
        if (!excluded.isEmpty())
            m_excluded.append(withoutSeparator(excluded));
    }
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &WatchedFolder::changed);
}

bool WatchedFolder::isExcluded(const QString& folder) const {
    for (const QString& excluded : m_excluded) {
        if (isInside(folder, excluded))
            return true;
    }
    return false;
}

void WatchedFolder::watchFolders(const QStringList& folders) {
    const QStringList watched = m_watcher.directories();
    for (const QString& folder : folders) {
        if (!watched.contains(folder))
            m_watcher.addPath(folder);
    }
}

QStringList WatchedFolder::candidateFiles() {
    QStringList files;
    QStringList folders{m_folder};
    for (qsizetype i = 0; i < folders.size(); ++i) {
        QDir dir(folders[i]);
        const QFileInfoList entries =
            dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const QString path = entry.absoluteFilePath();
            if (entry.isSymLink())
                continue; // never follow a link out of the tree, nor into a loop
            if (entry.isDir()) {
                if (m_subfolders && !isExcluded(path))
                    folders.append(path);
                continue;
            }
            if (entry.fileName().startsWith(QLatin1Char('.')) ||
                !FolderWalk::matchesPattern(entry.fileName(), QStringLiteral("*.pdf")))
                continue;
            files.append(path);
        }
    }
    watchFolders(folders);
    return files;
}

void WatchedFolder::rescan() {
    const qint64 now = monotonicMs();
    QHash<QString, Seen> seen;
    for (const QString& path : candidateFiles()) {
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        const qint64 modified =
            static_cast<qint64>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
        Seen entry = m_seen.value(path);
        if (entry.size != status.st_size || entry.modifiedMs != modified) {
            entry = {status.st_size, modified, now};
            m_taken.remove(path);
        }
        seen.insert(path, entry);
    }
    m_seen = seen;
    for (auto it = m_taken.begin(); it != m_taken.end();) {
        if (!m_seen.contains(it.key()))
            it = m_taken.erase(it);
        else
            ++it;
    }
}

QList<WatchedFolder::ReadyFile> WatchedFolder::takeReady() {
    rescan();
    const qint64 now = monotonicMs();
    QStringList paths = m_seen.keys();
    paths.sort();
    QList<ReadyFile> ready;
    for (const QString& path : paths) {
        const Seen& entry = m_seen[path];
        if (m_taken.contains(path) || now - entry.unchangedSince < m_settleMs)
            continue;
        const WatchJournal::FileKey key{QDir(m_folder).relativeFilePath(path), entry.size,
                                        entry.modifiedMs};
        const bool known = m_journal.contains(key);
        if (known && m_journal.statusOf(key) != QLatin1String("stamped")) {
            m_taken.insert(path, true);
            continue;
        }
        if (!known && isOpenForWriting(path))
            continue;
        m_taken.insert(path, true);
        ready.append({path, key, known});
    }
    return ready;
}
