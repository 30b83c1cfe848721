#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The record a watched folder keeps of the files it has dealt with, in a hidden file of the
// output folder, so that a restart neither stamps a file again nor passes one over. A file is
// known by its path below the watched folder, its size and its modified time: a file written
// anew under the same name is a new file. Each entry is appended as one JSON line and flushed
// to the disk before the next file is reported; a line torn by a crash is ignored on reading
// (its file is then done again, never lost).
class WatchJournal {
public:
    struct FileKey {
        QString relativePath; // below the watched folder, with "/" separators
        qint64 size = 0;
        qint64 modifiedMs = 0; // milliseconds since the epoch
        bool operator==(const FileKey&) const = default;
    };

    // The journal's file name inside the output folder.
    static QString fileName();

    // Reads the journal of `outputFolder` (none yet: empty). False, with `error` set, when it
    // exists and cannot be read, or cannot be opened for appending.
    bool open(const QString& outputFolder, QString* error);

    // True when the file was dealt with, in this run or an earlier one.
    bool contains(const FileKey& key) const;
    // The status recorded for the file ("stamped", "skipped", "failed", ...); empty: none.
    QString statusOf(const FileKey& key) const;

    // Appends the file with its status and waits until it is on the disk. False, with
    // `error` set, when it cannot be written.
    bool record(const FileKey& key, const QString& status, QString* error);

    ~WatchJournal();

private:
    static QString keyText(const FileKey& key);

    // The platform's part, in WatchJournal_unix.cpp and WatchJournal_windows.cpp: the journal
    // file opened for appending (made when missing), an append that returns once the text is
    // on the disk, and the close. Failures come with the system's reason.
    using NativeFile = qintptr;
    static constexpr NativeFile kNoFile = -1;
    static NativeFile openForAppending(const QString& path, QString* reason);
    static bool appendThrough(NativeFile file, const QByteArray& text, QString* reason,
                              bool* written);
    static void closeFile(NativeFile file);

    QString m_path;
    NativeFile m_file = kNoFile;
    QHash<QString, QString> m_status; // keyText -> status
};
