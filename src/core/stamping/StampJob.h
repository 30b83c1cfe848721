#pragma once

#include "core/files/FileSource.h"
#include "core/stamping/Passwords.h"
#include "core/stamping/ResultClaims.h"
#include "core/stamping/RunAndWait.h"
#include "core/stamping/RunChecks.h"
#include "core/stamping/RunOutcome.h"
#include "core/stamping/RunPlan.h"
#include "core/stamping/RunSummary.h"
#include "core/stamping/StampSettings.h"
#include "core/stamping/ToolProtocol.h"
#include "core/stamping/ToolProvisioning.h"
#include "core/ui/ProgressDisplay.h"
#include "core/ui/WindowPointer.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The stamp run that "Start Stamping", `velatrix --stamp` and every other front end use: it
// reads the settings once, checks them, plans the run (RunPlan: every result name decided and
// claimed before anything is written), puts the PDF tool into a private folder, stamps the
// planned files, removes the tool again and reports every file's outcome as data
// (FileOutcome), which the closing message, the details and the batch's lines render.
//
// Up to `jobs` tool workers run at once (0: one per processor core), each a long-lived process
// of the tool's batch mode that stamps one file after another, handed files in list order;
// outcomes stay in list order, so the results are the same as one process at a time gives. A
// stamp with %Bates runs one file after the other: a file's first number is the number after
// the previous file's last, which the tool reports when it ends.
//
// Each worker is handed the next file while it still stamps one, so it never waits for the run
// to judge the file before. A file is prepared (its stamp text, its arguments, its password) as
// it is handed out: what is looked up per file is looked up one file ahead of the one each
// worker stamps. Handed out, a file counts as under way: a stop lets it finish, a stop at once
// reports it as not stamped (never as stamped) when its worker had not reached it yet.
//
// The run reaches the user interface only through small interfaces (the file list, the
// settings, the progress bar, the pointer, the dialogs of ui::dialogs(), the details view and a
// callback that moves the focus into a box whose value failed a check), so it runs the same
// with a window and on the command line. It waits for the tool in a nested event loop, so the
// window stays usable during a run; what the window changes meanwhile applies to the next run.
//
// Each step carries a fixed number (RunSteps.h); an unexpected failure of a step is shown in
// the error report and the run goes on with the next step.

struct StampRunOptions {
    // Where the tool builds are found among the resources (":/tool/101", ":/tool/102").
    QString toolResourcePrefix = QStringLiteral(":/tool/");
    RunAndWaitOptions runAndWait;
};

// The number of tool processes a run uses at once: `jobs`, or one per processor core for 0;
// one for a stamp with Bates numbers (a file's first number depends on the pages of the files
// before it); never more than the files.
int effectiveJobs(const StampSettings& settings, int fileCount);

// True when the stamp numbers pages across files (%Bates): each file's first number follows
// the last of the file before it, known only once that file is stamped.
bool batesRunAcrossFiles(const StampSettings& settings);

class StampJob {
public:
    StampJob(const FileSource& files, const StampSettingsProvider& settings,
             ProgressDisplay& progress, ui::WindowPointer& pointer,
             std::function<void(CheckedBox)> focusBox, StampRunOptions options = {});
    ~StampJob();
    StampJob(const StampJob&) = delete;
    StampJob& operator=(const StampJob&) = delete;

    // The click on "Start Stamping". Returns after the last file (or at once while a run is
    // already under way, or when a check fails).
    void start();

    // True while a run is under way.
    bool busy() const { return m_busy; }

    // The tool file the current run uses; empty outside a run.
    QString toolCommand() const { return m_toolCommand; }

    // For a window that is closing: ends a running tool at once, removes the run's folder, and
    // makes the run in progress stop without stamping further files or showing its message.
    void endRun();

    // Asks the run under way to stop: it starts no further file, lets the files under way
    // finish, and its summary says "Stopped after N of M files". Nothing outside a run.
    void requestStop() { m_stopRequested = true; }
    bool stopRequested() const { return m_stopRequested; }

    // Stops the run under way at once: the files under way are ended (their tool removes what
    // it half wrote) and reported as not stamped, and the summary is shown.
    void stopNow();

    // The problem that kept the last start from running, if a check stopped it.
    const std::optional<RunProblem>& refusal() const { return m_refusal; }

    // Every planned file of the last run that reached its end, in list order.
    const QList<FileOutcome>& outcomes() const { return m_outcomes; }

    // The plan of the run under way, or of the last one.
    const RunPlan& plan() const { return m_plan; }

    // Where the summary's "Details…" shows the outcomes (not owned; nullptr: no "Details…").
    void setDetailsView(RunDetailsView* view) { m_detailsView = view; }

    // Called as each file of a run is done with: its position in the plan (from 1) and its
    // outcome. With one worker in list order; with several in the order the files end. The
    // command line reports each file with it.
    void setOutcomeListener(std::function<void(int, const FileOutcome&)> listener) {
        m_outcomeListener = std::move(listener);
    }

    // Called as the tool begins a file: its position in the plan (from 1).
    void setStartListener(std::function<void(int)> listener) {
        m_startListener = std::move(listener);
    }

    // Makes, at the start of each run, where that run finds the passwords of protected files;
    // the passwords go with the run. Without it a protected file's outcome says it needs one.
    void setPasswords(std::function<std::unique_ptr<PasswordSource>()> make) {
        m_makePasswords = std::move(make);
    }

    // Called with true once the run is planned and its files are about to be worked on, and
    // with false when it is over: the window locks the controls that feed the run meanwhile.
    void setRunningListener(std::function<void(bool)> listener) {
        m_runningListener = std::move(listener);
    }

private:
    // One planned file on its way through the run.
    struct FileRun {
        PlannedFile planned;
        QStringList arguments;
        QString stampText;
        bool bates = false;
        qint64 firstBates = 0;
        bool handedOut = false; // to a worker, which may still stamp the file before it
        bool started = false;   // a worker has reached it
        bool finished = false;
        bool judgedBeforeTool = false; // failed or skipped without a tool call
        FileOutcome outcome;
        std::shared_ptr<PasswordHandOver> password;     // while the tool call that reads it runs
        std::optional<RunAndWaitResult> awaitsPassword; // refused for want of a password
    };

    bool passesChecks(const StampSettings& settings);
    bool makePlan(const StampSettings& settings);
    bool provideTool();
    bool writeStampList();
    void stampFiles();
    void stampWithWorkers(int jobs);
    void showWaiting(int polls);
    void endWaitingDisplay();
    bool prepare(int index);
    std::optional<QStringList> argumentsWithPassword(int index,
                                                     const std::optional<QString>& password);
    bool callTool(int index, const std::optional<QString>& password, RunAndWaitResult& result);
    RunAndWaitResult retriedWithPasswords(int index, RunAndWaitResult result);
    void stampAwaitingPasswords();
    bool giveFinalName(int index, const ToolMessages& messages);
    void judge(int index, const RunAndWaitResult& result);
    void showParallelProgress();
    void finishNotReached();
    void showSummary();
    void finishRun(bool provided);
    void fail(int index, const QString& reason);
    void finish(int index, FileOutcome::Kind kind, const QString& reason);
    void fileDone(int index);
    void fileStarted(int index);
    void report(int index);
    void showFileUnderWay(int index);
    template <typename Step> bool guarded(int step, Step&& action);

    const FileSource& m_files;
    const StampSettingsProvider& m_settings;
    ProgressDisplay& m_progress;
    ui::WindowPointer& m_pointer;
    std::function<void(CheckedBox)> m_focusBox;
    std::function<void(int)> m_startListener;
    StampRunOptions m_options;

    bool m_busy = false;
    ProvisionedTool m_tool;
    ToolProcessControl m_control;
    QString m_toolCommand;
    RunPlan m_plan;
    std::unique_ptr<ResultClaims> m_claims;
    QList<FileRun> m_fileRuns; // index 0 is plan entry 1
    int m_finishedFiles = 0;
    qsizetype m_reportedUpTo = 0; // with one worker: the files reported, from the first
    bool m_parallel = false;
    // With one worker: what the bar showed as the file under way was handed out.
    QString m_textBeforeWaiting;
    int m_valueBeforeWaiting = 0;
    qint64 m_nextBates = 1;
    bool m_stopRequested = false;
    bool m_stoppedNow = false;
    std::optional<RunProblem> m_refusal;
    QList<FileOutcome> m_outcomes;
    RunDetailsView* m_detailsView = nullptr;
    std::function<void(int, const FileOutcome&)> m_outcomeListener;
    std::function<void(bool)> m_runningListener;
    std::function<std::unique_ptr<PasswordSource>()> m_makePasswords;
    std::unique_ptr<PasswordSource> m_passwords; // the run's; none outside a run
};
