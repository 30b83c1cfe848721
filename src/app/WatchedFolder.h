#pragma once

#include "app/WatchJournal.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The PDF files of a watched folder that are ready to be stamped. A file is ready once it is
// complete: its size and modified time have stayed the same for the settle time and no
// process holds it open for writing (where the system can tell; elsewhere the settle time
// alone decides). Left out: hidden files (a copy in progress often writes under a hidden
// name and renames the file when it is done), the journal's files, anything the journal
// records as dealt with, and the excluded folders (the output and done folders when they lie
// inside the watched one), so results are never stamped again. Sub-folders are watched only
// when asked.
class WatchedFolder : public QObject {
    Q_OBJECT
public:
    struct ReadyFile {
        QString path; // absolute
        WatchJournal::FileKey key;
        // The journal has it as stamped already: only its move to the done folder may be left.
        bool alreadyStamped = false;
    };

    WatchedFolder(const QString& folder, bool subfolders, const QStringList& excludedFolders,
                  int settleMs, const WatchJournal& journal);

    // The files found ready since the last call, in name order, each once while it stays
    // unchanged.
    QList<ReadyFile> takeReady();

    // Looks at the folder again now: new files start their settle time.
    void rescan();

signals:
    // Something in the watched folders changed; a rescan soon finds out what.
    void changed();

private:
    struct Seen {
        qint64 size = -1;
        qint64 modifiedMs = -1;
        qint64 unchangedSince = 0; // monotonic ms
    };
    QStringList candidateFiles();
    bool isExcluded(const QString& folder) const;
    void watchFolders(const QStringList& folders);

    QString m_folder;
    bool m_subfolders;
    QStringList m_excluded;
    int m_settleMs;
    const WatchJournal& m_journal;
    QHash<QString, Seen> m_seen;  // by absolute path
    QHash<QString, bool> m_taken; // handed out, by absolute path, until the file changes
    QFileSystemWatcher m_watcher;
};

// True when some process has `path` open for writing; false when none has or when the system
// cannot tell.
bool isOpenForWriting(const QString& path);
