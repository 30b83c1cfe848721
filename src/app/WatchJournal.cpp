/*
 * Keeps the journal of a watched folder. open() loads every complete JSON line of the journal file
 * into a hash from key text to status, then keeps the file open for appending. contains() and
 * statusOf() answer from that hash. record() appends one line through the platform's appendThrough
 * and updates the hash only after the append succeeds. open() must come first, since the file
 * handle starts as kNoFile.
 */
#include "app/WatchJournal.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

QString WatchJournal::fileName() {
    return QStringLiteral(".velatrix-watch-journal");
}

QString WatchJournal::keyText(const FileKey& key) {
    // Path, size and modified time joined by newlines: a/b.pdf with 1200 bytes and mtime 5000
    // gives "a/b.pdf\n1200\n5000".
    return QStringLiteral("%1\n%2\n%3").arg(key.relativePath).arg(key.size).arg(key.modifiedMs);
}

bool WatchJournal::open(const QString& outputFolder, QString* error) {
    m_path = QDir(outputFolder).filePath(fileName());
    QFile existing(m_path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: the journal cannot be read: %2")
                         .arg(m_path, existing.errorString());
            return false;
        }
        // Each line is parsed on its own. record() writes a newline before and after each entry,
        // so blank lines between entries are normal and fail the check below.
        const QList<QByteArray> lines = existing.readAll().split('\n');
        for (const QByteArray& line : lines) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            if (!entry.contains(QLatin1String("source")) ||
                !entry.contains(QLatin1String("status")))
                continue; // blank, or torn by a crash while it was written
            // A missing size or mtime_ms reads as 0.
            const FileKey key{entry.value(QLatin1String("source")).toString(),
                              entry.value(QLatin1String("size")).toInteger(),
                              entry.value(QLatin1String("mtime_ms")).toInteger()};
            // insert overwrites, so the last line for a key decides its status.
            m_status.insert(keyText(key), entry.value(QLatin1String("status")).toString());
        }
    }
    QString reason;
    m_file = openForAppending(m_path, &reason);
    if (m_file == kNoFile) {
        *error = QStringLiteral("%1: the journal cannot be written: %2").arg(m_path, reason);
        return false;
    }
    return true;
}

WatchJournal::~WatchJournal() {
    if (m_file != kNoFile)
        closeFile(m_file);
}

bool WatchJournal::contains(const FileKey& key) const {
    return m_status.contains(keyText(key));
}

QString WatchJournal::statusOf(const FileKey& key) const {
    return m_status.value(keyText(key));
}

bool WatchJournal::record(const FileKey& key, const QString& status, QString* error) {
    QJsonObject entry{{QStringLiteral("source"), key.relativePath},
                      {QStringLiteral("size"), key.size},
                      {QStringLiteral("mtime_ms"), key.modifiedMs},
                      {QStringLiteral("status"), status}};
    // A line that a crash cut short must not join the next one: each entry starts on a line of
    // its own.
    const QByteArray line = '\n' + QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
    QString reason;
    bool written = false;
    // written separates the two failures: true means the bytes went out but the flush to the disk
    // failed.
    if (!appendThrough(m_file, line, &reason, &written)) {
        *error = written
                     ? QStringLiteral("%1: the journal cannot be written to the disk: %2")
                           .arg(m_path, reason)
                     : QStringLiteral("%1: the journal cannot be written: %2").arg(m_path, reason);
        return false;
    }
    // The hash changes only once the line is on the disk, so the in-memory status never runs ahead
    // of the file.
    m_status.insert(keyText(key), status);
    return true;
}
