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

// What "Start Stamping" does: checks the options, puts the PDF tool into a
// private folder, stamps every listed file in list order with settings read
// afresh for each file, removes the tool again and tells the user how it went.
//
// The run reaches the window only through small interfaces (the file list, the
// settings, the progress bar, the pointer, the dialogs of platform::dialogs()
// and a callback that moves the focus into a box whose value failed a check),
// so it runs the same with or without a window. It waits for each tool call in a nested event loop,
// so the window stays usable during a run.
//
// Each step carries a fixed number; an unexpected failure of a step is shown in
// the error report ("Form1.PushButton2_Click", "at line" and the step), and the
// run goes on with the next step. A file whose input, stamp text, arguments or
// tool call fails is counted and named in the closing message; it is never
// stamped with values left over from an earlier file, and an earlier result of
// it stays as it was (the tool replaces its output only when it succeeds).
// Within one run no result overwrites another: a result name already written
// gets a number ("report_Stamped (2).pdf"), and the closing message says so.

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

// A file stamped under a numbered result name, because an earlier file of the
// run had already been given its result name.
struct StampRenamed {
    QString fileName;
    QString folder;
    QString resultName; // "report_Stamped (2).pdf"
};

// The closing message of a run over `fileCount` files. It starts with "Done."
// only when every file was stamped; otherwise its first line is "N of M files
// could not be stamped:", followed by one line per reason in the order first
// met: "name: reason" for one file, "K files: reason (a.pdf, b.pdf, ...)" for
// several (five names at most, then "and J more"); ten reasons at most, then
// "and K more" files. A failed file whose name another failed file shares is
// shown with its folder: "a.pdf (/in/other)". Numbered results follow, each as
// "name (folder): saved as result name", ten at most. Lines are separated by
// "\n".
QString StampSummary(int fileCount, const QList<StampFailure>& failures,
                     const QList<StampRenamed>& renamed = {});

// A font size the PDF tool takes: a number greater than 0 ("36", "7.5", "7,5"),
// blanks at its ends ignored.
bool IsUsableFontSize(const QString& text);

// The reason to show for a tool call that did not produce `outputPath`.
QString ToolFailureReason(const RunAndWaitResult& result, const QString& inputPath);

class StampJob {
public:
    StampJob(const FileSource& files, const StampSettingsProvider& settings,
             ProgressDisplay& progress, platform::WindowPointer& pointer,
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

    // The files of the last run that reached its end and were saved under a numbered name.
    const QList<StampRenamed>& lastRenamed() const { return m_renamed; }

private:
    bool settingsPassChecks(const StampSettings& settings, bool haveSettings);
    bool provideTool();
    void stampFiles();
    void stampOne(int index);
    QString unusedOutputPath(const QString& output) const;
    void fail(const QString& inputPath, int index, const QString& reason);
    template <typename Step> bool guarded(int step, Step&& action);

    const FileSource& m_files;
    const StampSettingsProvider& m_settings;
    ProgressDisplay& m_progress;
    platform::WindowPointer& m_pointer;
    std::function<void(CheckedBox)> m_focusBox;
    StampRunOptions m_options;

    bool m_busy = false;
    ProvisionedTool m_tool;
    ToolProcessControl m_control;
    QString m_toolCommand;
    int m_fileCount = 0;
    QList<StampFailure> m_failures;
    QList<StampRenamed> m_renamed;
    QSet<QString> m_writtenOutputs; // result paths written in this run
    bool m_stopRequested = false;
    QList<FileOutcome> m_outcomes;
    RunDetailsView* m_detailsView = nullptr;
};
