/*
 * Turns the platform's request counter into Qt signals: the constructor installs the handlers and
 * polls every 50 ms, and each poll that finds a changed count emits requested once, with the
 * latest count.
 */
#include "app/StopRequests.h"

StopRequests::StopRequests(QObject* parent) : QObject(parent) {
    stopsignals::listen();
    m_poll.setInterval(50);
    connect(&m_poll, &QTimer::timeout, this, &StopRequests::look);
    m_poll.start();
}

StopRequests::~StopRequests() {
    stopsignals::letConsoleClose();
}

int StopRequests::count() const {
    return stopsignals::count();
}

int StopRequests::exitCode() const {
    return stopsignals::exitCode();
}

void StopRequests::look() {
    const int seen = count();
    if (seen == m_seen)
        return;
    m_seen = seen;
    emit requested(seen);
}
