/*
 * Plans, before anything is written, what a stamp run does with each listed file and where each
 * result goes. planRun walks the entries in list order, drops repeats of the same file, and asks
 * one ResultNamer for a PlannedFile per entry. The namer remembers every source and every name it
 * has given out, so each entry sees the choices made for the entries before it. A name is expanded
 * from the settings' pattern, fitted to the folder's file-name limit, tried plain and then as (2),
 * (3) and so on, and claimed in the shared ResultClaims. A pattern that uses Bates fields first
 * gets a provisional name, which nameAfterStamping replaces once the numbers are known.
 */
#include "core/stamping/RunPlan.h"

#include "core/files/PathUtils.h"
#include "core/stamping/OutputPath.h"

#include <QCoreApplication>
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

// Used where pathconf gives no usable answer, and on every system other than Unix.
constexpr int kDefaultNameLimit = 255;

// A path as the run compares paths: the same file always gives the same text.
QString identityOf(const QString& path) {
    const QFileInfo info(path);
    // canonicalFilePath is empty for a path that does not exist yet, such as a planned result;
    // then the canonical parent folder plus the file name is used, so two spellings of a result
    // that is not yet written still compare equal.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // When the folder does not exist either, the plain absolute path is the only form left.
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

bool existsOnDisk(const QString& path) {
    const QFileInfo info(path);
    // A dangling symbolic link counts as existing, so no result is planned onto it.
    return info.exists() || info.isSymLink();
}

// The length as the file system counts it: UTF-16 units on Windows, bytes of the local encoding
// elsewhere; in a UTF-8 locale "é.pdf" is 5 on Windows and 6 elsewhere.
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
    // Without a base folder the entry was listed by itself, so there is no structure to keep.
    if (!s.keepFolderStructure || entry.baseFolder.isEmpty())
        return output;
    const QString relative =
        QDir(QDir::fromNativeSeparators(entry.baseFolder)).relativeFilePath(sourceFolder);
    // Example: base /in, source /in/a/b/x.pdf and output /out give /out/a/b; a source directly in
    // the base folder, one outside it, or one on another drive goes straight into the output
    // folder.
    if (relative.isEmpty() || relative == QLatin1String(".") ||
        relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
        return output;
    return QDir::cleanPath(output + QLatin1Char('/') + relative);
}

ResultNameFields fieldsOf(const QString& source, int position, const QDateTime& runStart,
                          const QLocale& locale) {
    // The source's file name, the name of the folder holding it, its list position from 1, and the
    // run's start and locale, which every file of the run shares.
    ResultNameFields fields;
    const QString native = QDir::toNativeSeparators(source);
    fields.sourceFileName = fileNamePart(native);
    fields.folder = QFileInfo(QFileInfo(source).absolutePath()).fileName();
    fields.position = position;
    fields.runStart = runStart;
    fields.locale = locale;
    return fields;
}

// Takes the plan by value and returns it marked failed, keeping the entry and source already
// filled in.
PlannedFile failedFile(PlannedFile file, const QString& reason) {
    file.action = PlannedFile::Action::Fail;
    file.reason = reason;
    return file;
}

// The pattern a run names its results by: taking stamps off names them "_Unstamped" where
// the pattern is the default.
QString namePatternOf(const StampSettings& settings) {
    if (settings.removeStamps &&
        settings.resultNamePattern == QLatin1String(kDefaultResultNamePattern))
        return QStringLiteral("{name}_Unstamped");
    return settings.resultNamePattern;
}

// Takes the plan by value and returns it marked skipped, keeping the entry and source already
// filled in.
PlannedFile skippedFile(PlannedFile file, const QString& reason) {
    file.action = PlannedFile::Action::Skip;
    file.reason = reason;
    return file;
}

// The provisional form of a field the run learns only by stamping: the field as written.
constexpr const char* kBatesFirstShown = "{bates-first}";
// nameAfterStamping later replaces both with the real numbers.
constexpr const char* kBatesLastShown = "{bates-last}";

} // namespace

ResultNamer::ResultNamer(const StampSettings& settings, ResultClaims& claims,
                         const QDateTime& runStart, const QLocale& locale)
    : m_settings(settings), m_claims(claims), m_runStart(runStart), m_locale(locale) {}

// Must run before the first plan call, so that even the first entry's result is kept off a source
// listed after it; empty paths have no identity to note.
void ResultNamer::noteSources(const QList<RunEntry>& entries) {
    for (const RunEntry& e : entries)
        if (!e.path.isEmpty())
            m_sources.insert(identityOf(e.path));
}

PlannedFile ResultNamer::plan(const RunEntry& entry, int position) {
    // The checks run in order, and each failing one returns at once, so a skipped or failed file
    // is given no name and claims nothing.
    PlannedFile file;
    file.entry = position;
    file.source = QDir::toNativeSeparators(entry.path);
    if (!entry.skipReason.isEmpty())
        return skippedFile(file, entry.skipReason);
    if (entry.path.isEmpty())
        return failedFile(file, QCoreApplication::translate("RunPlan", "the list entry is empty"));
    const QFileInfo info(entry.path);
    if (!info.exists())
        return failedFile(file, QCoreApplication::translate("RunPlan", "file not found"));
    if (!info.isFile())
        return failedFile(file, QCoreApplication::translate("RunPlan", "not a file"));
    const QString name = fileNamePart(file.source);
    if (name.isEmpty())
        return failedFile(file,
                          QCoreApplication::translate("RunPlan", "no output path can be made"));
    const QString folder = resultFolderOf(entry, entry.path, m_settings);
    // The result folder is created during planning, before any file is stamped.
    if (!QDir().mkpath(folder))
        return failedFile(file, QCoreApplication::translate(
                                    "RunPlan", "the folder for its result cannot be made: %1")
                                    .arg(QDir::toNativeSeparators(folder)));
    ResultNameFields fields = fieldsOf(entry.path, position, m_runStart, m_locale);
    file.namedAfterStamping = patternUsesBates(namePatternOf(m_settings));
    // Bates numbers are known only after stamping, so the name is first made with the fields as
    // written and is only provisional.
    if (file.namedAfterStamping) {
        fields.batesFirst = QLatin1String(kBatesFirstShown);
        fields.batesLast = QLatin1String(kBatesLastShown);
    }
    const ResultName resultName = expandResultName(namePatternOf(m_settings), fields);
    const QString problem = resultNameProblem(resultName);
    if (!problem.isEmpty())
        return failedFile(file, problem);
    // Called once per planned file, for the folder its result goes into, before any name there is
    // judged.
    m_claims.sweepStaleClaims(folder);
    decideResult(file, folder, resultName, file.namedAfterStamping);
    return file;
}

// Expects a provisional plan that got a result: the final name goes into the same folder and keeps
// the same list position. The provisional path stays among the names given, so the final name
// cannot land on it; the fields reset here are decided afresh.
PlannedFile ResultNamer::nameAfterStamping(const PlannedFile& provisional,
                                           const QString& batesFirst, const QString& batesLast) {
    PlannedFile file = provisional;
    file.namedAfterStamping = false;
    file.result.clear();
    file.renamedBecause.clear();
    file.shortened = false;
    ResultNameFields fields = fieldsOf(file.source, file.entry, m_runStart, m_locale);
    fields.batesFirst = batesFirst;
    fields.batesLast = batesLast;
    const ResultName resultName = expandResultName(namePatternOf(m_settings), fields);
    const QString problem = resultNameProblem(resultName);
    if (!problem.isEmpty())
        return failedFile(file, problem);
    decideResult(file, QFileInfo(provisional.result).absolutePath(), resultName, false);
    return file;
}

QString ResultNamer::candidate(const QString& folder, const ResultName& name, int number,
                               bool* shortened) {
    // The name is fitted twice, without a limit and with the folder's, so a difference between the
    // two shows that the name was cut.
    const QString plain = fittedResultName(name, number, INT_MAX);
    const QString fitted = fittedResultName(name, number, nameLimit(folder));
    if (shortened)
        *shortened = plain != fitted;
    return QDir::toNativeSeparators(QDir(folder).filePath(fitted));
}

int ResultNamer::nameLimit(const QString& folder) {
    // Cached by the folder's text, so pathconf runs once per folder for the whole run.
    auto it = m_limits.find(folder);
    if (it == m_limits.end())
        it = m_limits.insert(folder, longestFileName(folder));
    return *it;
}

// Why `path` cannot be this file's result whatever the policy; empty when it can.
QString ResultNamer::takenBecause(const QString& path) const {
    // The two in-run checks compare identities, so different spellings of one file match; the
    // claims are asked with the path itself.
    const QString identity = identityOf(path);
    if (m_given.contains(identity))
        return QCoreApplication::translate("RunPlan",
                                           "an earlier file of this run has the same result name");
    if (m_sources.contains(identity))
        return QCoreApplication::translate("RunPlan",
                                           "a file of that name is among the files to stamp");
    if (m_claims.heldElsewhere(path))
        return QCoreApplication::translate("RunPlan",
                                           "another run is writing a result of that name");
    return QString();
}

// The first name, in the order plain, (2), (3), ..., that this file may have. Each name is
// judged as the plain one is: a name taken whatever the policy is passed over; a result from
// before is replaced, makes the file skipped, or is passed over, as the policy says. So a
// second run of the same list gives the same names. A provisional name passes over every file
// that exists: it only holds the tool's output until the final name is known.
void ResultNamer::decideResult(PlannedFile& file, const QString& folder, const ResultName& name,
                               bool provisional) {
    for (int number = 1;; ++number) {
        bool shortened = false;
        const QString path = candidate(folder, name, number, &shortened);
        QString why = takenBecause(path);
        bool numberedAsAsked = false;
        // Only a free name is judged by the policy; a taken one that also exists is passed over
        // with the reason it is taken.
        if (why.isEmpty() && existsOnDisk(path)) {
            switch (provisional ? ExistingResult::Number : m_settings.existingResult) {
            // Replace: the name is then claimed like a free one.
            case ExistingResult::Replace:
                break;
            case ExistingResult::Skip:
                // The name stays this file's, so the files after it get the names a run
                // without the skip gave them.
                m_given.insert(identityOf(path));
                file.action = PlannedFile::Action::Skip;
                file.reason = QCoreApplication::translate("RunPlan", "a result already exists: ") +
                              QDir::toNativeSeparators(path);
                return;
            case ExistingResult::Number:
                numberedAsAsked = true;
                break;
            }
        }
        if (numberedAsAsked)
            continue; // numbered as the policy asks: not news for the summary
        // A name can still be refused at the claim; that counts as taken by another run.
        if (why.isEmpty() && !claim(path))
            why = QCoreApplication::translate("RunPlan",
                                              "another run is writing a result of that name");
        if (!why.isEmpty()) {
            // Only the reason the plain name was refused is kept. Example: a_Stamped.pdf is a
            // listed source, so that reason is kept; "a_Stamped (2).pdf" exists under the Number
            // policy and is passed over silently; "(3)" is free and becomes the result.
            if (file.renamedBecause.isEmpty() && number == 1 && !provisional)
                file.renamedBecause = why;
            continue;
        }
        file.result = path;
        // A provisional name is replaced later, so only a final name reports that it was cut.
        file.shortened = shortened && !provisional;
        m_given.insert(identityOf(path));
        return;
    }
}

bool ResultNamer::claim(const QString& path) {
    // Every answer other than HeldElsewhere lets this run use the name.
    return m_claims.claim(path) != ResultClaims::Claim::HeldElsewhere;
}

int longestFileName(const QString& folder) {
#ifdef Q_OS_UNIX
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    // A negative answer (an error or no fixed limit) and one beyond int fall back to the default.
    if (limit > 0 && limit < INT_MAX)
        return static_cast<int>(limit);
#else
    Q_UNUSED(folder);
#endif
    return kDefaultNameLimit;
}

QString fittedResultName(const ResultName& name, int number, int limit) {
    // The part before the cuttable text and the tail (after, " (N)" for N above 1, and the
    // extension) are never cut; only the cuttable part is.
    QString tail = name.after;
    if (number > 1)
        tail += QStringLiteral(" (%1)").arg(number);
    if (!name.extension.isEmpty())
        tail += QLatin1Char('.') + name.extension;
    const QString& cuttable = name.cuttable;
    if (encodedLength(name.before + cuttable + tail) <= limit)
        return name.before + cuttable + tail;
    // Cut at the last character boundary where the whole still fits.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, cuttable);
    qsizetype cut = 0;
    // toNextBoundary returns -1 past the end, which ends the loop; when no boundary fits, cut
    // stays 0 and the whole cuttable part is dropped.
    for (qsizetype at = boundaries.toNextBoundary(); at > 0 && at <= cuttable.size();
         at = boundaries.toNextBoundary()) {
        if (encodedLength(name.before + cuttable.left(at) + tail) > limit)
            break;
        cut = at;
    }
    return name.before + cuttable.left(cut) + tail;
}

// The name for the first number without any limit: no folder, disk or claim is looked at.
// `problem` may be null; when the pattern gives a problem, the result is empty.
QString resultNameOf(const QString& pattern, const QString& source, int position,
                     const QDateTime& runStart, const QLocale& locale, QString* problem) {
    const ResultName name = expandResultName(pattern, fieldsOf(source, position, runStart, locale));
    const QString why = resultNameProblem(name);
    if (problem)
        *problem = why;
    return why.isEmpty() ? fittedResultName(name, 1, INT_MAX) : QString();
}

RunPlan planRun(const QList<RunEntry>& entries, const StampSettings& settings, ResultClaims& claims,
                const QDateTime& runStart, const QLocale& locale) {
    RunPlan plan;
    plan.settings = settings;
    // The namer is kept in the plan so that nameAfterStamping later sees the same given names and
    // claims.
    plan.namer = std::make_shared<ResultNamer>(settings, claims, runStart, locale);
    ResultNamer& planner = *plan.namer;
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
        // The position is the list position, so dropped repeats leave gaps: the list a, b, a plans
        // files 1 and 2 only.
        plan.files.append(planner.plan(entries[i], static_cast<int>(i + 1)));
    }
    return plan;
}
