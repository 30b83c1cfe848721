#include "core/stamping/StampJob.h"

#include "core/files/ModifiedTime.h"
#include "core/files/PathUtils.h"
#include "core/stamping/RunSteps.h"
#include "core/stamping/StampText.h"
#include "core/stamping/ToolArguments.h"
#include "core/stamping/ToolPool.h"

#include "core/ui/Dialogs.h"
#include "core/ui/ErrorReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>

#include <algorithm>
#include <climits>
#include <cmath>

#include <utility>

namespace {

// The tool writes its output under a hidden temporary name beside it (".NAME.cpdf-XXXXXX")
// where the system has no unnamed files, and removes that file itself when it fails or is
// asked to stop. A tool that crashed or was killed cannot, so the run removes what it left.
void removeToolLeftovers(const QString& output) {
    if (output.isEmpty())
        return;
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

int effectiveJobs(const StampSettings& settings, int fileCount) {
    if (settings.stampKind == StampKind::CustomText &&
        settings.customText.contains(QLatin1String("%Bates")))
        return 1;
    const int jobs = settings.jobs > 0 ? settings.jobs : QThread::idealThreadCount();
    return std::clamp(jobs, 1, std::max(fileCount, 1));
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
    m_claims.reset();
}

void StampJob::stopNow() {
    if (!m_busy || m_control.ended())
        return;
    m_stopRequested = true;
    m_stoppedNow = true;
    m_control.endRunningTool();
}

template <typename Step> bool StampJob::guarded(int step, Step&& action) {
    return ui::GuardedProcedure::ofMainWindow(QLatin1String(runstep::kProcedure))
        .step(step, std::forward<Step>(action));
}

void StampJob::start() {
    // A second click during a run, or any click once the window is closing, does nothing.
    if (m_busy || m_control.ended())
        return;
    m_busy = true;
    m_refusal.reset();

    // The settings are read here once: the whole run uses this copy, whatever changes meanwhile.
    StampSettings settings;
    const bool haveSettings =
        guarded(runstep::ReadSettings, [&] { settings = m_settings.readStampSettings(); });
    if (m_files.Count() == 0) {
        guarded(runstep::NoFiles, [] {
            ui::showMessage(QCoreApplication::translate("StampJob", "No files added."));
        });
        m_busy = false;
        return;
    }
    if (!haveSettings || !passesChecks(settings)) {
        m_busy = false;
        return;
    }

    processPendingInput();
    guarded(runstep::Hourglass, [this] { m_pointer.setPointer(ui::PointerState::Hourglass); });

    m_stopRequested = false;
    m_stoppedNow = false;
    const bool provided = makePlan(settings) && provideTool();
    if (provided) {
        if (m_runningListener)
            m_runningListener(true);
        stampFiles();
    }
    finishRun(provided);
}

// Settings that would make every file fail, or stamp nothing visible, stop the run before it
// starts, with a message and the focus in the box that holds the value. With no kind of stamp
// chosen nothing is shown: there is nothing to ask about.
bool StampJob::passesChecks(const StampSettings& settings) {
    m_refusal = problemBeforeRun(settings);
    if (!m_refusal)
        return true;
    using Kind = RunProblem::Kind;
    int step = runstep::CheckMessage;
    switch (m_refusal->kind) {
    case Kind::NoStampKind:
        return false;
    case Kind::NoOutputFolder:
    case Kind::MissingOutputFolder:
        step = runstep::MissingFolder;
        break;
    case Kind::DateTimeTime:
        step = runstep::DateTimeCheckMessage;
        break;
    case Kind::StampTime:
    case Kind::FontSize:
    case Kind::NothingVisible:
        break;
    }
    const QString message = m_refusal->message;
    guarded(step, [&] { ui::showMessage(message); });
    if (const std::optional<CheckedBox> box = m_refusal->box) {
        guarded(step + 2, [&] {
            if (m_focusBox)
                m_focusBox(*box);
        });
    }
    return false;
}

// Every entry read once, every result decided and claimed, before anything is written.
bool StampJob::makePlan(const StampSettings& settings) {
    m_fileRuns.clear();
    m_outcomes.clear();
    m_finishedFiles = 0;
    m_plan = RunPlan();
    m_plan.settings = settings;
    QList<RunEntry> entries;
    const int count = m_files.Count();
    for (int i = 1; i <= count; ++i) {
        RunEntry entry;
        if (!guarded(runstep::ReadEntry, [&] {
                entry.path = m_files.ItemText(i);
                entry.baseFolder = m_files.BaseFolder(i);
                entry.skipReason = m_files.SkipReason(i);
            }))
            entry.skipReason =
                QCoreApplication::translate("StampJob", "the list entry cannot be read");
        entries.append(entry);
    }
    m_claims = std::make_unique<ResultClaims>();
    if (!guarded(runstep::ResultPath, [&] { m_plan = planRun(entries, settings, *m_claims); }))
        return false;
    for (const PlannedFile& planned : std::as_const(m_plan.files)) {
        FileRun run;
        run.planned = planned;
        run.outcome.sourcePath = planned.source;
        m_fileRuns.append(run);
    }
    m_nextBates = settings.batesStart;
    return true;
}

// Without a tool nothing can be stamped; the user sees why, once.
bool StampJob::provideTool() {
    if (!guarded(runstep::ProvideTool,
                 [this] { provisionTool(m_tool, m_options.toolResourcePrefix); }))
        return false;
    if (!m_tool.ok()) {
        ui::showWindowErrorReport(m_tool.error(), QLatin1String(runstep::kProcedure),
                                  m_tool.failedStep());
        return false;
    }
    m_toolCommand = m_tool.toolPath();
    return true;
}

void StampJob::stampFiles() {
    const int count = static_cast<int>(m_fileRuns.size());
    const int jobs = effectiveJobs(m_plan.settings, count);
    m_parallel = jobs > 1;
    stampWithWorkers(jobs);
    finishNotReached();
}

// The files go to up to `jobs` tool workers in list order. With one, the bar shows each file's
// share while it is stamped, and a file that takes long gets the waiting display that
// runToolAndWait shows; with several, the bar counts finished files and names the first file
// in list order that is still under way.
void StampJob::stampWithWorkers(int jobs) {
    ToolPoolCalls calls;
    calls.prepare = [this](int index) -> std::optional<QStringList> {
        if (m_control.ended() || m_stopRequested || !prepare(index))
            return std::nullopt;
        fileStarted(index);
        m_textBeforeWaiting = m_progress.progressText();
        m_valueBeforeWaiting = roundHalfEven(m_progress.progressValue());
        if (m_parallel)
            showParallelProgress();
        return m_fileRuns[index - 1].arguments;
    };
    calls.finished = [this](int index, const RunAndWaitResult& result) {
        // A window that is closing shows nothing more.
        if (!m_control.ended() || m_stoppedNow)
            endWaitingDisplay();
        judge(index, result);
        if (m_parallel)
            showParallelProgress();
    };
    calls.mayStartMore = [this] { return !m_stopRequested; };
    calls.poll = [this](int, int polls) { showWaiting(polls); };
    ToolPool::run(m_toolCommand, static_cast<int>(m_fileRuns.size()), jobs, calls, &m_control,
                  m_options.runAndWait);
}

void StampJob::showWaiting(int polls) {
    if (polls < kWaitingTextPoll)
        return;
    guarded(runstep::BarText,
            [&] { m_progress.setProgressText(waitingText(m_textBeforeWaiting, polls)); });
    if ((polls - kWaitingTextPoll) % kBarStepPolls == 0)
        guarded(runstep::BarValue, [&] {
            m_progress.setProgressValue(
                waitingBarValue(polls, m_valueBeforeWaiting, static_cast<int>(m_fileRuns.size())));
        });
}

// With one worker the bar's text is put back at the end of each file, whether or not the
// waiting display came, as for a file stamped by a process of its own.
void StampJob::endWaitingDisplay() {
    if (m_parallel)
        return;
    guarded(runstep::BarText, [&] {
        m_progress.setProgressText(m_textBeforeWaiting.isEmpty()
                                       ? QCoreApplication::translate("StampJob", "Progress Bar")
                                       : m_textBeforeWaiting);
    });
}

void StampJob::showParallelProgress() {
    for (const FileRun& file : std::as_const(m_fileRuns)) {
        if (file.started && !file.finished) {
            const QString text = QCoreApplication::translate("StampJob", "Processing: ") +
                                 fileNamePart(file.planned.source);
            if (m_progress.progressText() != text)
                guarded(runstep::BarText, [&] { m_progress.setProgressText(text); });
            break;
        }
    }
    const double value =
        static_cast<double>(m_finishedFiles) / std::max<qsizetype>(m_fileRuns.size(), 1) * 100.0;
    if (m_progress.progressValue() != value)
        guarded(runstep::BarValue, [&] { m_progress.setProgressValue(value); });
}

// Files a stop came before: not stamped, and listed as such.
void StampJob::finishNotReached() {
    if (m_control.ended() && !m_stoppedNow)
        return; // the window is closing; nobody reads the outcomes
    for (qsizetype i = 0; i < m_fileRuns.size(); ++i) {
        if (!m_fileRuns[i].finished)
            finish(static_cast<int>(i + 1), FileOutcome::Kind::NotReached,
                   QCoreApplication::translate("StampJob", "not stamped: the run was stopped"));
    }
}

void StampJob::finishRun(bool provided) {
    const bool closing = m_control.ended() && !m_stoppedNow;
    // The tool goes with its private folder; the result names are free for other runs again.
    m_tool.remove();
    m_toolCommand.clear();
    m_claims.reset();
    if (m_stoppedNow)
        m_control.reopen();
    if (!closing) {
        guarded(runstep::DefaultPointer,
                [this] { m_pointer.setPointer(ui::PointerState::Default); });
        guarded(runstep::ResetBarValue, [this] { m_progress.setProgressValue(0); });
        guarded(runstep::ResetBarText, [this] {
            m_progress.setProgressText(QCoreApplication::translate("StampJob", "Progress Bar"));
        });
        // Nothing to sum up when no plan was made or the tool could not be provided: the
        // message that says why was shown.
        if (provided)
            guarded(runstep::Summary, [this] { showSummary(); });
    }
    if (m_runningListener && provided)
        m_runningListener(false);
    m_stopRequested = false;
    m_stoppedNow = false;
    m_busy = false;
}

// The closing message; unless every file was stamped cleanly, "Details…" shows every file's
// outcome.
void StampJob::showSummary() {
    m_outcomes.clear();
    for (const FileRun& file : std::as_const(m_fileRuns))
        m_outcomes.append(file.outcome);
    const bool worthDetails = m_stopRequested || !allStampedCleanly(m_outcomes);
    const bool offerDetails = worthDetails && m_detailsView;
    const ui::MessageAnswer answer = ui::dialogs().messageBox(
        stampSummary(m_outcomes, m_stopRequested), QString(), ui::MessageIcon::None,
        offerDetails ? ui::MessageButtons::OkDetails : ui::MessageButtons::Ok);
    if (offerDetails && answer == ui::MessageAnswer::Details)
        m_detailsView->showRunDetails(m_outcomes);
}

void StampJob::fail(int index, const QString& reason) {
    finish(index, FileOutcome::Kind::Failed, reason);
}

void StampJob::finish(int index, FileOutcome::Kind kind, const QString& reason) {
    FileOutcome& outcome = m_fileRuns[index - 1].outcome;
    outcome.kind = kind;
    outcome.reason = reason;
    fileDone(index);
}

// Everything before the tool call: the bar, what the plan decided, the stamp text and the
// arguments. False when the file needs no tool call (it failed or was skipped, and is judged
// already).
bool StampJob::prepare(int i) {
    FileRun& file = m_fileRuns[i - 1];
    const QString& input = file.planned.source;
    guarded(runstep::FilePointer, [this] { m_pointer.setPointer(ui::PointerState::Hourglass); });
    if (!m_parallel) {
        // The share of the bar is set before the file is worked on, so four files show 25, 50,
        // 75 and 100 while they are stamped.
        guarded(runstep::BarValue, [&] {
            m_progress.setProgressValue(static_cast<double>(i) /
                                        std::max<qsizetype>(m_fileRuns.size(), 1) * 100.0);
        });
        guarded(runstep::BarText, [&] {
            m_progress.setProgressText(QCoreApplication::translate("StampJob", "Processing: ") +
                                       fileNamePart(input));
        });
        processPendingInput();
    }

    switch (file.planned.action) {
    case PlannedFile::Action::Fail:
        fail(i, file.planned.reason);
        return false;
    case PlannedFile::Action::Skip:
        finish(i, FileOutcome::Kind::Skipped, file.planned.reason);
        return false;
    case PlannedFile::Action::Stamp:
        break;
    }

    if (m_plan.settings.removeStamps) {
        guarded(runstep::ToolArguments,
                [&] { file.arguments = removalArguments(input, file.planned.result); });
        if (file.arguments.isEmpty()) {
            fail(i, QCoreApplication::translate("StampJob",
                                                "the PDF tool's arguments cannot be made"));
            return false;
        }
        return true;
    }
    StampTextResult text;
    guarded(runstep::StampText, [&] { text = composeStampText(m_plan.settings, input); });
    if (!text.ok) {
        fail(i, text.error.isEmpty()
                    ? QCoreApplication::translate("StampJob", "the stamp text cannot be made")
                    : text.error);
        return false;
    }
    file.stampText = text.text;
    StampSettings settings = m_plan.settings;
    // Bates numbers go on from where the file before ended.
    file.bates = text.text.contains(QLatin1String("%Bates"));
    if (file.bates) {
        file.firstBates = m_nextBates;
        settings.batesStart = static_cast<int>(std::min<qint64>(m_nextBates, INT_MAX));
    }
    guarded(runstep::ToolArguments, [&] {
        file.arguments = toolArguments(text.text, settings, input, file.planned.result);
    });
    if (file.arguments.isEmpty()) {
        fail(i, QCoreApplication::translate("StampJob", "the PDF tool's arguments cannot be made"));
        return false;
    }
    return true;
}

// What the tool call made of the file: stamped (with its result, its warnings, its Bates range
// and, when asked, the source's modified time) or failed with the tool's final reason.
void StampJob::judge(int i, const RunAndWaitResult& result) {
    FileRun& file = m_fileRuns[i - 1];
    const QString& output = file.planned.result;
    file.outcome.toolLines = (result.standardOutput + QLatin1Char('\n') + result.standardError)
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (result.crashed || result.abandoned)
        removeToolLeftovers(output);
    if (result.abandoned) {
        // The window is closing: this file is neither stamped nor reported. A stop at once
        // reports it.
        if (m_stoppedNow)
            finish(i, FileOutcome::Kind::NotReached,
                   QCoreApplication::translate(
                       "StampJob", "not stamped: the run was stopped while this file was stamped"));
        return;
    }
    if (toolFoundNoPageToStamp(result)) {
        // The tool says what there was nothing to do on ("no page matches -pages 9-").
        const QString said = readToolMessages(result, file.planned.source).failure;
        finish(i, FileOutcome::Kind::Skipped,
               said.isEmpty() ? QCoreApplication::translate("StampJob", "no page matches") : said);
        return;
    }
    if (!toolSucceeded(result) || !QFileInfo::exists(output)) {
        fail(i, toolFailureReason(result, file.planned.source));
        return;
    }
    const ToolMessages messages = readToolMessages(result, file.planned.source);
    FileOutcome& outcome = file.outcome;
    outcome.resultPath = output;
    outcome.renamedBecause = file.planned.renamedBecause;
    outcome.nameShortened = file.planned.shortened;
    outcome.warnings = messages.warnings;
    if (m_plan.settings.keepModifiedTime) {
        const QString problem = copyModifiedTime(file.planned.source, output);
        if (!problem.isEmpty())
            outcome.warnings.append(
                {QStringLiteral("modified-time-not-kept"),
                 QCoreApplication::translate(
                     "StampJob", "the source's modified time could not be given to the result: ") +
                     problem});
    }
    if (file.bates && messages.nextBates) {
        if (*messages.nextBates > file.firstBates)
            outcome.batesRange = batesRangeText(
                batesPrefixOf(file.stampText), file.firstBates, *messages.nextBates - 1,
                m_plan.settings.batesDigits, batesSuffixOf(file.stampText));
        m_nextBates = *messages.nextBates;
    }
    finish(i,
           outcome.warnings.isEmpty() ? FileOutcome::Kind::Stamped
                                      : FileOutcome::Kind::StampedWithWarnings,
           QString());
}

void StampJob::fileStarted(int index) {
    m_fileRuns[index - 1].started = true;
    if (m_startListener)
        m_startListener(index);
}

void StampJob::fileDone(int index) {
    FileRun& file = m_fileRuns[index - 1];
    if (file.finished)
        return;
    file.finished = true;
    ++m_finishedFiles;
    if (m_outcomeListener)
        m_outcomeListener(index, file.outcome);
}
