#pragma once

#include "core/stamping/RunAndWait.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

// One long-lived process of the PDF tool in its batch mode (`cpdf -batch`), stamping one file
// after another: a file costs no process start, and the fonts the tool found and loaded for one
// file serve the next. It works one call at a time; each call's result comes back through the
// callback, from the event loop, as a RunAndWaitResult like that of a one-file process.
//
// A worker that dies in the middle of a file (a crash, a kill) gives that file a crashed result;
// one that gives no result within the answer bound is stopped and the file gets a result naming
// that. Either way the next call starts a fresh process, so one bad file never takes the files
// after it down with it.
class ToolWorker {
public:
    using Done = std::function<void(int index, const RunAndWaitResult& result)>;

    ToolWorker(QString program, int answerTimeoutMs, Done done);
    ~ToolWorker(); // stops a process still running
    ToolWorker(const ToolWorker&) = delete;
    ToolWorker& operator=(const ToolWorker&) = delete;

    // Hands the call for entry `index` to the worker, starting its process first when none
    // runs. False when the process cannot be started: `startError` then says why, and no
    // result will come for the call.
    bool submit(int index, const QStringList& arguments, QString& startError);

    // The entry under way, if any.
    std::optional<int> current() const { return m_current; }
    // The process while one runs, for the owner's control of running tools.
    QProcess* process() const { return m_process.get(); }

    // Ends the process at once (the request to end, then a kill after a grace period; the tool
    // removes what it half wrote) and returns the call under way as abandoned, if there was one.
    std::optional<std::pair<int, RunAndWaitResult>> stop();
    // Lets the process end at the end of its input, as it does once its last call is done;
    // stops it if it does not end soon.
    void finish();

private:
    bool startProcess(QString& startError);
    void readAnswers();
    void processEnded();
    void answerTimedOut();
    void failCurrent(const QString& reason);
    void deliver(const RunAndWaitResult& result);
    void retireProcess();

    QString m_program;
    int m_answerTimeoutMs;
    Done m_done;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_pending; // output not yet ending in a line break
    std::optional<int> m_current;
    QTimer m_answerTimer;
};
