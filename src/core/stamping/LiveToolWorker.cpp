#include "core/stamping/LiveToolWorker.h"

#include "core/stamping/ToolProtocol.h"

#include <QProcess>
#include <QVariant>

namespace {

// How long asking the tool for its help may take before it counts as having no batch mode.
constexpr int kHelpWaitMs = 5000;
// What the worker itself says on its error channel (outside any result) is kept, up to this
// much, to explain a worker that dies.
constexpr qsizetype kKeptWorkerErrors = 64 * 1024;

QString firstLineOf(const QString& text) {
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    QString line = text.left(end < 0 ? text.size() : end);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

} // namespace

LiveToolWorker::LiveToolWorker(QObject* parent) : QObject(parent) {}

LiveToolWorker::~LiveToolWorker() {
    if (m_process)
        m_ending.append(m_process);
    m_process = nullptr;
    for (QProcess* process : std::as_const(m_ending)) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(1000)) {
                process->kill();
                process->waitForFinished(1000);
            }
        }
    }
}

void LiveToolWorker::setProgram(const QString& program, Mode mode) {
    if (program == m_program && (mode == Mode::Automatic || mode == m_mode))
        return;
    stop();
    m_program = program;
    m_mode = mode;
}

// Asks the tool once whether it has a batch mode.
void LiveToolWorker::chooseMode() {
    if (m_mode != Mode::Automatic)
        return;
    QProcess help;
    prepareToolProcess(help);
    help.start(m_program, {QStringLiteral("-help")});
    const bool answered = help.waitForFinished(kHelpWaitMs);
    const QString text = answered ? QString::fromUtf8(help.readAllStandardOutput()) : QString();
    if (!answered)
        help.kill();
    m_mode = text.contains(QLatin1String("-batch")) ? Mode::Batch : Mode::ProcessPerCall;
}

QProcess* LiveToolWorker::newProcess(ToolInput input) {
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    prepareToolProcess(*process, input);
    connect(process, &QProcess::finished, this, [this, process] {
        if (process == m_process)
            processEnded();
        else if (m_ending.removeOne(process))
            process->deleteLater();
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        if (process == m_process)
            processEnded();
        else if (m_ending.removeOne(process))
            process->deleteLater();
    });
    return process;
}

void LiveToolWorker::call(const QStringList& arguments) {
    cancel();
    ++m_callNumber;
    m_busy = true;
    if (m_program.isEmpty()) {
        RunAndWaitResult result;
        result.startError = QStringLiteral("no tool to run");
        finishCall(result);
        return;
    }
    chooseMode();
    if (m_mode == Mode::ProcessPerCall) {
        m_process = newProcess();
        m_process->start(m_program, arguments);
        return;
    }
    if (!m_process)
        startBatchWorker();
    if (!m_process || !m_busy)
        return; // it could not be started, and the call has had its answer
    m_process->write(batchJobLine(QString::number(m_callNumber), arguments));
}

void LiveToolWorker::startBatchWorker() {
    m_pendingOutput.clear();
    m_process = newProcess(ToolInput::Pipe);
    QProcess* process = m_process;
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
        if (process == m_process)
            readBatchOutput(*process);
    });
    connect(process, &QProcess::readyReadStandardError, this, [process] {
        // Kept to explain a worker that dies; the oldest part goes first.
        QByteArray kept = process->property("workerErrors").toByteArray();
        kept += process->readAllStandardError();
        if (kept.size() > kKeptWorkerErrors)
            kept = kept.right(kKeptWorkerErrors);
        process->setProperty("workerErrors", kept);
    });
    m_process->start(m_program, {QStringLiteral("-batch")});
}

// Result lines of the batch worker; only the answer to the call under way is taken.
void LiveToolWorker::readBatchOutput(QProcess& process) {
    m_pendingOutput.append(process.readAllStandardOutput());
    while (const std::optional<QByteArray> line = m_pendingOutput.next()) {
        const std::optional<BatchAnswer> answer = readBatchAnswer(*line);
        if (!m_busy || !answer || answer->id != QString::number(m_callNumber))
            continue;
        finishCall(answer->result);
    }
}

// The process of the call under way ended: a one-file call's answer, or a batch worker that
// died (during a call, that call's failure).
void LiveToolWorker::processEnded() {
    QProcess* process = m_process;
    m_process = nullptr;
    process->deleteLater();
    if (m_busy && m_mode == Mode::Batch)
        readBatchOutput(*process); // the answer may have come just before the end
    if (!m_busy)
        return;
    RunAndWaitResult result;
    result.started = process->error() != QProcess::FailedToStart;
    if (!result.started) {
        result.startError = process->errorString();
    } else if (m_mode == Mode::ProcessPerCall) {
        collectProgramResult(*process, result);
    } else {
        collectProgramResult(*process, result);
        result.standardOutput.clear();
        result.standardError =
            QString::fromLocal8Bit(process->property("workerErrors").toByteArray()) +
            result.standardError;
        result.firstStderrLine = firstLineOf(result.standardError);
        // A worker that ends in the middle of a call failed it, whatever its exit code says.
        result.crashed = true;
    }
    finishCall(result);
}

void LiveToolWorker::finishCall(const RunAndWaitResult& result) {
    m_busy = false;
    emit finished(result);
}

void LiveToolWorker::cancel() {
    if (!m_busy)
        return;
    m_busy = false;
    endProcess();
}

void LiveToolWorker::stop() {
    cancel();
    endProcess();
}

// The current process is asked to end (the tool removes its half-written output) and
// forgotten; it is deleted once gone.
void LiveToolWorker::endProcess() {
    if (!m_process)
        return;
    QProcess* process = m_process;
    m_process = nullptr;
    m_pendingOutput.clear();
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    m_ending.append(process);
#ifdef Q_OS_WIN
    process->kill();
#else
    process->terminate();
#endif
}
