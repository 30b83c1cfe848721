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
    QEventLoop loop;
    std::vector<std::unique_ptr<ToolWorker>> workers;
    int next = 1;
    int underWay = 0;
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

    std::function<void()> startMore;
    const auto done = [&](int index, const RunAndWaitResult& result) {
        --underWay;
        polls = 0;
        calls.finished(index, result);
        register_();
        startMore();
    };

    // The first idle worker, made when fewer than `jobs` exist.
    const auto idleWorker = [&]() -> ToolWorker* {
        for (const auto& worker : workers) {
            if (!worker->current())
                return worker.get();
        }
        if (static_cast<int>(workers.size()) < jobs) {
            workers.push_back(
                std::make_unique<ToolWorker>(program, options.workerAnswerTimeoutMs, done));
            return workers.back().get();
        }
        return nullptr;
    };

    startMore = [&] {
        while (underWay < jobs && next <= count && !isEnded() &&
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
            ToolWorker* worker = idleWorker();
            QString startError;
            if (!worker || !worker->submit(index, *arguments, startError)) {
                RunAndWaitResult result;
                result.exitCode = kStartFailureBase + kStartErrorOther;
                result.startError = startError;
                calls.finished(index, result);
                continue;
            }
            ++underWay;
            polls = 0;
            register_();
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
        if (!worker->current()) {
            worker->finish();
        } else if (auto abandoned = worker->stop(); abandoned) {
            abandoned->second.abandoned = true;
            calls.finished(abandoned->first, abandoned->second);
        }
    }
}
