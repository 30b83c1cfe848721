#pragma once

// Helpers that the run tests share: the test PDFs, what a stamped PDF shows, and the files
// a folder holds.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// A file of the test PDF folder (VELATRIX_CORPUS).
inline QString corpus(const QString& name) {
    return QDir(qEnvironmentVariable("VELATRIX_CORPUS")).filePath(name);
}

// The text a PDF shows, as a reader extracts it; empty when it cannot be read.
inline QString pdfText(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-q"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Every entry of a folder, hidden ones included, sorted by name.
inline QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

inline bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(content) == content.size();
}
