#pragma once

#include "core/stamping/RunAndWait.h"
#include "core/stamping/ToolProtocol.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QProcess;

// One long-lived process of the PDF tool in its batch mode (`cpdf -batch`), stamping one file
// after another: a file costs no process start, and the fonts the tool found and loaded for one
// file serve the next. Calls may be handed to it while it works on another: they wait in the
// process's input, so it starts the next file the moment it ends one instead of waiting for the
// owner to judge the last. It works on them in the order given; each call's result comes back
// through the callback, from the event loop, as a RunAndWaitResult like that of a one-file
// process.
//
// A worker that dies in the middle of a file (a crash, a kill) gives that file a crashed result;
// one that gives no result within the answer bound (counted from the moment it reaches the file)
// is stopped and the file gets a result naming that. Either way the calls waiting behind that
// file go to a fresh process, so one bad file never takes the files after it down with it, and
// no file is stamped twice or lost.
class ToolWorker {
public:
    using Done = std::function<void(int index, const RunAndWaitResult& result)>;

    ToolWorker(QString program, int answerTimeoutMs, Done done);
    ~ToolWorker(); // stops a process still running
    ToolWorker(const ToolWorker&) = delete;
    ToolWorker& operator=(const ToolWorker&) = delete;

    // Hands the call for entry `index` to the worker, behind the calls it has already, starting
    // its process first when none runs. False when the process cannot be started: `startError`
    // then says why, and no result will come for the call.
    bool submit(int index, const QStringList& arguments, QString& startError);

    // The entry the process works on (the oldest handed out without a result), if any.
    std::optional<int> current() const;
    // The calls handed out whose results have not come yet, the one under way included.
    int handedOut() const { return static_cast<int>(m_calls.size()); }
    // The process while one runs, for the owner's control of running tools.
    QProcess* process() const { return m_process.get(); }

    // Ends the process at once (the request to end, then a kill after a grace period; the tool
    // removes what it half wrote) and hands back every call handed out, in order: a call whose
    // result the process wrote before it ended with that result; the call it was working on as
    // abandoned and started; the calls waiting behind it as abandoned and never started.
    QList<std::pair<int, RunAndWaitResult>> stop();
    // Lets the process end at the end of its input, as it does once its last call is done;
    // stops it if it does not end soon.
    void finish();

private:
    struct Call {
        int index = 0;
        QByteArray line;
        bool sent = false; // written to the process that runs now
    };

    bool startProcess(QString& startError);
    bool send(Call& call);
    void serve();
    void readOutput();
    bool deliverAnswers();
    void replaceProcess(const RunAndWaitResult& lostCall);
    void resendWaitingCalls();
    void timeAnswer();
    RunAndWaitResult timeoutResult() const;
    void retireProcess();

    QString m_program;
    int m_answerTimeoutMs;
    Done m_done;
    std::unique_ptr<QProcess> m_process;
    BatchAnswerLines m_answers; // the running process's output not yet handed over
    std::deque<Call> m_calls;
    QTimer m_answerTimer;
    // serve() runs one at a time: the owner's callback may let the event loop run, and a
    // second result or the process's end must wait until the first is handed over.
    bool m_serving = false;
    bool m_serveAgain = false;
    bool m_timedOut = false;
};
