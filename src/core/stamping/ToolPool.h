#pragma once

#include "core/stamping/RunAndWait.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Runs the tool for the entries 1 to `count` of a list with up to `jobs` processes at once.
// Entries are started in list order; each one is handed back the moment its process ends, so
// the caller judges it and the pool starts the next. The wait is a nested event loop, as in
// runToolAndWait, so the window stays usable while the processes run.
struct ToolPoolCalls {
    // The tool's arguments for entry i, or nothing when the entry needs no tool call (the
    // caller has already judged it).
    std::function<std::optional<QStringList>(int index)> prepare;
    // Entry i's process ended (or could not be started, or was stopped because the run ends:
    // result.abandoned).
    std::function<void(int index, const RunAndWaitResult& result)> finished;
    // Asked before each start: false once the run is asked to stop. The processes under way
    // finish.
    std::function<bool()> mayStartMore;
};

class ToolPool {
public:
    // Returns when every started process has ended and no further entry is to be started, or
    // at once when `control` is ended (the window closes; running processes are stopped and
    // handed back as abandoned).
    static void run(const QString& program, int count, int jobs, const ToolPoolCalls& calls,
                    ToolProcessControl* control);
};
