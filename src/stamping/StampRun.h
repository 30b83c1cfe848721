#pragma once

#include "FileSource.h"
#include "ProgressDisplay.h"
#include "RunAndWait.h"
#include "StampSettings.h"
#include "ToolProvisioning.h"

#include "platform/WindowPointer.h"

#include <QList>
#include <QString>

#include <functional>

// What "Start Stamping" does: checks the options, puts the PDF tool into a
// private folder, stamps every listed file in list order with settings read
// afresh for each file, removes the tool again and tells the user how it went.
//
// The run reaches the window only through small interfaces (the file list, the
// settings, the progress bar, the pointer, the dialogs of platform::dialogs()
// and a callback that moves the focus into a time box), so it runs the same
// with or without a window. It waits for each tool call in a nested event loop,
// so the window stays usable during a run.
//
// Each step carries a fixed number; an unexpected failure of a step is shown in
// the error report ("Form1.PushButton2_Click", "at line" and the step), and the
// run goes on with the next step. A file whose input, stamp text, arguments or
// tool call fails is counted and named in the closing message; it is never
// stamped with values left over from an earlier file.

// The time box that a failed time check puts the focus into.
enum class TimeBox { Text2, Text3 };

struct StampRunOptions {
    // Where the tool builds are found among the resources (":/tool/101",
    // ":/tool/102").
    QString toolResourcePrefix = QStringLiteral(":/tool/");
    RunAndWaitOptions runAndWait;
};

// A file that could not be stamped: its file name and the reason, as the
// closing message shows them.
struct StampFailure {
    QString fileName;
    QString reason;
};

// The closing message of a run over `fileCount` files: "Done." alone when
// nothing failed, otherwise "Done.", "N of M files could not be stamped:", up
// to ten "name: reason" lines and "and K more" for the rest. Lines are
// separated by "\n".
QString StampSummary(int fileCount, const QList<StampFailure>& failures);

// The reason to show for a tool call that did not produce `outputPath`.
QString ToolFailureReason(const RunAndWaitResult& result, const QString& inputPath);

class StampRun {
public:
    StampRun(const FileSource& files, const StampSettingsProvider& settings,
             ProgressDisplay& progress, platform::WindowPointer& pointer,
             std::function<void(TimeBox)> focusTimeBox, StampRunOptions options = {});
    ~StampRun();
    StampRun(const StampRun&) = delete;
    StampRun& operator=(const StampRun&) = delete;

    // The click on "Start Stamping". Returns after the last file (or at once
    // while a run is already under way, or when a check fails).
    void PushButton2_Click();

    // True while a run is under way.
    bool StampingBusy() const { return m_busy; }

    // The tool file the current run uses; empty outside a run.
    QString ToolCommand() const { return m_toolCommand; }

    // For a window that is closing: ends a running tool at once, removes the
    // run's folder, and makes the run in progress stop without stamping further
    // files or showing its message.
    void endRun();

    // The outcome of the last run that reached its end: the number of files
    // worked on and those that failed.
    int lastFileCount() const { return m_fileCount; }
    const QList<StampFailure>& lastFailures() const { return m_failures; }

private:
    void stampFiles();
    void stampOne(int index, const QString& provisionFailure);
    void fail(const QString& inputPath, int index, const QString& reason);
    template <typename Step> bool guarded(int step, Step&& action);

    const FileSource& m_files;
    const StampSettingsProvider& m_settings;
    ProgressDisplay& m_progress;
    platform::WindowPointer& m_pointer;
    std::function<void(TimeBox)> m_focusTimeBox;
    StampRunOptions m_options;

    bool m_busy = false;
    ProvisionedTool m_tool;
    ToolProcessControl m_control;
    QString m_toolCommand;
    int m_fileCount = 0;
    QList<StampFailure> m_failures;
};
