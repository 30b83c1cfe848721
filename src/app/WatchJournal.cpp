#include "app/WatchJournal.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

QString WatchJournal::fileName() {
    return QStringLiteral(".velatrix-watch-journal");
}

QString WatchJournal::keyText(const FileKey& key) {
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
        const QList<QByteArray> lines = existing.readAll().split('\n');
        for (const QByteArray& line : lines) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            if (!entry.contains(QLatin1String("source")) ||
                !entry.contains(QLatin1String("status")))
                continue; // blank, or torn by a crash while it was written
            const FileKey key{entry.value(QLatin1String("source")).toString(),
                              entry.value(QLatin1String("size")).toInteger(),
                              entry.value(QLatin1String("mtime_ms")).toInteger()};
            m_status.insert(keyText(key), entry.value(QLatin1String("status")).toString());
        }
    }
    m_descriptor = ::open(QFile::encodeName(m_path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (m_descriptor < 0) {
        *error = QStringLiteral("%1: the journal cannot be written: %2")
                     .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

WatchJournal::~WatchJournal() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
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
    qsizetype written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(m_descriptor, line.constData() + written,
                                  static_cast<size_t>(line.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = QStringLiteral("%1: the journal cannot be written: %2")
                         .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        written += n;
    }
    if (::fdatasync(m_descriptor) != 0) {
        *error = QStringLiteral("%1: the journal cannot be written to the disk: %2")
                     .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_status.insert(keyText(key), status);
    return true;
}
