#include "core/stamping/StampJob.h"

#include "core/files/PathUtils.h"
#include "core/settings/OptionTable.h"
#include "core/stamping/OutputPath.h"
#include "core/stamping/StampText.h"
#include "core/stamping/ToolArguments.h"
#include "core/stamping/ToolPool.h"

#include "core/ui/Dialogs.h"
#include "core/ui/ErrorReport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>
#include <QTime>

#include <algorithm>
#include <climits>
#include <cmath>

#include <utility>

namespace {

const QString kProcedure = QStringLiteral("PushButton2_Click");
constexpr int kListedFailures = 10;

QString timeMessage() {
    return QStringLiteral("Stamp Time Counter format must be ") +
           QTime(0, 0).toString(QStringLiteral("hh:mm:ss"));
}

// The tool writes its output under a hidden temporary name beside it (".NAME.cpdf-XXXXXX")
// and removes that file itself when it fails or is asked to stop. A tool that crashed or was
// killed cannot, so the run removes what it left.
void removeToolLeftovers(const QString& output) {
    const QFileInfo target(output);
    const QString prefix = QLatin1Char('.') + target.fileName() + QStringLiteral(".cpdf-");
    const QDir folder = target.absoluteDir();
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(prefix) && !entry.isSymLink())
            QFile::remove(entry.absoluteFilePath());
    }
}

// Lets the window repaint and react while the run works on the window's thread.
void processPendingInput() {
    QCoreApplication::processEvents();
}

} // namespace

namespace {

constexpr qsizetype kNamesPerReason = 5;

QString Folder(const QString& folder) {
    QString shown = QDir::toNativeSeparators(folder);
    if (shown.size() > 1 && shown.endsWith(QDir::separator()))
        shown.chop(1);
    return shown;
}

// The failed files' names, with the folder where another failed file has the same name.
QStringList shownFailureNames(const QList<StampFailure>& failures) {
    QHash<QString, int> uses;
    for (const StampFailure& f : failures)
        ++uses[f.fileName];
    QStringList names;
    for (const StampFailure& f : failures) {
        const bool shared = uses.value(f.fileName) > 1 && !f.folder.isEmpty();
        names.append(shared
                         ? f.fileName + QStringLiteral(" (") + Folder(f.folder) + QLatin1Char(')')
                         : f.fileName);
    }
    return names;
}

QString failureLines(const QList<StampFailure>& failures) {
    const QStringList names = shownFailureNames(failures);
    // The reasons in the order first met, each with the names of its files.
    QStringList reasons;
    QHash<QString, QStringList> namesByReason;
    for (qsizetype i = 0; i < failures.size(); ++i) {
        if (!namesByReason.contains(failures[i].reason))
            reasons.append(failures[i].reason);
        namesByReason[failures[i].reason].append(names[i]);
    }
    QString text;
    qsizetype unlisted = 0;
    for (qsizetype r = 0; r < reasons.size(); ++r) {
        const QStringList& files = namesByReason[reasons[r]];
        if (r >= kListedFailures) {
            unlisted += files.size();
            continue;
        }
        if (files.size() == 1) {
            text += QLatin1Char('\n') + files.first() + QStringLiteral(": ") + reasons[r];
            continue;
        }
        QString list = files.mid(0, kNamesPerReason).join(QStringLiteral(", "));
        if (files.size() > kNamesPerReason)
            list += QStringLiteral(" and %1 more").arg(files.size() - kNamesPerReason);
        text += QStringLiteral("\n%1 files: %2 (%3)").arg(files.size()).arg(reasons[r], list);
    }
    if (unlisted > 0)
        text += QStringLiteral("\nand %1 more").arg(unlisted);
    return text;
}

QString renamedLines(const QList<StampRenamed>& renamed) {
    QString text;
    const qsizetype listed = std::min<qsizetype>(renamed.size(), kListedFailures);
    for (qsizetype i = 0; i < listed; ++i)
        text += QStringLiteral("\n%1 (%2): saved as %3")
                    .arg(renamed[i].fileName, Folder(renamed[i].folder), renamed[i].resultName);
    if (renamed.size() > listed)
        text += QStringLiteral("\nand %1 more").arg(renamed.size() - listed);
    return text;
}

// Lines, each after a line break, ten at most, then "and K more".
QString limitedLines(const QStringList& lines) {
    QString text;
    const qsizetype listed = std::min<qsizetype>(lines.size(), kListedFailures);
    for (qsizetype i = 0; i < listed; ++i)
        text += QLatin1Char('\n') + lines[i];
    if (lines.size() > listed)
        text += QStringLiteral("\nand %1 more").arg(lines.size() - listed);
    return text;
}

} // namespace

QString stampSummary(const RunReport& report) {
    QString text;
    if (report.stoppedAfter)
        text = QStringLiteral("Stopped after %1 of %2 files.")
                   .arg(*report.stoppedAfter)
                   .arg(report.fileCount);
    if (!report.failures.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QStringLiteral("%1 of %2 files could not be stamped:")
                    .arg(report.failures.size())
                    .arg(report.fileCount) +
                failureLines(report.failures);
    }
    if (text.isEmpty())
        text = QStringLiteral("Done.");
    if (!report.renamed.isEmpty()) {
        text += QStringLiteral("\n%1 stamped under a numbered name, as an earlier file of this "
                               "run has the same result name:")
                    .arg(report.renamed.size() == 1
                             ? QStringLiteral("1 file was")
                             : QStringLiteral("%1 files were").arg(report.renamed.size()));
        text += renamedLines(report.renamed);
    }
    if (!report.skipped.isEmpty()) {
        text += report.skipped.size() == 1
                    ? QStringLiteral("\n1 file was skipped:")
                    : QStringLiteral("\n%1 files were skipped:").arg(report.skipped.size());
        QStringList lines;
        for (const StampSkipped& s : report.skipped)
            lines.append(s.fileName + QStringLiteral(": ") + s.reason);
        text += limitedLines(lines);
    }
    if (!report.batesRanges.isEmpty()) {
        text += QStringLiteral("\nBates numbers:");
        text += limitedLines(report.batesRanges);
    }
    return text;
}

QString stampSummary(int fileCount, const QList<StampFailure>& failures,
                     const QList<StampRenamed>& renamed) {
    RunReport report;
    report.fileCount = fileCount;
    report.failures = failures;
    report.renamed = renamed;
    return stampSummary(report);
}

QString batesRangeText(const QString& prefix, qint64 first, qint64 last, int digits) {
    const auto number = [&](qint64 n) {
        return prefix + QStringLiteral("%1").arg(n, std::max(digits, 0), 10, QLatin1Char('0'));
    };
    return last > first ? number(first) + QChar(0x2013) + number(last) : number(first);
}

QString batesPrefixOf(const QString& stampText) {
    const qsizetype at = stampText.indexOf(QLatin1String("%Bates"));
    if (at < 0)
        return QString();
    qsizetype start = at;
    while (start > 0 && !stampText.at(start - 1).isSpace() &&
           stampText.at(start - 1) != QLatin1Char('%'))
        --start;
    // A placeholder right before ("%Page%Bates") is not part of the prefix.
    if (start > 0 && stampText.at(start - 1) == QLatin1Char('%')) {
        const qsizetype next =
            stampText.indexOf(QRegularExpression(QStringLiteral("[^A-Za-z]")), start);
        start = next < 0 || next > at ? at : next;
    }
    return stampText.mid(start, at - start);
}

int effectiveJobs(const StampSettings& settings, int fileCount) {
    if (settings.stampKind == StampKind::CustomText &&
        settings.customText.contains(QLatin1String("%Bates")))
        return 1;
    const int jobs = settings.jobs > 0 ? settings.jobs : QThread::idealThreadCount();
    return std::clamp(jobs, 1, std::max(fileCount, 1));
}

QString fontSizeProblem(const QString& text) {
    if (text.trimmed().isEmpty())
        return QStringLiteral("Please enter a font size.");
    if (!isUsableFontSize(text))
        return QStringLiteral("The font size \"%1\" is not %2.")
            .arg(text.trimmed(), settings::expectedText(settings::Option::FontSize));
    return QString();
}

bool isUsableFontSize(const QString& text) {
    return settings::numberFrom(settings::Option::FontSize, text).has_value();
}

QString toolFailureReason(const RunAndWaitResult& result, const QString& inputPath) {
    if (!result.started)
        return QStringLiteral("the PDF tool could not be started (%1)").arg(result.startError);
    if (result.crashed)
        return QStringLiteral("the PDF tool stopped unexpectedly");

    // The tool ends with one line "cpdf: FILE: reason"; recoverable damage may
    // put warnings before it, so the last such line is the one that explains the
    // failure.
    const QString prefix = QStringLiteral("cpdf: ");
    QString message;
    const QStringList lines = result.standardError.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(prefix))
            message = line.mid(prefix.size());
    }
    if (message.isEmpty())
        message = result.firstStderrLine.trimmed();
    // The closing message names the file already.
    const QString named = inputPath + QStringLiteral(": ");
    if (message.startsWith(named))
        message = message.mid(named.size());
    // The tool is hidden inside the program: advice to run it means nothing to the user.
    static const QRegularExpression toolAdvice(
        QStringLiteral(R"(\s*\([^()]*\bcpdf -help\b[^()]*\))"));
    message.remove(toolAdvice);
    if (result.exitCode != 0) {
        if (message.isEmpty())
            return QStringLiteral("the PDF tool failed with exit code %1").arg(result.exitCode);
        return message;
    }
    return QStringLiteral("the PDF tool wrote no output file");
}

StampJob::StampJob(const FileSource& files, const StampSettingsProvider& settings,
                   ProgressDisplay& progress, ui::WindowPointer& pointer,
                   std::function<void(CheckedBox)> focusBox, StampRunOptions options)
    : m_files(files), m_settings(settings), m_progress(progress), m_pointer(pointer),
      m_focusBox(std::move(focusBox)), m_options(std::move(options)) {}

StampJob::~StampJob() {
    endRun();
}

void StampJob::endRun() {
    m_control.endRunningTool();
    m_tool.remove();
}

template <typename Step> bool StampJob::guarded(int step, Step&& action) {
    return ui::GuardedProcedure::ofMainWindow(kProcedure).step(step, std::forward<Step>(action));
}

void StampJob::start() {
    // 100: a second click during a run, or any click once the window is closing,
    // does nothing.
    if (m_busy || m_control.ended())
        return;
    // 102
    m_busy = true;

    StampSettings settings;
    bool haveSettings = guarded(104, [&] { settings = m_settings.readStampSettings(); });

    // 104
    if (m_files.Count() == 0) {
        // 228
        guarded(228, [] { ui::showMessage(QStringLiteral("No files added.")); });
        m_busy = false; // 230
        return;
    }
    // 106: with SourceFolder the folder text is not looked at.
    if (haveSettings && settings.outputMode != OutputMode::SourceFolder &&
        folderExistsByAttr(settings.outputFolder) != true) {
        // 226
        guarded(226, [] {
            ui::showMessage(QStringLiteral("Folder does not exist. Please select another folder."));
        });
        m_busy = false; // 230
        return;
    }
    // 108
    if (!settingsPassChecks(settings, haveSettings)) {
        m_busy = false; // 230
        return;
    }

    // 110
    processPendingInput();
    // 112
    guarded(112, [this] { m_pointer.setPointer(ui::PointerState::Hourglass); });

    m_stopRequested = false;
    const bool provided = provideTool();
    if (provided)
        stampFiles(settings);

    const bool closing = m_control.ended();
    // 204: the tool goes with its private folder.
    m_tool.remove();
    m_toolCommand.clear();
    if (!closing) {
        // 206
        guarded(206, [this] { m_pointer.setPointer(ui::PointerState::Default); });
        // 208
        guarded(208, [this] { m_progress.setProgressValue(0); });
        // 210
        guarded(210, [this] { m_progress.setProgressText(QStringLiteral("Progress Bar")); });
        // 212: nothing to sum up when the tool could not be provided; its message was shown.
        if (provided)
            guarded(212, [this] { showSummary(); });
    }
    // 230
    m_stopRequested = false;
    m_busy = false;
}

// Settings that would make every file fail stop the run before it starts, with a message and
// the focus in the box that holds the value.
bool StampJob::settingsPassChecks(const StampSettings& settings, bool haveSettings) {
    const auto failCheck = [this](int step, const QString& message, CheckedBox box) {
        guarded(step, [&] { ui::showMessage(message); });
        guarded(step + 2, [&] {
            if (m_focusBox)
                m_focusBox(box);
        });
    };
    // 214 to 224; with no stamp kind chosen nothing is shown.
    if (!haveSettings || !settings.stampKind)
        return false;
    if (settings.stampKind == StampKind::Time && !isValidStampTime(settings.stampTime)) {
        failCheck(216, timeMessage(), CheckedBox::StampTime);
        return false;
    }
    if (settings.stampKind == StampKind::DateAndTime && !isValidStampTime(settings.dateTimeTime)) {
        failCheck(222, timeMessage(), CheckedBox::DateTimeTime);
        return false;
    }
    if (!isUsableFontSize(settings.fontSize)) {
        failCheck(216, fontSizeProblem(settings.fontSize), CheckedBox::FontSize);
        return false;
    }
    return true;
}

// 114 to 124: without a tool nothing can be stamped; the user sees why, once.
bool StampJob::provideTool() {
    m_fileRuns.clear();
    m_outcomes.clear();
    m_renamed.clear();
    m_claimedOutputs.clear();
    m_fileCount = 0;
    m_finishedFiles = 0;
    if (!guarded(114, [this] { provisionTool(m_tool, m_options.toolResourcePrefix); }))
        return false;
    if (!m_tool.ok()) {
        ui::showWindowErrorReport(m_tool.error(), kProcedure, m_tool.failedStep());
        return false;
    }
    // 126
    m_toolCommand = m_tool.toolPath();
    return true;
}

// 128: the count is read once; entries added later are not worked on.
void StampJob::stampFiles(const StampSettings& firstSettings) {
    const int count = m_files.Count();
    m_fileCount = count;
    m_fileRuns = QList<FileRun>(count);
    m_nextBates = firstSettings.batesStart;
    const int jobs = effectiveJobs(firstSettings, count);
    m_parallel = jobs > 1;
    if (m_parallel)
        stampInParallel(count, jobs);
    else
        stampInSequence(count);
    finishNotReached(count);
    // 202
}

// One tool process at a time: the bar shows each file's share while its tool runs, with the
// waiting display of runToolAndWait.
void StampJob::stampInSequence(int count) {
    for (int i = 1; i <= count; ++i) {
        if (m_control.ended() || m_stopRequested)
            return;
        if (!prepare(i))
            continue;
        FileRun& file = m_fileRuns[i - 1];
        // 200: hidden window; the bar's own text and rounded value as the base of the
        // animation.
        RunAndWaitResult result;
        const bool ran = guarded(200, [&] {
            result =
                runToolAndWait(m_toolCommand, file.arguments, 0, &m_progress,
                               m_progress.progressText(), roundHalfEven(m_progress.progressValue()),
                               m_files.Count(), &m_control, m_options.runAndWait);
        });
        if (!ran && !result.abandoned) {
            fail(i, QStringLiteral("the PDF tool could not be run"));
            continue;
        }
        judge(i, result);
    }
}

// Several tool processes at once, started in list order. The bar counts finished files and
// names the first file in list order that is still under way.
void StampJob::stampInParallel(int count, int jobs) {
    ToolPoolCalls calls;
    calls.prepare = [this](int index) -> std::optional<QStringList> {
        if (!prepare(index))
            return std::nullopt;
        showParallelProgress();
        return m_fileRuns[index - 1].arguments;
    };
    calls.finished = [this](int index, const RunAndWaitResult& result) {
        judge(index, result);
        showParallelProgress();
    };
    calls.mayStartMore = [this] { return !m_stopRequested; };
    ToolPool::run(m_toolCommand, count, jobs, calls, &m_control);
}

void StampJob::showParallelProgress() {
    for (const FileRun& file : std::as_const(m_fileRuns)) {
        if (!file.finished && !file.arguments.isEmpty()) {
            const QString text = QStringLiteral("Processing: ") + fileNamePart(file.input);
            if (m_progress.progressText() != text)
                guarded(136, [&] { m_progress.setProgressText(text); });
            break;
        }
    }
    const double value = static_cast<double>(m_finishedFiles) / std::max(m_fileCount, 1) * 100.0;
    if (m_progress.progressValue() != value)
        guarded(134, [&] { m_progress.setProgressValue(value); });
}

// Files a stop came before: not stamped, and listed as such in the details.
void StampJob::finishNotReached(int count) {
    if (m_control.ended())
        return;
    for (int i = 1; i <= count; ++i) {
        FileRun& file = m_fileRuns[i - 1];
        if (file.finished)
            continue;
        if (file.input.isEmpty())
            guarded(132, [&] { file.input = m_files.ItemText(i); });
        file.notReached = true;
        file.finished = true;
        file.outcome.sourcePath = file.input;
        file.outcome.kind = FileOutcome::Kind::Skipped;
        file.outcome.reason = QStringLiteral("not stamped: the run was stopped");
    }
}

RunReport StampJob::report() const {
    RunReport r;
    r.fileCount = m_fileCount;
    for (const FileRun& file : m_fileRuns) {
        if (file.failure)
            r.failures.append(*file.failure);
        if (file.outcome.kind == FileOutcome::Kind::Skipped && !file.notReached)
            r.skipped.append({fileNamePart(file.input), file.outcome.reason});
        if (file.outcome.kind == FileOutcome::Kind::Stamped && !file.outcome.batesRange.isEmpty())
            r.batesRanges.append(fileNamePart(file.input) + QStringLiteral(": ") +
                                 file.outcome.batesRange);
    }
    r.renamed = m_renamed;
    if (m_stopRequested)
        r.stoppedAfter = m_finishedFiles;
    return r;
}

// The closing message; with failed or skipped files and a details view, "Details…" shows every
// file's outcome.
void StampJob::showSummary() {
    m_outcomes.clear();
    for (const FileRun& file : std::as_const(m_fileRuns))
        m_outcomes.append(file.outcome);
    const RunReport r = report();
    const bool worthDetails = !r.failures.isEmpty() || !r.skipped.isEmpty() || r.stoppedAfter;
    const bool offerDetails = worthDetails && m_detailsView;
    const ui::MessageAnswer answer = ui::dialogs().messageBox(
        stampSummary(r), QString(), ui::MessageIcon::None,
        offerDetails ? ui::MessageButtons::OkDetails : ui::MessageButtons::Ok);
    if (offerDetails && answer == ui::MessageAnswer::Details)
        m_detailsView->showRunDetails(m_outcomes);
}

void StampJob::fail(int index, const QString& reason) {
    FileRun& file = m_fileRuns[index - 1];
    const QString name = fileNamePart(file.input);
    file.failure = StampFailure{name.isEmpty() ? QStringLiteral("entry %1").arg(index) : name,
                                reason, folderPart(QDir::toNativeSeparators(file.input))};
    file.outcome.sourcePath = file.input;
    file.outcome.kind = FileOutcome::Kind::Failed;
    file.outcome.reason = reason;
    fileDone(index);
}

void StampJob::skip(int index, const QString& reason) {
    FileRun& file = m_fileRuns[index - 1];
    file.outcome.sourcePath = file.input;
    file.outcome.kind = FileOutcome::Kind::Skipped;
    file.outcome.reason = reason;
    fileDone(index);
}

// The result path of a file, claimed for it alone in this run. A name that an earlier file of
// the run was given gets the first number ("a_Stamped (2).pdf") that none was; with "Number",
// a name that exists from before gets the first number that neither a file of this run was
// given nor exists. Empty for "Skip" when the result exists from before.
QString StampJob::claimOutputPath(FileRun& file) {
    const auto claimed = [this](const QString& path) {
        return m_claimedOutputs.contains(QFileInfo(path).absoluteFilePath());
    };
    QString candidate = file.plannedOutput;
    for (int number = 2; claimed(candidate); ++number)
        candidate = numberedOutputPath(file.plannedOutput, number);
    file.renamedInRun = candidate != file.plannedOutput;
    switch (file.settings.existingResult) {
    case ExistingResult::Replace:
        break;
    case ExistingResult::Skip:
        // The name stays the file's in this run even when it is skipped, so the files after
        // it get the numbered names a run without the skip gave them.
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink()) {
            m_claimedOutputs.insert(QFileInfo(candidate).absoluteFilePath());
            return QString();
        }
        break;
    case ExistingResult::Number:
        for (int number = 2; claimed(candidate) || QFileInfo::exists(candidate); ++number)
            candidate = numberedOutputPath(file.plannedOutput, number);
        break;
    }
    m_claimedOutputs.insert(QFileInfo(candidate).absoluteFilePath());
    return candidate;
}

// Everything before the tool call: the entry, its checks, the settings, the result path, the
// stamp text and the arguments. False when the file needs no tool call (it failed or was
// skipped, and is judged already).
bool StampJob::prepare(int i) {
    FileRun& file = m_fileRuns[i - 1];
    // 130
    guarded(130, [this] { m_pointer.setPointer(ui::PointerState::Hourglass); });
    // 132
    if (!guarded(132, [&] { file.input = m_files.ItemText(i); })) {
        fail(i, QStringLiteral("the list entry cannot be read"));
        return false;
    }
    const QString& input = file.input;
    if (!m_parallel) {
        // 134: the share of the bar is set before the file is worked on, so four files show
        // 25, 50, 75 and 100 while they are stamped. The count is read again: entries added
        // during the run widen the bar's scale.
        guarded(134, [&] {
            const int current = m_files.Count();
            m_progress.setProgressValue(static_cast<double>(i) / (current > 0 ? current : i) *
                                        100.0);
        });
        // 136
        guarded(136, [&] {
            m_progress.setProgressText(QStringLiteral("Processing: ") + fileNamePart(input));
        });
        // 138
        processPendingInput();
    }

    if (input.isEmpty()) {
        fail(i, QStringLiteral("the list entry is empty"));
        return false;
    }
    // A missing input is reported, and its older result is left alone: there is nothing to
    // replace it with.
    const QFileInfo inputInfo(input);
    if (!inputInfo.exists()) {
        fail(i, QStringLiteral("file not found"));
        return false;
    }
    if (!inputInfo.isFile()) {
        fail(i, QStringLiteral("not a file"));
        return false;
    }

    // The settings are read afresh for each file: a change made during the run applies from
    // the next file on.
    if (!guarded(140, [&] { file.settings = m_settings.readStampSettings(); })) {
        fail(i, QStringLiteral("the stamp settings cannot be read"));
        return false;
    }
    // 142 to 148: the result's path has a step of its own, so that the error report tells a
    // failed settings read (140) from a failed path.
    guarded(142, [&] { file.plannedOutput = stampedOutputPath(input, file.settings); });
    if (file.plannedOutput.isEmpty()) {
        fail(i, QStringLiteral("no output path can be made"));
        return false;
    }
    // 152 to 196
    StampTextResult text;
    guarded(152, [&] { text = composeStampText(file.settings, input); });
    if (!text.ok) {
        fail(i,
             text.error.isEmpty() ? QStringLiteral("the stamp text cannot be made") : text.error);
        return false;
    }
    file.stampText = text.text;
    // Bates numbers go on from where the file before ended.
    file.bates = text.text.contains(QLatin1String("%Bates"));
    if (file.bates) {
        file.firstBates = m_nextBates;
        file.settings.batesStart = static_cast<int>(std::min<qint64>(m_nextBates, INT_MAX));
    }
    // 150: an older result stays until the tool replaces it in one step, so a failed or
    // stopped call leaves it as it was. A result of this run is never replaced.
    file.output = claimOutputPath(file);
    if (file.output.isEmpty()) {
        skip(i, QStringLiteral("a result already exists: ") +
                    QDir::toNativeSeparators(file.plannedOutput));
        return false;
    }
    // 198
    guarded(198,
            [&] { file.arguments = toolArguments(text.text, file.settings, input, file.output); });
    if (file.arguments.isEmpty()) {
        fail(i, QStringLiteral("the PDF tool's arguments cannot be made"));
        return false;
    }
    return true;
}

namespace {

// The number the tool reported as the next unused Bates number ("next-bates N").
std::optional<qint64> NextBatesFrom(const QString& standardOutput) {
    static const QRegularExpression line(QStringLiteral("^next-bates (\\d+)\\s*$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(standardOutput);
    bool ok = false;
    const qint64 next = m.hasMatch() ? m.captured(1).toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(next) : std::nullopt;
}

// Gives the result the source's modified time. Empty on success, else the system's reason.
QString KeepModifiedTime(const QString& source, const QString& result) {
    const QDateTime modified = QFileInfo(source).fileTime(QFileDevice::FileModificationTime);
    QFile file(result);
    if (!file.open(QIODevice::ReadOnly) ||
        !file.setFileTime(modified, QFileDevice::FileModificationTime))
        return file.errorString();
    return QString();
}

} // namespace

// What the tool call made of the file: stamped (with its result, its Bates range and, when
// asked, the source's modified time) or failed with the reason.
void StampJob::judge(int i, const RunAndWaitResult& result) {
    FileRun& file = m_fileRuns[i - 1];
    if (result.crashed || result.abandoned)
        removeToolLeftovers(file.output);
    if (result.abandoned)
        return; // the window is closing; this file is neither stamped nor reported
    if (!(result.started && !result.crashed && result.exitCode == 0 &&
          QFileInfo::exists(file.output))) {
        fail(i, toolFailureReason(result, file.input));
        return;
    }
    if (file.renamedInRun)
        m_renamed.append({fileNamePart(file.input),
                          folderPart(QDir::toNativeSeparators(file.input)),
                          fileNamePart(file.output)});
    if (file.settings.keepModifiedTime) {
        const QString problem = KeepModifiedTime(file.input, file.output);
        if (!problem.isEmpty()) {
            fail(i, QStringLiteral("the result was written, but the source's modified time "
                                   "could not be given to it: ") +
                        problem);
            return;
        }
    }
    file.outcome.sourcePath = file.input;
    file.outcome.kind = FileOutcome::Kind::Stamped;
    file.outcome.resultPath = file.output;
    if (file.bates) {
        if (const std::optional<qint64> next = NextBatesFrom(result.standardOutput)) {
            if (*next > file.firstBates)
                file.outcome.batesRange =
                    batesRangeText(batesPrefixOf(file.stampText), file.firstBates, *next - 1,
                                   file.settings.batesDigits);
            m_nextBates = *next;
        }
    }
    fileDone(i);
}

void StampJob::fileDone(int index) {
    FileRun& file = m_fileRuns[index - 1];
    file.finished = true;
    ++m_finishedFiles;
    if (m_outcomeListener)
        m_outcomeListener(index, file.outcome);
}
