/*
 * Finds PDFs in a watched folder that are ready to stamp. Each takeReady() rescans the tree and
 * records each file's size, modified time and the monotonic moment it last changed, then hands out
 * files that have been unchanged for at least the settle time. m_taken keeps a file from being
 * handed out twice until its size or time changes or it disappears. The journal supplies what
 * earlier runs did, and every folder the scan reaches is added to the watcher.
 */
#include "app/WatchedFolder.h"

#include "core/files/FolderWalk.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

qint64 monotonicMs() {
    // One clock for the whole process, started on first use, so all settle times are measured on
    // the same scale and a change of the wall clock does not affect them.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

QString withoutSeparator(const QString& folder) {
    // Absolute and cleaned, with no trailing separator, so isInside can compare paths by prefix.
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

bool isInside(const QString& path, const QString& folder) {
    // The added "/" keeps a sibling such as /in2 from counting as inside /in.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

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
    // Breadth-first: folders grows while it is walked, so subfolders are read after their parents.
    // With subfolders off, only the top folder is read.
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
            // Files whose names begin with a dot are skipped, the journal among them.
            if (entry.fileName().startsWith(QLatin1Char('.')) ||
                !FolderWalk::matchesPattern(entry.fileName(), QStringLiteral("*.pdf")))
                continue;
            files.append(path);
        }
    }
    // Every folder reached is watched, including folders that appeared since the last scan.
    watchFolders(folders);
    return files;
}

void WatchedFolder::rescan() {
    const qint64 now = monotonicMs();
    QHash<QString, Seen> seen;
    for (const QString& path : candidateFiles()) {
        const QFileInfo status(path);
        if (!status.isFile()) // gone meanwhile, or not a plain file
            continue;
        const qint64 size = status.size();
        const qint64 modified = status.lastModified().toMSecsSinceEpoch();
        Seen entry = m_seen.value(path);
        // A changed size or time restarts the file's settle clock and clears its taken mark.
        if (entry.size != size || entry.modifiedMs != modified) {
            entry = {size, modified, now};
            m_taken.remove(path);
        }
        seen.insert(path, entry);
    }
    // Files no longer present drop out of m_seen, and then out of m_taken.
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
        // Example: with settleMs 2000, a file last changed at 5000 ms is held back until the clock
        // reaches 7000.
        if (m_taken.contains(path) || now - entry.unchangedSince < m_settleMs)
            continue;
        const WatchJournal::FileKey key{QDir(m_folder).relativeFilePath(path), entry.size,
                                        entry.modifiedMs};
        const bool known = m_journal.contains(key);
        // A file the journal lists with any status other than stamped is marked taken and not
        // offered. A stamped one is offered, with known set to true.
        if (known && m_journal.statusOf(key) != QLatin1String("stamped")) {
            m_taken.insert(path, true);
            continue;
        }
        // Only files the journal does not know are checked for a writer. Such a file stays untaken
        // and is looked at again on the next call.
        if (!known && isOpenForWriting(path))
            continue;
        m_taken.insert(path, true);
        ready.append({path, key, known});
    }
    return ready;
}
