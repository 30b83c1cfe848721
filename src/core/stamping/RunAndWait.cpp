#include "core/stamping/RunAndWait.h"

#include "core/ui/ProgressDisplay.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cmath>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif
#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX // keep std::min and std::max usable
#endif
#include <windows.h>
#endif

namespace {

constexpr int kTerminateGraceMs = 2000;

int startErrorNumber(const QString& program) {
    const QFileInfo info(program);
    if (!info.exists())
        return kStartErrorNotFound;
    if (!info.isExecutable() || info.isDir())
        return kStartErrorDenied;
    return kStartErrorOther;
}

#ifdef Q_OS_WIN
WORD showCommand(int style) {
    switch (style) {
    case 0:
        return SW_HIDE;
    case 1:
        return SW_SHOWNORMAL;
    case 2:
        return SW_SHOWMINIMIZED;
    case 3:
        return SW_SHOWMAXIMIZED;
    case 4:
        return SW_SHOWNOACTIVATE;
    case 5:
        return SW_SHOW;
    default:
        return SW_SHOWMINNOACTIVE;
    }
}
#endif

} // namespace

// The tool removes its half-written output when asked to terminate, so it gets that chance
// first; a forced kill would leave the temporary file in the output folder. Windows has no
// such request for console programs.
void stopProgram(QProcess& process) {
#ifndef Q_OS_WIN
    process.terminate();
    if (process.waitForFinished(kTerminateGraceMs))
        return;
#endif
    process.kill();
    process.waitForFinished(-1);
}

void prepareToolProcess(QProcess& process, ToolInput input) {
    if (input == ToolInput::None)
        process.setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([parent] {
        ::setpgid(0, 0);
#ifdef Q_OS_LINUX
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The program may have died before the request was made.
        if (::getppid() != parent)
            ::_exit(127);
#else
        Q_UNUSED(parent);
#endif
    });
#elif defined(Q_OS_WIN)
    // A group of its own, so that Ctrl+C in the console reaches the program alone, which lets
    // the files under way finish.
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NEW_PROCESS_GROUP; });
#endif
}

void collectProgramResult(QProcess& process, RunAndWaitResult& result) {
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.standardError = QString::fromLocal8Bit(process.readAllStandardError());
    result.standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
    const qsizetype end = result.standardError.indexOf(QLatin1Char('\n'));
    result.firstStderrLine = result.standardError.left(end < 0 ? result.standardError.size() : end);
    if (result.firstStderrLine.endsWith(QLatin1Char('\r')))
        result.firstStderrLine.chop(1);
}

void ToolProcessControl::endRunningTool() {
    m_ended = true;
    // The wait below leaves its loop and stops the program itself.
    if (m_loop) {
        m_loop->quit();
        return;
    }
    for (QProcess* process : std::as_const(m_processes)) {
        if (process->state() != QProcess::NotRunning)
            stopProgram(*process);
    }
}

int normaliseWindowStyle(std::optional<int> style) {
    if (!style || *style < 0 || *style > 6)
        return 6;
    return *style;
}

int roundHalfEven(double value) {
    // nearbyint rounds in the current mode, which is round-to-nearest-even unless changed.
    return static_cast<int>(std::nearbyint(value));
}

double waitingBarValue(int k, int progressValue, int fileCount) {
    const int files = std::max(fileCount, 1);
    const int step = roundHalfEven(100.0 / files / 10.0);
    const int cap = roundHalfEven(100.0 / files + progressValue - step);
    const double v =
        static_cast<double>((k - kWaitingTextPoll) / kBarStepPolls) * step + progressValue;
    return std::min(v >= cap ? static_cast<double>(cap) : v, 100.0);
}

QString waitingText(const QString& progressText, int k) {
    QString text = progressText;
    if (!text.isEmpty())
        text += QStringLiteral(", ");
    return text +
           QCoreApplication::translate("RunAndWait", "Please wait.. %1").arg(k - kWaitingTextPoll);
}

RunAndWaitResult runToolAndWait(const QString& program, const QStringList& arguments,
                                std::optional<int> windowStyle, ProgressDisplay* progressBar,
                                const QString& progressText, int progressValue, int fileCount,
                                ToolProcessControl* control, const RunAndWaitOptions& options) {
    RunAndWaitResult result;
    const int style = normaliseWindowStyle(windowStyle);
    if (control && control->ended()) {
        result.abandoned = true;
        result.exitCode = kStartFailureBase + kStartErrorOther;
        result.startError = QStringLiteral("the program is closing");
        return result;
    }

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    prepareToolProcess(process);
#ifdef Q_OS_WIN
    process.setCreateProcessArgumentsModifier([style](QProcess::CreateProcessArguments* args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = showCommand(style);
        args->flags |= CREATE_NEW_PROCESS_GROUP; // as prepareToolProcess gives it
        if (style == 0)
            args->flags |= CREATE_NO_WINDOW;
    });
#else
    Q_UNUSED(style);
#endif

    process.start();
    if (!process.waitForStarted(-1)) {
        result.exitCode = kStartFailureBase + startErrorNumber(program);
        result.startError = process.errorString();
        return result;
    }
    result.started = true;

    // The wait is a nested event loop: the window goes on repainting and reacting while the
    // program runs, and the loop ends as soon as the program does. A timer counts the polls
    // that drive the waiting text and the bar.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(std::max(options.pollIntervalMs, 0));
    int k = 0;
    // The waiting display ends with the program, even while a dialog's own event loop keeps
    // this wait from returning.
    bool displayEnded = false;
    const auto endWaitingDisplay = [&] {
        poll.stop();
        if (displayEnded || !progressBar)
            return;
        displayEnded = true;
        progressBar->setProgressText(progressText.isEmpty()
                                         ? QCoreApplication::translate("StampJob", "Progress Bar")
                                         : progressText);
    };
    QObject::connect(&process, &QProcess::finished, &loop, [&] {
        endWaitingDisplay();
        loop.quit();
    });
    QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
        ++k;
        if (!progressBar || k < kWaitingTextPoll)
            return;
        progressBar->setProgressText(waitingText(progressText, k));
        // The program may have ended while the text was shown (a dialog opened from it).
        if (!displayEnded && (k - kWaitingTextPoll) % kBarStepPolls == 0)
            progressBar->setProgressValue(waitingBarValue(k, progressValue, fileCount));
    });
    if (control) {
        control->m_processes = {&process};
        control->m_loop = &loop;
    }
    poll.start();
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    poll.stop();
    QObject::disconnect(&process, &QProcess::finished, &loop, nullptr);
    if (control) {
        control->m_processes.clear();
        control->m_loop = nullptr;
    }

    if (process.state() != QProcess::NotRunning) {
        // The loop was left while the program still ran: the application is quitting (which
        // ends every event loop) or the owner ended the run. Nothing may outlive the window.
        stopProgram(process);
        result.abandoned = true;
        if (control)
            control->m_ended = true;
    }
    if (control && control->ended())
        result.abandoned = true;

    collectProgramResult(process, result);

    endWaitingDisplay();
    return result;
}
