#pragma once

#include "core/stamping/RunAndWait.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Stamps the entries 1 to `count` of a list with up to `jobs` tool workers at once (ToolWorker:
// long-lived processes of the tool's batch mode, each stamping one file after another).
// Entries are handed out in list order; each one is handed back the moment its result comes,
// so the caller judges it and the pool hands out the next. A worker that dies or hangs on a
// file fails that file and is replaced for the next. The wait is a nested event loop, as in
// runToolAndWait, so the window stays usable while the files are stamped.
struct ToolPoolCalls {
    // The tool's arguments for entry i, or nothing when the entry needs no tool call (the
    // caller has already judged it).
    std::function<std::optional<QStringList>(int index)> prepare;
    // Entry i's call ended (or could not be started, or was stopped because the run ends:
    // result.abandoned).
    std::function<void(int index, const RunAndWaitResult& result)> finished;
    // Asked before each start: false once the run is asked to stop. The calls under way
    // finish.
    std::function<bool()> mayStartMore;
    // With one worker: called every poll interval while entry i is under way, with the number
    // of polls since it was handed out (the waiting display of a long file).
    std::function<void(int index, int polls)> poll;
};

class ToolPool {
public:
    // Returns when every call handed out has ended and no further entry is to be handed out,
    // or at once when `control` is ended (the window closes; the workers are stopped and the
    // calls under way handed back as abandoned).
    static void run(const QString& program, int count, int jobs, const ToolPoolCalls& calls,
                    ToolProcessControl* control, const RunAndWaitOptions& options = {});
};
