#include "core/stamping/StampJob.h"

#include "core/files/ModifiedTime.h"
#include "core/files/PathUtils.h"
#include "core/stamping/RunSteps.h"
#include "core/stamping/StampList.h"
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
#include <filesystem>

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

// Moves `from` to `to` in one step, replacing what `to` names; the reason when it cannot.
QString replaceFile(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
    const std::filesystem::path source(from.toStdWString()), target(to.toStdWString());
#else
    const std::filesystem::path source(QFile::encodeName(from).toStdString()),
        target(QFile::encodeName(to).toStdString());
#endif
    std::error_code error;
    std::filesystem::rename(source, target, error);
    return error ? QString::fromLocal8Bit(error.message().c_str()) : QString();
}

// Lets the window repaint and react while the run works on the window's thread.
void processPendingInput() {
    QCoreApplication::processEvents();
}

} // namespace

bool batesRunAcrossFiles(const StampSettings& settings) {
    return settings.stampKind == StampKind::CustomText &&
           settings.customText.contains(QLatin1String("%Bates"));
}

int effectiveJobs(const StampSettings& settings, int fileCount) {
    if (batesRunAcrossFiles(settings))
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
    m_passwords = m_makePasswords ? m_makePasswords() : nullptr;
    const bool provided = makePlan(settings) && provideTool() && writeStampList();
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
    case Kind::ResultNamePattern:
    case Kind::Picture:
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
    m_reportedUpTo = 0;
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
// The further stamps reach the tool as a stamp file in the run's private folder, which goes
// with the run.
bool StampJob::writeStampList() {
    if (m_plan.settings.stampList.isEmpty())
        return true;
    QString error;
    const QString path = writeStampListFile(m_plan.settings.stampList, m_tool.directory(),
                                            QStringLiteral("stamp-list.stamps"), &error);
    if (path.isEmpty()) {
        guarded(runstep::ProvideTool, [&] {
            ui::showMessage(
                QCoreApplication::translate("StampJob", "The stamp list cannot be written: %1")
                    .arg(error));
        });
        return false;
    }
    m_plan.settings.stampsFile = path;
    return true;
}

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

// The file's arguments, with the password handed over through a private file when there is
// one; nothing (and the file failed) when the password cannot be handed over.
std::optional<QStringList> StampJob::argumentsWithPassword(int i,
                                                           const std::optional<QString>& password) {
    FileRun& file = m_fileRuns[i - 1];
    file.password.reset();
    if (!password)
        return file.arguments;
    file.password = std::make_shared<PasswordHandOver>(m_tool.directory(), *password);
    if (file.password->path().isEmpty()) {
        file.password.reset();
        fail(i, QCoreApplication::translate("StampJob",
                                            "the password cannot be handed to the PDF tool"));
        return std::nullopt;
    }
    return QStringList{QStringLiteral("-password-file"), file.password->path()} + file.arguments;
}

// One tool call for the file, waited for with the bar showing its share. False when the file
// is done with already (failed, or the call could not be made).
bool StampJob::callTool(int i, const std::optional<QString>& password, RunAndWaitResult& result) {
    const std::optional<QStringList> arguments = argumentsWithPassword(i, password);
    if (!arguments)
        return false;
    const int count = static_cast<int>(m_fileRuns.size());
    const bool ran = guarded(runstep::ToolCall, [&] {
        result = runToolAndWait(
            m_toolCommand, *arguments, 0, &m_progress, m_progress.progressText(),
            roundHalfEven(m_progress.progressValue()), count, &m_control, m_options.runAndWait);
    });
    m_fileRuns[i - 1].password.reset();
    if (!ran && !result.abandoned) {
        fail(i, QCoreApplication::translate("StampJob", "the PDF tool could not be run"));
        return false;
    }
    return true;
}

// A protected file the tool could not open is tried again with each password the run's
// source gives for it, until one opens it or none is left.
RunAndWaitResult StampJob::retriedWithPasswords(int i, RunAndWaitResult result) {
    const QString source = m_fileRuns[i - 1].planned.source;
    while (m_passwords && !m_stopRequested && !m_control.ended()) {
        const std::optional<PasswordRefusal> refusal = passwordRefusal(result, source);
        if (!refusal)
            break;
        const std::optional<QString> password =
            m_passwords->passwordAfterRefusal(source, *refusal == PasswordRefusal::Wrong);
        if (!password)
            break;
        RunAndWaitResult again;
        if (!callTool(i, password, again))
            break;
        result = again;
    }
    return result;
}

// In a run of several tool processes at once, the files that wait for a password are asked
// about one after the other once the others are done, so a question never stops the rest.
void StampJob::stampAwaitingPasswords() {
    for (qsizetype i = 0; i < m_fileRuns.size(); ++i) {
        if (!m_fileRuns[i].awaitsPassword || m_fileRuns[i].finished)
            continue;
        const RunAndWaitResult first = *m_fileRuns[i].awaitsPassword;
        m_fileRuns[i].awaitsPassword.reset();
        if (m_stopRequested || m_control.ended()) {
            judge(static_cast<int>(i + 1), first);
            continue;
        }
        judge(static_cast<int>(i + 1), retriedWithPasswords(static_cast<int>(i + 1), first));
    }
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
        const std::optional<QString> password =
            m_passwords ? m_passwords->passwordFor(m_fileRuns[index - 1].planned.source)
                        : std::nullopt;
        std::optional<QStringList> arguments = argumentsWithPassword(index, password);
        if (arguments) {
            m_fileRuns[index - 1].judgedBeforeTool = false;
            m_fileRuns[index - 1].handedOut = true;
        }
        return arguments;
    };
    calls.begins = [this](int index) {
        showFileUnderWay(index);
        fileStarted(index);
        m_textBeforeWaiting = m_progress.progressText();
        m_valueBeforeWaiting = roundHalfEven(m_progress.progressValue());
        if (m_parallel)
            showParallelProgress();
    };
    calls.finished = [this](int index, const RunAndWaitResult& result) {
        // A window that is closing shows nothing more.
        if (!m_control.ended() || m_stoppedNow)
            endWaitingDisplay();
        FileRun& file = m_fileRuns[index - 1];
        file.password.reset();
        if (m_passwords && passwordRefusal(result, file.planned.source)) {
            file.awaitsPassword = result;
            return;
        }
        judge(index, result);
        if (m_parallel)
            showParallelProgress();
    };
    calls.mayStartMore = [this] { return !m_stopRequested; };
    calls.poll = [this](int, int polls) { showWaiting(polls); };
    // A file's first Bates number is known only once the file before it is done.
    calls.queuedPerWorker = batesRunAcrossFiles(m_plan.settings) ? 0 : 1;
    ToolPool::run(m_toolCommand, static_cast<int>(m_fileRuns.size()), jobs, calls, &m_control,
                  m_options.runAndWait);
    stampAwaitingPasswords();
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
        if (file.handedOut && !file.finished) {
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
    m_passwords.reset();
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
        stampSummary(m_outcomes, m_stopRequested, m_plan.settings.removeStamps), QString(),
        ui::MessageIcon::None,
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

// With one worker the share of the bar is set as the file's turn comes, so four files show 25,
// 50, 75 and 100 while they are stamped.
void StampJob::showFileUnderWay(int i) {
    if (m_parallel)
        return;
    guarded(runstep::BarValue, [&] {
        m_progress.setProgressValue(static_cast<double>(i) /
                                    std::max<qsizetype>(m_fileRuns.size(), 1) * 100.0);
    });
    guarded(runstep::BarText, [&] {
        m_progress.setProgressText(QCoreApplication::translate("StampJob", "Processing: ") +
                                   fileNamePart(m_fileRuns[i - 1].planned.source));
    });
    processPendingInput();
}

// Everything before the tool call: what the plan decided, the stamp text and the
// arguments. False when the file needs no tool call (it failed or was skipped, and is judged
// already).
bool StampJob::prepare(int i) {
    FileRun& file = m_fileRuns[i - 1];
    const QString& input = file.planned.source;
    guarded(runstep::FilePointer, [this] { m_pointer.setPointer(ui::PointerState::Hourglass); });
    // Until its arguments are made (and its password handed over), a file that ends here is
    // judged without the tool.
    file.judgedBeforeTool = true;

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
        // reports it, as stopped while it was stamped or, queued behind another, before.
        if (m_stoppedNow)
            finish(
                i, FileOutcome::Kind::NotReached,
                result.started
                    ? QCoreApplication::translate(
                          "StampJob", "not stamped: the run was stopped while this file was "
                                      "stamped")
                    : QCoreApplication::translate("StampJob", "not stamped: the run was stopped"));
        return;
    }
    if (toolFoundNoPageToStamp(result)) {
        // The tool says what there was nothing to do on ("no page matches -pages 9-").
        const QString said = readToolMessages(result, file.planned.source).failure;
        finish(i, FileOutcome::Kind::Skipped,
               said.isEmpty() ? QCoreApplication::translate("StampJob", "no page matches") : said);
        return;
    }
    if (const std::optional<PasswordRefusal> refusal =
            passwordRefusal(result, file.planned.source)) {
        finish(i, FileOutcome::Kind::PasswordNeeded, passwordRefusalReason(*refusal));
        return;
    }
    if (!toolSucceeded(result) || !QFileInfo::exists(output)) {
        fail(i, toolFailureReason(result, file.planned.source));
        return;
    }
    const ToolMessages messages = readToolMessages(result, file.planned.source);
    if (file.planned.namedAfterStamping && !giveFinalName(i, messages))
        return;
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

// A result whose name shows its Bates numbers was written under a provisional name; now that
// the numbers are known, its name is decided as planning decides names (claims, numbering, the
// existing-result policy) and the result renamed to it. False when the file is done with: it
// was skipped or failed, and its provisional result is gone. A skipped file's numbers are not
// used: the next file starts where it started.
bool StampJob::giveFinalName(int i, const ToolMessages& messages) {
    FileRun& file = m_fileRuns[i - 1];
    const QString provisional = file.planned.result;
    const auto dropProvisional = [&] {
        QFile::remove(provisional);
        if (m_claims)
            m_claims->release(provisional);
    };
    if (!file.bates || !messages.nextBates || !m_plan.namer) {
        dropProvisional();
        fail(i, QCoreApplication::translate(
                    "StampJob", "the Bates numbers its result's name shows are not known"));
        return false;
    }
    const QString prefix = batesPrefixOf(file.stampText);
    const int digits = m_plan.settings.batesDigits;
    const qint64 last = std::max(file.firstBates, *messages.nextBates - 1);
    const PlannedFile named = m_plan.namer->nameAfterStamping(
        file.planned, batesNumberText(prefix, file.firstBates, digits),
        batesNumberText(prefix, last, digits));
    switch (named.action) {
    case PlannedFile::Action::Skip:
        dropProvisional();
        finish(i, FileOutcome::Kind::Skipped, named.reason);
        return false;
    case PlannedFile::Action::Fail:
        dropProvisional();
        fail(i, named.reason);
        return false;
    case PlannedFile::Action::Stamp:
        break;
    }
    const QString problem = replaceFile(provisional, named.result);
    if (!problem.isEmpty()) {
        dropProvisional();
        if (m_claims)
            m_claims->release(named.result);
        fail(i, QCoreApplication::translate("StampJob", "the result cannot be named %1: %2")
                    .arg(QDir::toNativeSeparators(named.result), problem));
        return false;
    }
    if (m_claims)
        m_claims->release(provisional);
    file.planned.result = named.result;
    file.planned.renamedBecause = named.renamedBecause;
    file.planned.shortened = named.shortened;
    file.planned.namedAfterStamping = false;
    return true;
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
    if (m_parallel || index <= m_reportedUpTo) {
        report(index);
        return;
    }
    // With one worker the files are reported in list order: a file judged without the tool
    // while the worker still stamps the files before it waits for them, and one waiting for
    // its password is reported when it has had its tries. The position moves on before each
    // report, which may let the event loop run.
    while (m_reportedUpTo < m_fileRuns.size()) {
        const FileRun& next = m_fileRuns[m_reportedUpTo];
        if (!next.finished && !next.awaitsPassword)
            break;
        const int position = static_cast<int>(++m_reportedUpTo);
        if (next.finished)
            report(position);
    }
}

void StampJob::report(int index) {
    const FileRun& file = m_fileRuns[index - 1];
    if (file.judgedBeforeTool)
        showFileUnderWay(index);
    if (m_outcomeListener)
        m_outcomeListener(index, file.outcome);
}
