#include "core/stamping/ToolWorker.h"

#include "core/stamping/ToolProtocol.h"

#include <QProcess>

namespace {

// The longest result line read: far beyond the warnings of any real file.
constexpr qsizetype kLongestAnswer = 64 * 1024 * 1024;
// How long a worker whose input has ended may take to finish its call and exit.
constexpr int kFinishGraceMs = 2000;

} // namespace

ToolWorker::ToolWorker(QString program, int answerTimeoutMs, Done done)
    : m_program(std::move(program)), m_answerTimeoutMs(answerTimeoutMs), m_done(std::move(done)) {
    m_answerTimer.setSingleShot(true);
    QObject::connect(&m_answerTimer, &QTimer::timeout, [this] { answerTimedOut(); });
}

ToolWorker::~ToolWorker() {
    stop();
}

bool ToolWorker::startProcess(QString& startError) {
    m_pending.clear();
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
    QObject::connect(raw, &QProcess::readyReadStandardOutput, [this] { readAnswers(); });
    QObject::connect(raw, &QProcess::finished, [this] { processEnded(); });
    m_process = std::move(process);
    return true;
}

bool ToolWorker::submit(int index, const QStringList& arguments, QString& startError) {
    if (m_process && m_process->state() != QProcess::Running)
        retireProcess();
    if (!m_process && !startProcess(startError))
        return false;
    m_current = index;
    m_process->write(batchJobLine(QString::number(index), arguments));
    // Hands the line over now rather than at the event loop's next turn: the worker waits.
    m_process->waitForBytesWritten(0);
    m_answerTimer.start(m_answerTimeoutMs);
    return true;
}

void ToolWorker::readAnswers() {
    if (!m_process)
        return;
    m_pending += m_process->readAllStandardOutput();
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        const std::optional<BatchAnswer> answer = readBatchAnswer(line);
        if (!m_current)
            continue; // nothing asked: not an answer to anything
        if (!answer || answer->id != QString::number(*m_current)) {
            // The process no longer speaks the protocol: it cannot be trusted with more files.
            failCurrent(QStringLiteral("the PDF tool gave an answer that cannot be read"));
            return;
        }
        deliver(answer->result);
    }
    if (m_pending.size() > kLongestAnswer)
        failCurrent(QStringLiteral("the PDF tool's answer is too long"));
}

// The process ended. With a call under way it died in the middle of that file.
void ToolWorker::processEnded() {
    readAnswers(); // a result written just before the end still counts
    if (!m_process)
        return;
    const bool crashed = m_process->exitStatus() == QProcess::CrashExit;
    const int exitCode = m_process->exitCode();
    retireProcess();
    if (!m_current)
        return;
    RunAndWaitResult result;
    result.started = true;
    // Ending without a result is a crash whatever the exit code says.
    result.crashed = true;
    result.exitCode = crashed ? 0 : exitCode;
    deliver(result);
}

void ToolWorker::answerTimedOut() {
    if (!m_current)
        return;
    const int minutes = m_answerTimeoutMs / 60000;
    failCurrent(
        minutes >= 1
            ? QStringLiteral("the PDF tool gave no result within %1 minutes and was stopped")
                  .arg(minutes)
            : QStringLiteral("the PDF tool gave no result in time and was stopped"));
}

// Ends a process that cannot be trusted with the call under way (the tool removes what it
// half wrote) and fails the call with the reason.
void ToolWorker::failCurrent(const QString& reason) {
    if (!m_current)
        return;
    const int index = *m_current;
    m_current.reset();
    stop();
    RunAndWaitResult result;
    result.started = true;
    result.crashed = true;
    result.workerFault = reason;
    m_current = index;
    deliver(result);
}

void ToolWorker::deliver(const RunAndWaitResult& result) {
    m_answerTimer.stop();
    if (!m_current)
        return;
    const int index = *m_current;
    m_current.reset();
    m_done(index, result);
}

void ToolWorker::retireProcess() {
    if (!m_process)
        return;
    QObject::disconnect(m_process.get(), nullptr, nullptr, nullptr);
    // Its own signal may be under way: it is deleted once the event loop is back.
    m_process.release()->deleteLater();
}

std::optional<std::pair<int, RunAndWaitResult>> ToolWorker::stop() {
    m_answerTimer.stop();
    std::optional<std::pair<int, RunAndWaitResult>> abandoned;
    if (m_process) {
        QProcess* process = m_process.get();
        QObject::disconnect(process, nullptr, nullptr, nullptr);
        if (process->state() != QProcess::NotRunning)
            stopProgram(*process);
        if (m_current) {
            RunAndWaitResult result;
            result.started = true;
            result.abandoned = true;
            result.crashed = process->exitStatus() == QProcess::CrashExit;
            result.exitCode = process->exitCode();
            abandoned = std::make_pair(*m_current, result);
        }
        retireProcess();
    }
    m_current.reset();
    return abandoned;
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
    m_current.reset();
}
