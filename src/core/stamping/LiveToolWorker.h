#pragma once

#include "core/stamping/RunAndWait.h"
#include "core/stamping/ToolProtocol.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

// One tool call at a time for something that asks often and wants only the latest answer (the
// preview). Where the tool has a batch mode (`cpdf -batch`: one JSON job a line on its input,
// one JSON result a line on its output), one long-lived tool process serves every call, so a
// call costs no process start; otherwise each call is a process of its own. The answer has
// the form of a finished one-file call, so the tool's messages are read the same way.
//
// A new call, or cancel(), ends the call under way: its process gets the request to end (the
// tool then removes its half-written output) and its answer never comes. The next call starts
// a new process.
class LiveToolWorker : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Automatic, // batch mode where the tool's help names -batch, else one process a call
        Batch,
        ProcessPerCall,
    };

    explicit LiveToolWorker(QObject* parent = nullptr);
    ~LiveToolWorker() override; // ends the process, waiting for it briefly

    // The tool to run. A process of another tool is ended.
    void setProgram(const QString& program, Mode mode = Mode::Automatic);
    QString program() const { return m_program; }
    // The mode calls use, once the first call chose it (Automatic before).
    Mode mode() const { return m_mode; }

    // Starts a call with the one-file command line's arguments (without the program name),
    // ending the call under way first.
    void call(const QStringList& arguments);
    // Ends the call under way, if any; no answer comes for it.
    void cancel();
    // Ends the long-lived process as well (a hidden preview keeps none).
    void stop();
    bool busy() const { return m_busy; }

signals:
    // The call ended: its exit, messages and output lines, as a one-file run gives them. A
    // worker that dies during the call gives a result with `crashed` set.
    void finished(const RunAndWaitResult& result);

private:
    void chooseMode();
    QProcess* newProcess(ToolInput input = ToolInput::None);
    void endProcess();
    void startBatchWorker();
    void readBatchOutput(QProcess& process);
    void processEnded();
    void finishCall(const RunAndWaitResult& result);

    QString m_program;
    Mode m_mode = Mode::Automatic;
    QProcess* m_process = nullptr;
    QList<QProcess*> m_ending; // asked to end, not yet gone
    bool m_busy = false;
    quint64 m_callNumber = 0;
    BatchAnswerLines m_pendingOutput;
};
