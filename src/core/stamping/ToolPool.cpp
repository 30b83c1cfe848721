#include "core/stamping/ToolPool.h"

#include "core/stamping/ToolWorker.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

void ToolPool::run(const QString& program, int count, int jobs, const ToolPoolCalls& calls,
                   ToolProcessControl* control, const RunAndWaitOptions& options) {
    jobs = std::max(jobs, 1);
    const int callsPerWorker = 1 + std::max(calls.queuedPerWorker, 0);
    QEventLoop loop;
    std::vector<std::unique_ptr<ToolWorker>> workers;
    std::vector<bool> reached(static_cast<std::size_t>(std::max(count, 0)) + 1, false);
    int next = 1;
    int underWay = 0; // handed out and not ended: the calls worked on and those queued
    bool looping = false;
    QTimer poll;
    int polls = 0;

    const auto isEnded = [control] { return control && control->ended(); };
    const auto register_ = [&] {
        if (!control)
            return;
        control->m_processes.clear();
        for (const auto& worker : workers) {
            if (worker->process())
                control->m_processes.append(worker->process());
        }
    };

    // Tells the caller of each entry a worker has reached since the last time: the one handed
    // to an idle worker, or the one queued behind a call that has just ended.
    const auto announceReached = [&] {
        for (const auto& worker : workers) {
            const std::optional<int> index = worker->current();
            if (!index || reached[static_cast<std::size_t>(*index)])
                continue;
            reached[static_cast<std::size_t>(*index)] = true;
            polls = 0;
            if (calls.begins)
                calls.begins(*index);
        }
    };

    std::function<void()> startMore;
    const auto done = [&](int index, const RunAndWaitResult& result) {
        --underWay;
        polls = 0;
        calls.finished(index, result);
        register_();
        announceReached();
        startMore();
    };

    // The worker for the next entry: an idle one (made when fewer than `jobs` exist), else the
    // one with the fewest calls (the loop above hands out no more than there is room for).
    const auto workerFor = [&]() -> ToolWorker* {
        for (const auto& worker : workers) {
            if (worker->handedOut() == 0)
                return worker.get();
        }
        if (static_cast<int>(workers.size()) < jobs) {
            workers.push_back(
                std::make_unique<ToolWorker>(program, options.workerAnswerTimeoutMs, done));
            return workers.back().get();
        }
        ToolWorker* least = nullptr;
        for (const auto& worker : workers) {
            if (!least || worker->handedOut() < least->handedOut())
                least = worker.get();
        }
        return least;
    };

    startMore = [&] {
        while (underWay < jobs * callsPerWorker && next <= count && !isEnded() &&
               (!calls.mayStartMore || calls.mayStartMore())) {
            const int index = next++;
            const std::optional<QStringList> arguments = calls.prepare(index);
            if (!arguments)
                continue;
            if (isEnded()) {
                // Ended while the entry was prepared (the window closed from an event the
                // preparation let through): the entry is never handed out.
                RunAndWaitResult result;
                result.abandoned = true;
                result.exitCode = kStartFailureBase + kStartErrorOther;
                result.startError = QStringLiteral("the program is closing");
                calls.finished(index, result);
                break;
            }
            // Chosen after the preparation, which may let results in that free a worker.
            ToolWorker* worker = workerFor();
            QString startError;
            if (!worker->submit(index, *arguments, startError)) {
                RunAndWaitResult result;
                result.exitCode = kStartFailureBase + kStartErrorOther;
                result.startError = startError;
                calls.finished(index, result);
                continue;
            }
            ++underWay;
            register_();
            announceReached();
        }
        if (underWay == 0 && looping)
            loop.quit();
    };

    if (calls.poll && jobs == 1) {
        poll.setInterval(std::max(options.pollIntervalMs, 0));
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            for (const auto& worker : workers) {
                if (const std::optional<int> index = worker->current())
                    calls.poll(*index, ++polls);
            }
        });
        poll.start();
    }

    if (control)
        control->m_loop = &loop;
    startMore();
    if (underWay > 0) {
        looping = true;
        loop.exec();
        looping = false;
    }
    poll.stop();
    if (control) {
        control->m_loop = nullptr;
        control->m_processes.clear();
    }

    // The loop was left while calls were under way: the application is quitting (which ends
    // every event loop) or the owner ended the run. Nothing may outlive the window.
    if (underWay > 0 && control)
        control->m_ended = true;
    for (const auto& worker : workers) {
        if (worker->handedOut() == 0) {
            worker->finish();
            continue;
        }
        for (const auto& [index, result] : worker->stop())
            calls.finished(index, result);
    }
}
