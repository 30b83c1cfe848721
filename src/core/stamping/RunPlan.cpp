#include "core/stamping/RunPlan.h"

#include "core/files/PathUtils.h"
#include "core/stamping/OutputPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>

#include <climits>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr int kDefaultNameLimit = 255;

// A path as the run compares paths: the same file always gives the same text.
QString identityOf(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

bool existsOnDisk(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

int encodedLength(const QString& name) {
#ifdef Q_OS_WIN
    return static_cast<int>(name.size());
#else
    return static_cast<int>(QFile::encodeName(name).size());
#endif
}

// The folder a result of `source` goes into.
QString resultFolderOf(const RunEntry& entry, const QString& source, const StampSettings& s) {
    const QString sourceFolder = QFileInfo(source).absolutePath();
    if (s.outputMode == OutputMode::SourceFolder)
        return sourceFolder;
    const QString output = QDir::cleanPath(QDir::fromNativeSeparators(s.outputFolder));
    if (!s.keepFolderStructure || entry.baseFolder.isEmpty())
        return output;
    const QString relative =
        QDir(QDir::fromNativeSeparators(entry.baseFolder)).relativeFilePath(sourceFolder);
    if (relative.isEmpty() || relative == QLatin1String(".") ||
        relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
        return output;
    return QDir::cleanPath(output + QLatin1Char('/') + relative);
}

class Planner {
public:
    Planner(const StampSettings& settings, ResultClaims& claims)
        : m_settings(settings), m_claims(claims) {}

    void noteSources(const QList<RunEntry>& entries) {
        for (const RunEntry& e : entries)
            if (!e.path.isEmpty())
                m_sources.insert(identityOf(e.path));
    }

    PlannedFile plan(const RunEntry& entry, int position) {
        PlannedFile file;
        file.entry = position;
        file.source = QDir::toNativeSeparators(entry.path);
        if (!entry.skipReason.isEmpty())
            return skipped(file, entry.skipReason);
        if (entry.path.isEmpty())
            return failed(file, QStringLiteral("the list entry is empty"));
        const QFileInfo info(entry.path);
        if (!info.exists())
            return failed(file, QStringLiteral("file not found"));
        if (!info.isFile())
            return failed(file, QStringLiteral("not a file"));
        const QString name = fileNamePart(file.source);
        if (name.isEmpty())
            return failed(file, QStringLiteral("no output path can be made"));
        const QString folder = resultFolderOf(entry, entry.path, m_settings);
        if (!QDir().mkpath(folder))
            return failed(file, QStringLiteral("the folder for its result cannot be made: %1")
                                    .arg(QDir::toNativeSeparators(folder)));
        m_claims.sweepStaleClaims(folder);
        decideResult(file, folder, name);
        return file;
    }

private:
    static PlannedFile failed(PlannedFile file, const QString& reason) {
        file.action = PlannedFile::Action::Fail;
        file.reason = reason;
        return file;
    }
    static PlannedFile skipped(PlannedFile file, const QString& reason) {
        file.action = PlannedFile::Action::Skip;
        file.reason = reason;
        return file;
    }

    QString candidate(const QString& folder, const QString& stem, const QString& extension,
                      int number, bool* shortened) {
        const QString mark = resultMark(m_settings);
        const QString plain = fittedResultName(stem, number, extension, INT_MAX, mark);
        const QString fitted = fittedResultName(stem, number, extension, nameLimit(folder), mark);
        if (shortened)
            *shortened = plain != fitted;
        return QDir::toNativeSeparators(QDir(folder).filePath(fitted));
    }

    int nameLimit(const QString& folder) {
        auto it = m_limits.find(folder);
        if (it == m_limits.end())
            it = m_limits.insert(folder, longestFileName(folder));
        return *it;
    }

    // Why `path` cannot be this file's result whatever the policy; empty when it can.
    QString takenBecause(const QString& path) const {
        const QString identity = identityOf(path);
        if (m_given.contains(identity))
            return QStringLiteral("an earlier file of this run has the same result name");
        if (m_sources.contains(identity))
            return QStringLiteral("a file of that name is among the files to stamp");
        if (m_claims.heldElsewhere(path))
            return QStringLiteral("another run is writing a result of that name");
        return QString();
    }

    // The first name, in the order plain, (2), (3), ..., that this file may have. Each name is
    // judged as the plain one is: a name taken whatever the policy is passed over; a result
    // from before is replaced, makes the file skipped, or is passed over, as the policy says.
    // So a second run of the same list gives the same names.
    void decideResult(PlannedFile& file, const QString& folder, const QString& name) {
        const QString stem = withoutExtension(name);
        const QString extension = stem == name ? QString() : name.mid(stem.size() + 1);
        for (int number = 1;; ++number) {
            bool shortened = false;
            const QString path = candidate(folder, stem, extension, number, &shortened);
            QString why = takenBecause(path);
            bool numberedAsAsked = false;
            if (why.isEmpty() && existsOnDisk(path)) {
                switch (m_settings.existingResult) {
                case ExistingResult::Replace:
                    break;
                case ExistingResult::Skip:
                    // The name stays this file's, so the files after it get the names a run
                    // without the skip gave them.
                    m_given.insert(identityOf(path));
                    file.action = PlannedFile::Action::Skip;
                    file.reason = QStringLiteral("a result already exists: ") +
                                  QDir::toNativeSeparators(path);
                    return;
                case ExistingResult::Number:
                    numberedAsAsked = true;
                    break;
                }
            }
            if (numberedAsAsked)
                continue; // numbered as the policy asks: not news for the summary
            if (why.isEmpty() && !claim(path))
                why = QStringLiteral("another run is writing a result of that name");
            if (!why.isEmpty()) {
                if (file.renamedBecause.isEmpty() && number == 1)
                    file.renamedBecause = why;
                continue;
            }
            file.result = path;
            file.shortened = shortened;
            m_given.insert(identityOf(path));
            return;
        }
    }

    bool claim(const QString& path) {
        return m_claims.claim(path) != ResultClaims::Claim::HeldElsewhere;
    }

    const StampSettings& m_settings;
    ResultClaims& m_claims;
    QSet<QString> m_sources;
    QSet<QString> m_given;
    QHash<QString, int> m_limits;
};

} // namespace

int longestFileName(const QString& folder) {
#ifdef Q_OS_UNIX
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    if (limit > 0 && limit < INT_MAX)
        return static_cast<int>(limit);
#else
    Q_UNUSED(folder);
#endif
    return kDefaultNameLimit;
}

QString fittedResultName(const QString& stem, int number, const QString& extension, int limit,
                         const QString& mark) {
    QString tail = mark;
    if (number > 1)
        tail += QStringLiteral(" (%1)").arg(number);
    if (!extension.isEmpty())
        tail += QLatin1Char('.') + extension;
    if (encodedLength(stem + tail) <= limit)
        return stem + tail;
    // Cut the stem at the last character boundary where the whole still fits.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, stem);
    qsizetype cut = 0;
    for (qsizetype at = boundaries.toNextBoundary(); at > 0 && at <= stem.size();
         at = boundaries.toNextBoundary()) {
        if (encodedLength(stem.left(at) + tail) > limit)
            break;
        cut = at;
    }
    return stem.left(cut) + tail;
}

RunPlan planRun(const QList<RunEntry>& entries, const StampSettings& settings,
                ResultClaims& claims) {
    RunPlan plan;
    plan.settings = settings;
    Planner planner(plan.settings, claims);
    planner.noteSources(entries);
    QSet<QString> seen;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The same file listed twice is stamped once.
        if (!entries[i].path.isEmpty() && entries[i].skipReason.isEmpty()) {
            const QString identity = identityOf(entries[i].path);
            if (seen.contains(identity))
                continue;
            seen.insert(identity);
        }
        plan.files.append(planner.plan(entries[i], static_cast<int>(i + 1)));
    }
    return plan;
}
