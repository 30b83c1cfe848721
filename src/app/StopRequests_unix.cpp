#include "app/StopRequests.h"

#include <csignal>

namespace {

// Written by the handler, read by the event loop.
volatile std::sig_atomic_t requests = 0;
volatile std::sig_atomic_t lastSignal = 0;

extern "C" void onStopSignal(int signalNumber) {
    requests = requests + 1;
    lastSignal = signalNumber;
}

} // namespace

void ignoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

namespace stopsignals {

void listen() {
    requests = 0;
    lastSignal = 0;
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
}

int count() {
    return requests;
}

int exitCode() {
    switch (lastSignal) {
    case SIGINT:
        return kInterruptExit;
    case SIGTERM:
        return kTerminateExit;
    default:
        return 0;
    }
}

void letConsoleClose() {
    // A terminal that closes sends SIGHUP, which ends the program as it always did.
}

} // namespace stopsignals
