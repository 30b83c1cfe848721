#pragma once

#include "core/files/FileSource.h"
#include "core/stamping/RunAndWait.h"
#include "core/stamping/RunOutcome.h"
#include "core/stamping/StampSettings.h"
#include "core/stamping/ToolProvisioning.h"
#include "core/ui/ProgressDisplay.h"

#include "core/ui/WindowPointer.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// What "Start Stamping" does (and `velatrix --stamp`): checks the options, puts the PDF tool
// into a private folder, stamps every listed file with settings read afresh for each file,
// removes the tool again and tells the user how it went.
//
// Each file is prepared (entry, checks, settings, result path, stamp text, arguments), then
// the tool runs, then the outcome is judged. Up to `jobs` tool processes run at once (0: one per
// processor core), started in list order; outcomes and the closing message stay in list order,
// so the results are the same as one process at a time gives. A stamp with %Bates runs one
// file after the other: a file's first number is the number after the previous file's last,
// which the tool reports ("next-bates N") when it ends.
//
// The run reaches the user interface only through small interfaces (the file list, the
// settings, the progress bar, the pointer, the dialogs of ui::dialogs(), the details view
// and a callback that moves the focus into a box whose value failed a check), so it runs the
// same with a window and on the command line. It waits for the tool in a nested event loop,
// so the window stays usable during a run.
//
// Each step carries a fixed number; an unexpected failure of a step is shown in
// the error report ("Form1.PushButton2_Click", "at line" and the step), and the
// run goes on with the next step. A file whose input, stamp text, arguments or
// tool call fails is counted and named in the closing message; it is never
// stamped with values left over from an earlier file, and an earlier result of
// it stays as it was (the tool replaces its output only when it succeeds).
// Within one run no result overwrites another: a result name already given to a file of the
// run gets a number ("report_Stamped (2).pdf"), and the closing message says so. A result
// from before the run is replaced, left alone (the file is skipped) or kept beside a numbered
// one, as the settings say.

// The box that a failed check before the run puts the focus into: the time box
// of Time (stampTimeBox) or of Date & Time (dateTimeTimeBox), or the font size.
enum class CheckedBox { StampTime, DateTimeTime, FontSize };

struct StampRunOptions {
    // Where the tool builds are found among the resources (":/tool/101",
    // ":/tool/102").
    QString toolResourcePrefix = QStringLiteral(":/tool/");
    RunAndWaitOptions runAndWait;
};

// A file that could not be stamped: its file name, the reason, and its folder
// (shown where two failed files share a name).
struct StampFailure {
    QString fileName;
    QString reason;
    QString folder;
};

// A file stamped under a numbered result name, because an earlier file of the run had already
// been given its result name.
struct StampRenamed {
    QString fileName;
    QString folder;
    QString resultName; // "report_Stamped (2).pdf"
};

// A file left unstamped on purpose (a result of its name exists and the run skips such files).
struct StampSkipped {
    QString fileName;
    QString reason;
};

// Everything the closing message of a run names.
struct RunReport {
    int fileCount = 0;
    QList<StampFailure> failures;
    QList<StampRenamed> renamed;
    QList<StampSkipped> skipped;
    // Set when the run was asked to stop: the number of files it finished.
    std::optional<int> stoppedAfter;
    // "name: ABC0001–ABC0004", one per stamped file of a run with Bates numbers, in list order.
    QStringList batesRanges;
};

// The closing message of a run over `fileCount` files. It starts with "Done." only when every
// file was stamped or skipped; otherwise its first line is "N of M files could not be
// stamped:", followed by one line per reason in the order first met: "name: reason" for one
// file, "K files: reason (a.pdf, b.pdf, ...)" for several (five names at most, then "and J
// more"); ten reasons at most, then "and K more" files. A failed file whose name another failed
// file shares is shown with its folder: "a.pdf (/in/other)". Numbered results follow, each as
// "name (folder): saved as result name", ten at most. Lines are separated by "\n".
// A stopped run starts with "Stopped after N of M files." instead of "Done."; skipped files and
// the Bates numbers of each file follow the rest.
QString stampSummary(const RunReport& report);
QString stampSummary(int fileCount, const QList<StampFailure>& failures,
                     const QList<StampRenamed>& renamed = {});

// The Bates range a file got: its first and last number, each zero-padded to `digits` and led
// by `prefix` ("ABC0041–ABC0047"); one number alone when the file has one page stamped.
QString batesRangeText(const QString& prefix, qint64 first, qint64 last, int digits);

// The text directly before the first %Bates of a stamp text, back to a blank or another
// placeholder: "Case ABC-%Bates" gives "ABC-".
QString batesPrefixOf(const QString& stampText);

// The number of tool processes a run uses at once: `jobs`, or one per processor core for 0;
// one for a stamp with Bates numbers (a file's first number depends on the pages of the files
// before it); never more than the files.
int effectiveJobs(const StampSettings& settings, int fileCount);

// A font size the PDF tool takes: a number of points in the range of the option table's font
// size row ("36", "7.5", "7,5"), blanks at its ends ignored.
bool isUsableFontSize(const QString& text);
// Why a font size cannot be used, as the user is told it; empty for a usable size.
QString fontSizeProblem(const QString& text);

// The reason to show for a tool call that did not produce `outputPath`.
QString toolFailureReason(const RunAndWaitResult& result, const QString& inputPath);

class StampJob {
public:
    StampJob(const FileSource& files, const StampSettingsProvider& settings,
             ProgressDisplay& progress, ui::WindowPointer& pointer,
             std::function<void(CheckedBox)> focusBox, StampRunOptions options = {});
    ~StampJob();
    StampJob(const StampJob&) = delete;
    StampJob& operator=(const StampJob&) = delete;

    // The click on "Start Stamping". Returns after the last file (or at once
    // while a run is already under way, or when a check fails).
    void start();

    // True while a run is under way.
    bool busy() const { return m_busy; }

    // The tool file the current run uses; empty outside a run.
    QString toolCommand() const { return m_toolCommand; }

    // For a window that is closing: ends a running tool at once, removes the
    // run's folder, and makes the run in progress stop without stamping further
    // files or showing its message.
    void endRun();

    // Asks the run under way to stop: it starts no further file, and its summary says
    // "Stopped after N of M files". The list stays as it is. Nothing outside a run.
    void requestStop() { m_stopRequested = true; }
    bool stopRequested() const { return m_stopRequested; }

    // Every listed file of the last run that reached its end, in list order.
    const QList<FileOutcome>& outcomes() const { return m_outcomes; }

    // Where the summary's "Details…" shows the outcomes (not owned; nullptr: no "Details…").
    void setDetailsView(RunDetailsView* view) { m_detailsView = view; }

    // Called as each file of a run is done with (stamped, skipped or failed), in the order the
    // files end: entry number and outcome. The command line reports each file with it.
    void setOutcomeListener(std::function<void(int, const FileOutcome&)> listener) {
        m_outcomeListener = std::move(listener);
    }

    // The files of the last run that reached its end and were saved under a numbered name.
    const QList<StampRenamed>& lastRenamed() const { return m_renamed; }

private:
    // One listed file on its way through the run: what prepare() made of it, then its outcome.
    struct FileRun {
        QString input;
        QString output;        // where the tool writes
        QString plannedOutput; // the stamped name before any numbering
        bool renamedInRun = false;
        QStringList arguments;
        StampSettings settings;
        QString stampText;
        bool bates = false;
        qint64 firstBates = 0;
        bool finished = false;   // judged: outcome holds the result
        bool notReached = false; // a stop came before the file was started
        std::optional<StampFailure> failure;
        FileOutcome outcome;
    };

    bool settingsPassChecks(const StampSettings& settings, bool haveSettings);
    bool provideTool();
    void stampFiles(const StampSettings& firstSettings);
    void stampInSequence(int count);
    void stampInParallel(int count, int jobs);
    bool prepare(int index);
    void judge(int index, const RunAndWaitResult& result);
    void showParallelProgress();
    void finishNotReached(int count);
    RunReport report() const;
    void showSummary();
    QString claimOutputPath(FileRun& file);
    void fail(int index, const QString& reason);
    void fileDone(int index);
    void skip(int index, const QString& reason);
    template <typename Step> bool guarded(int step, Step&& action);

    const FileSource& m_files;
    const StampSettingsProvider& m_settings;
    ProgressDisplay& m_progress;
    ui::WindowPointer& m_pointer;
    std::function<void(CheckedBox)> m_focusBox;
    StampRunOptions m_options;

    bool m_busy = false;
    ProvisionedTool m_tool;
    ToolProcessControl m_control;
    QString m_toolCommand;
    int m_fileCount = 0;
    QList<FileRun> m_fileRuns; // index 0 is list entry 1
    int m_finishedFiles = 0;
    bool m_parallel = false;
    qint64 m_nextBates = 1;
    QList<StampRenamed> m_renamed;
    QSet<QString> m_claimedOutputs; // result paths given to files of this run
    bool m_stopRequested = false;
    QList<FileOutcome> m_outcomes;
    RunDetailsView* m_detailsView = nullptr;
    std::function<void(int, const FileOutcome&)> m_outcomeListener;
};
