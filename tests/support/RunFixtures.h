#pragma once

// Helpers that the run tests share: the test PDFs, what a stamped PDF shows, and the files
// a folder holds.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real-world PDF kept with the tests (tests/data/corpus).
inline QString corpus(const QString& name) {
    return QDir(QStringLiteral(VELATRIX_TEST_DATA "/corpus")).filePath(name);
}

// The text a PDF shows, as a reader extracts it; empty when it cannot be read.
inline QString pdfText(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-q"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The pages of a PDF file as qpdf counts them; -1 when it cannot.
inline int pageCount(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    bool ok = false;
    const int pages = process.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? pages : -1;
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

// A copy of a test PDF whose cross-reference offset points nowhere: readers rebuild it from
// the objects, with warnings. The PDF must have a classic trailer (not a cross-reference
// stream) for the rebuild to succeed.
inline bool writeRecoverablePdf(const QString& path, const QString& corpusName) {
    QFile source(corpus(corpusName));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QByteArray content = source.readAll();
    const qsizetype at = content.lastIndexOf("startxref");
    if (at < 0)
        return false;
    content.truncate(at);
    return writeFile(path, content + "startxref\n7\n%%EOF\n");
}

// A work folder with in/, out/ and temp/ below it, and TEMP pointed at temp/ while the
// object lives: the run puts its private folder there, so a test sees exactly what a run
// leaves behind. The folders a run falls back to (the system temp folder, the runtime and the
// cache folder) are pointed below the work folder too, so no run ever writes outside it.
class RunFolders {
public:
    RunFolders() {
        const QDir root(m_work.path());
        m_ok = m_work.isValid();
        for (const char* name : {"in", "out", "temp", "tmpdir", "runtime", "cache"})
            m_ok = m_ok && root.mkdir(QString::fromLatin1(name));
        m_ok = m_ok && QFile::setPermissions(fallback("runtime"), QFileDevice::ReadOwner |
                                                                      QFileDevice::WriteOwner |
                                                                      QFileDevice::ExeOwner);
        set("TEMP", temp());
        set("TMPDIR", fallback("tmpdir"));
        set("XDG_RUNTIME_DIR", fallback("runtime"));
        set("XDG_CACHE_HOME", fallback("cache"));
    }
    ~RunFolders() {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }
    RunFolders(const RunFolders&) = delete;
    RunFolders& operator=(const RunFolders&) = delete;

    bool isValid() const { return m_ok; }
    QString root() const { return m_work.path(); }
    QString in() const { return QDir(root()).filePath(QStringLiteral("in")); }
    QString out() const { return QDir(root()).filePath(QStringLiteral("out")); }
    QString temp() const { return QDir(root()).filePath(QStringLiteral("temp")); }
    // "tmpdir", "runtime" or "cache": where the run goes when TEMP cannot take its tool.
    QString fallback(const char* name) const {
        return QDir(root()).filePath(QString::fromLatin1(name));
    }

private:
    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    void set(const char* name, const QString& value) {
        m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, QFile::encodeName(value));
    }

    QTemporaryDir m_work;
    QList<Saved> m_saved;
    bool m_ok = false;
};
