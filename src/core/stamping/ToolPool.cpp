#include "core/stamping/ToolPool.h"

#include <QEventLoop>
#include <QProcess>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Running {
    int index = 0;
    std::unique_ptr<QProcess> process;
};

} // namespace

void ToolPool::run(const QString& program, int count, int jobs, const ToolPoolCalls& calls,
                   ToolProcessControl* control) {
    jobs = std::max(jobs, 1);
    QEventLoop loop;
    std::vector<Running> running;
    // Processes whose end is being handled cannot be deleted inside their own signal; they go
    // here and are deleted at the next end.
    std::vector<std::unique_ptr<QProcess>> ended;
    int next = 1;
    bool looping = false;

    const auto isEnded = [control] { return control && control->ended(); };
    const auto register_ = [&] {
        if (!control)
            return;
        control->m_processes.clear();
        for (const Running& r : running)
            control->m_processes.append(r.process.get());
    };

    std::function<void()> startMore;
    const auto onFinished = [&](QProcess* process) {
        ended.clear();
        const auto it = std::find_if(running.begin(), running.end(), [process](const Running& r) {
            return r.process.get() == process;
        });
        if (it == running.end())
            return;
        const int index = it->index;
        ended.push_back(std::move(it->process));
        running.erase(it);
        register_();
        RunAndWaitResult result;
        result.started = true;
        collectProgramResult(*process, result);
        calls.finished(index, result);
        startMore();
    };

    startMore = [&] {
        while (static_cast<int>(running.size()) < jobs && next <= count && !isEnded() &&
               (!calls.mayStartMore || calls.mayStartMore())) {
            const int index = next++;
            const std::optional<QStringList> arguments = calls.prepare(index);
            if (!arguments)
                continue;
            auto process = std::make_unique<QProcess>();
            process->setProgram(program);
            process->setArguments(*arguments);
            prepareToolProcess(*process);
            process->start();
            if (!process->waitForStarted(-1)) {
                RunAndWaitResult result;
                result.exitCode = kStartFailureBase + kStartErrorOther;
                result.startError = process->errorString();
                calls.finished(index, result);
                continue;
            }
            QProcess* raw = process.get();
            QObject::connect(raw, &QProcess::finished, &loop,
                             [&onFinished, raw] { onFinished(raw); });
            running.push_back({index, std::move(process)});
            register_();
        }
        if (running.empty() && looping)
            loop.quit();
    };

    if (control)
        control->m_loop = &loop;
    startMore();
    if (!running.empty()) {
        looping = true;
        loop.exec();
        looping = false;
    }
    if (control) {
        control->m_loop = nullptr;
        control->m_processes.clear();
    }

    // The loop was left while processes still ran: the application is quitting (which ends
    // every event loop) or the owner ended the run. Nothing may outlive the window.
    if (!running.empty() && control)
        control->m_ended = true;
    for (Running& r : running) {
        QObject::disconnect(r.process.get(), nullptr, &loop, nullptr);
        stopProgram(*r.process);
        RunAndWaitResult result;
        result.started = true;
        collectProgramResult(*r.process, result);
        result.abandoned = true;
        calls.finished(r.index, result);
    }
}
