#pragma once

#include <QObject>
#include <QTimer>

// Requests from outside to stop the program: Ctrl+C and SIGTERM on Unix; Ctrl+C, Ctrl+Break,
// closing the console window, logging off and shutting down on Windows. A handler only
// counts them; the event loop passes each new count on as `requested`, so that what a
// request sets off runs outside the handler.
//
// Only one listens at a time. Its handlers stay installed after it ends: a request that comes
// while the program writes its summary is one more request to stop what has stopped, not a
// reason to end without the summary and the exit code.
class StopRequests : public QObject {
    Q_OBJECT
public:
    // Starts listening; requests that came before are forgotten.
    explicit StopRequests(QObject* parent = nullptr);
    // Lets a console that is closing end the program (it waits for this on Windows).
    ~StopRequests() override;

    // The requests so far.
    int count() const;
    // The exit code the last request asks for: 130 after Ctrl+C (or Ctrl+Break), 143 after
    // SIGTERM or the console closing; 0 when none came.
    int exitCode() const;

signals:
    // One more request came: `count` is 1 for the first, 2 for the second, ...
    void requested(int count);

private:
    void look();

    QTimer m_poll;
    int m_seen = 0;
};

// A reader of the program's output that goes away (a batch piped into `head`) must not end the
// program: writing to it fails instead.
void ignoreBrokenPipes();

// The platform's part, in StopRequests_unix.cpp and StopRequests_windows.cpp.
namespace stopsignals {
void listen();                             // installs the handlers and forgets earlier requests
int count();                               // requests since listen()
int exitCode();                            // of the last request; 0: none
void letConsoleClose();                    // the program is done with the requests
inline constexpr int kInterruptExit = 130; // 128 + SIGINT
inline constexpr int kTerminateExit = 143; // 128 + SIGTERM
} // namespace stopsignals
