#include "core/stamping/ToolWorker.h"

#include "core/stamping/ToolProtocol.h"

#include <QProcess>

namespace {

// The longest result line read: far beyond the warnings of any real file.
constexpr qsizetype kLongestAnswer = 64 * 1024 * 1024;
// How long a worker whose input has ended may take to finish its call and exit.
constexpr int kFinishGraceMs = 2000;

RunAndWaitResult workerFault(const QString& reason) {
    RunAndWaitResult result;
    result.started = true;
    result.crashed = true;
    result.workerFault = reason;
    return result;
}

} // namespace

ToolWorker::ToolWorker(QString program, int answerTimeoutMs, Done done)
    : m_program(std::move(program)), m_answerTimeoutMs(answerTimeoutMs), m_done(std::move(done)) {
    m_answerTimer.setSingleShot(true);
    QObject::connect(&m_answerTimer, &QTimer::timeout, [this] {
        m_timedOut = true;
        serve();
    });
}

ToolWorker::~ToolWorker() {
    stop();
}

std::optional<int> ToolWorker::current() const {
    if (m_calls.empty())
        return std::nullopt;
    return m_calls.front().index;
}

bool ToolWorker::startProcess(QString& startError) {
    m_answers.clear();
    auto process = std::make_unique<QProcess>();
    process->setProgram(m_program);
    process->setArguments({QStringLiteral("-batch")});
    // Everything the tool says about a call comes back inside its result line; anything else
    // on its error channel (a library's own note) is not about a file.
    process->setStandardErrorFile(QProcess::nullDevice());
    prepareToolProcess(*process, ToolInput::Pipe);
    process->start();
    if (!process->waitForStarted(-1)) {
        startError = process->errorString();
        return false;
    }
    QProcess* raw = process.get();
    QObject::connect(raw, &QProcess::readyReadStandardOutput, [this] { serve(); });
    QObject::connect(raw, &QProcess::finished, [this] { serve(); });
    m_process = std::move(process);
    return true;
}

// Writes the call's line to the running process; false when none runs (it has just ended: the
// call goes to its replacement once that end is served).
bool ToolWorker::send(Call& call) {
    if (!m_process || m_process->state() != QProcess::Running)
        return false;
    m_process->write(call.line);
    call.sent = true;
    return true;
}

bool ToolWorker::submit(int index, const QStringList& arguments, QString& startError) {
    if (!m_process && !startProcess(startError))
        return false;
    Call call{index, batchJobLine(QString::number(index), arguments)};
    const bool first = m_calls.empty();
    const bool sent = send(call);
    m_calls.push_back(std::move(call));
    if (first)
        timeAnswer();
    if (!sent) {
        // The process ended and that end is not served yet: it is, on the event loop's next
        // turn, and the call goes to the process that replaces it.
        QTimer::singleShot(0, &m_answerTimer, [this] { serve(); });
    }
    return true;
}

// Everything that came from the process since the last time: results handed over in order,
// then a hang or the process's end dealt with. The owner's callback may let the event loop run
// and so call this again; that call only asks for one more round here.
void ToolWorker::serve() {
    if (m_serving) {
        m_serveAgain = true;
        return;
    }
    m_serving = true;
    do {
        m_serveAgain = false;
        readOutput();
        if (!deliverAnswers())
            continue; // the process was replaced; its successor's output comes with its own signal
        if (m_timedOut) {
            m_timedOut = false;
            if (!m_calls.empty() && m_calls.front().sent) {
                replaceProcess(timeoutResult());
                continue;
            }
        }
        if (m_process && m_process->state() == QProcess::NotRunning) {
            // With a call under way it died in the middle of that file: ending without a result
            // is a crash whatever the exit code says.
            RunAndWaitResult crashed;
            crashed.started = true;
            crashed.crashed = true;
            crashed.exitCode =
                m_process->exitStatus() == QProcess::CrashExit ? 0 : m_process->exitCode();
            replaceProcess(crashed);
        }
    } while (m_serveAgain);
    m_serving = false;
}

void ToolWorker::readOutput() {
    if (m_process)
        m_answers.append(m_process->readAllStandardOutput());
}

// Hands over every complete result line, in the order of the calls. False when the process no
// longer speaks the protocol and was replaced: it cannot be trusted with more files.
bool ToolWorker::deliverAnswers() {
    while (const std::optional<QByteArray> line = m_answers.next()) {
        if (m_calls.empty() || !m_calls.front().sent)
            continue; // nothing asked: not an answer to anything
        const std::optional<BatchAnswer> answer = readBatchAnswer(*line);
        const int index = m_calls.front().index;
        if (!answer || answer->id != QString::number(index)) {
            replaceProcess(
                workerFault(QStringLiteral("the PDF tool gave an answer that cannot be read")));
            return false;
        }
        m_calls.pop_front();
        timeAnswer();
        m_done(index, answer->result);
    }
    if (m_answers.incompleteSize() > kLongestAnswer) {
        replaceProcess(workerFault(QStringLiteral("the PDF tool's answer is too long")));
        return false;
    }
    return true;
}

// Ends a process that cannot be trusted with more files (it died, hung or spoke out of turn;
// the tool removes what it half wrote): the call it worked on ends with `lostCall`, and the
// calls waiting behind it, which it never began, go to a fresh process first.
void ToolWorker::replaceProcess(const RunAndWaitResult& lostCall) {
    m_answerTimer.stop();
    m_timedOut = false;
    if (m_process) {
        QObject::disconnect(m_process.get(), nullptr, nullptr, nullptr);
        if (m_process->state() != QProcess::NotRunning)
            stopProgram(*m_process);
        retireProcess();
    }
    m_answers.clear();
    std::optional<int> lost;
    if (!m_calls.empty() && m_calls.front().sent) {
        lost = m_calls.front().index;
        m_calls.pop_front();
    }
    resendWaitingCalls();
    if (lost)
        m_done(*lost, lostCall);
}

void ToolWorker::resendWaitingCalls() {
    if (m_calls.empty())
        return;
    for (Call& call : m_calls)
        call.sent = false;
    QString startError;
    if (startProcess(startError)) {
        for (Call& call : m_calls)
            send(call);
        timeAnswer();
        return;
    }
    // No process for them: each ends as a call that could not be started. Calls handed out
    // from the callback meanwhile are not among them.
    std::deque<Call> unsent;
    unsent.swap(m_calls);
    for (const Call& call : unsent) {
        RunAndWaitResult result;
        result.exitCode = kStartFailureBase + kStartErrorOther;
        result.startError = startError;
        m_done(call.index, result);
    }
}

// The answer bound counts from the moment the process reaches a call, not from when the call
// was handed out behind others.
void ToolWorker::timeAnswer() {
    m_timedOut = false;
    if (!m_calls.empty() && m_calls.front().sent)
        m_answerTimer.start(m_answerTimeoutMs);
    else
        m_answerTimer.stop();
}

RunAndWaitResult ToolWorker::timeoutResult() const {
    const int minutes = m_answerTimeoutMs / 60000;
    return workerFault(
        minutes >= 1
            ? QStringLiteral("the PDF tool gave no result within %1 minutes and was stopped")
                  .arg(minutes)
            : QStringLiteral("the PDF tool gave no result in time and was stopped"));
}

void ToolWorker::retireProcess() {
    if (!m_process)
        return;
    QObject::disconnect(m_process.get(), nullptr, nullptr, nullptr);
    // Its own signal may be under way: it is deleted once the event loop is back.
    m_process.release()->deleteLater();
}

QList<std::pair<int, RunAndWaitResult>> ToolWorker::stop() {
    m_answerTimer.stop();
    m_timedOut = false;
    bool crashed = false;
    int exitCode = 0;
    if (m_process) {
        QProcess* process = m_process.get();
        QObject::disconnect(process, nullptr, nullptr, nullptr);
        if (process->state() != QProcess::NotRunning)
            stopProgram(*process);
        m_answers.append(process->readAllStandardOutput());
        crashed = process->exitStatus() == QProcess::CrashExit;
        exitCode = process->exitCode();
        retireProcess();
    }
    QList<std::pair<int, RunAndWaitResult>> handedBack;
    // A result the process wrote before it ended stands: that file is done.
    while (!m_calls.empty() && m_calls.front().sent) {
        const std::optional<QByteArray> line = m_answers.next();
        const std::optional<BatchAnswer> answer =
            line ? readBatchAnswer(*line) : std::optional<BatchAnswer>();
        if (!answer || answer->id != QString::number(m_calls.front().index))
            break;
        handedBack.append({m_calls.front().index, answer->result});
        m_calls.pop_front();
    }
    m_answers.clear();
    bool underWay = true;
    for (const Call& call : m_calls) {
        RunAndWaitResult result;
        result.abandoned = true;
        if (call.sent && underWay) {
            result.started = true;
            result.crashed = crashed;
            result.exitCode = exitCode;
        } else {
            // The process works on its calls one after the other: it never began this one.
            result.exitCode = kStartFailureBase + kStartErrorOther;
            result.startError = QStringLiteral("the run was stopped before this file");
        }
        underWay = false;
        handedBack.append({call.index, result});
    }
    m_calls.clear();
    return handedBack;
}

void ToolWorker::finish() {
    m_answerTimer.stop();
    if (!m_process)
        return;
    QObject::disconnect(m_process.get(), nullptr, nullptr, nullptr);
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(kFinishGraceMs))
        stopProgram(*m_process);
    retireProcess();
    m_calls.clear();
}
