#pragma once

#include "core/stamping/RunAndWait.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Stamps the entries 1 to `count` of a list with up to `jobs` tool workers at once (ToolWorker:
// long-lived processes of the tool's batch mode, each stamping one file after another).
// Entries are handed out in list order, and each worker is handed the next entry while it still
// works on one (`queuedPerWorker`), so it goes on to that file the moment it ends the last
// instead of waiting while the caller judges it. Each entry is handed back the moment its
// result comes. A worker that dies or hangs on a file fails that file, and the entries queued
// behind it go to its replacement. The wait is a nested event loop, as in runToolAndWait, so
// the window stays usable while the files are stamped.
struct ToolPoolCalls {
    // The tool's arguments for entry i, or nothing when the entry needs no tool call (the
    // caller has already judged it). Asked as the entry is handed to a worker, which may be
    // while that worker still stamps the entries before it.
    std::function<std::optional<QStringList>(int index)> prepare;
    // A worker has reached entry i: the tool works on it now.
    std::function<void(int index)> begins;
    // Entry i's call ended (or could not be started, or was stopped because the run ends:
    // result.abandoned, with result.started false for an entry the worker never reached).
    std::function<void(int index, const RunAndWaitResult& result)> finished;
    // Asked before each entry is handed out: false once the run is asked to stop. The entries
    // handed out already (the ones under way and those queued behind them) finish.
    std::function<bool()> mayStartMore;
    // With one worker: called every poll interval while entry i is under way, with the number
    // of polls since it was reached (the waiting display of a long file).
    std::function<void(int index, int polls)> poll;
    // Entries a worker is handed beyond the one it works on: 0 where an entry's arguments
    // depend on the result of the entry before it.
    int queuedPerWorker = 1;
};

class ToolPool {
public:
    // Returns when every call handed out has ended and no further entry is to be handed out,
    // or at once when `control` is ended (the window closes; the workers are stopped, the
    // results they wrote before are handed back as they are, the calls under way as abandoned).
    static void run(const QString& program, int count, int jobs, const ToolPoolCalls& calls,
                    ToolProcessControl* control, const RunAndWaitOptions& options = {});
};
