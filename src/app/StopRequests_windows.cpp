#include "app/StopRequests.h"

#include <atomic>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// The console's events arrive on a thread of their own.
std::atomic<int> requests{0};
std::atomic<int> lastExitCode{0};
std::atomic<bool> done{false};
std::atomic<bool> installed{false};

// The system ends the program when the handler of a closing console returns, and at the
// latest after about five seconds: the handler waits (a little less) for the program to
// finish the files under way and write its summary.
constexpr DWORD kCloseWaitMs = 4500;
constexpr DWORD kCloseLookMs = 50;

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        lastExitCode = stopsignals::kInterruptExit;
        ++requests;
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        lastExitCode = stopsignals::kTerminateExit;
        ++requests;
        for (DWORD waited = 0; !done && waited < kCloseWaitMs; waited += kCloseLookMs)
            Sleep(kCloseLookMs);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void ignoreBrokenPipes() {
    // Writing to a pipe whose reader went away fails with an error here; nothing ends the
    // program.
}

namespace stopsignals {

void listen() {
    requests = 0;
    lastExitCode = 0;
    done = false;
    if (!installed.exchange(true))
        SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

int count() {
    return requests;
}

int exitCode() {
    return lastExitCode;
}

void letConsoleClose() {
    done = true;
}

} // namespace stopsignals
