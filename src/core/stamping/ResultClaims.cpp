#include "core/stamping/ResultClaims.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

const QByteArray kMagic = QByteArrayLiteral("velatrix-claim 1");
constexpr qint64 kForeignClaimLifetimeSecs = 7 * 24 * 3600;
// A claim file is written in one go right after it is made; one found empty or unreadable this
// young is being written and counts as held.
constexpr qint64 kClaimBeingWrittenSecs = 10;

struct ClaimRecord {
    QByteArray host;
    qint64 pid = 0;
    QByteArray started; // the process's start, as the system tells it
};

QByteArray hostName() {
    return QSysInfo::machineHostName().toUtf8();
}

// When the process `pid` started, as a text that differs between two processes that had the
// same number; empty where the system does not tell.
QByteArray processStart(qint64 pid) {
#ifdef Q_OS_LINUX
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The fields after the command name (which may hold blanks) start after its ')'.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Field 22 of the whole line, the start time, is the 20th after the name.
    return fields.size() > 19 ? fields[19] : QByteArray();
#else
    Q_UNUSED(pid);
    return {};
#endif
}

bool processRuns(qint64 pid, const QByteArray& started) {
    if (pid <= 0)
        return false;
#ifdef Q_OS_UNIX
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return false;
#elif defined(Q_OS_WIN)
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return false;
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    if (!running)
        return false;
#endif
    const QByteArray now = processStart(pid);
    return started.isEmpty() || now.isEmpty() || now == started;
}

// Made once: a run writes it into a claim for every file.
const QByteArray& recordOfThisProcess() {
    static const QByteArray record = [] {
        const qint64 pid = QCoreApplication::applicationPid();
        return kMagic + '\n' + hostName() + '\n' + QByteArray::number(pid) + '\n' +
               processStart(pid) + '\n';
    }();
    return record;
}

std::optional<ClaimRecord> readRecord(const QString& claimFile) {
    QFile file(claimFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    if (lines.size() < 4 || lines[0] != kMagic)
        return std::nullopt;
    ClaimRecord record;
    record.host = lines[1];
    bool ok = false;
    record.pid = lines[2].toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    record.started = lines[3];
    return record;
}

// True when the claim in `claimFile` belongs to a run that is still under way.
bool claimIsLive(const QString& claimFile) {
    const QFileInfo info(claimFile);
    const qint64 age = info.lastModified().secsTo(QDateTime::currentDateTime());
    const std::optional<ClaimRecord> record = readRecord(claimFile);
    if (!record)
        return age < kClaimBeingWrittenSecs;
    if (record->host != hostName())
        return age < kForeignClaimLifetimeSecs;
    if (record->pid == QCoreApplication::applicationPid())
        return record->started == processStart(record->pid);
    return processRuns(record->pid, record->started);
}

// Makes `claimFile` only when no file of that name exists: the step two runs cannot both win.
enum class Made { Yes, Exists, Impossible };
Made makeClaimFile(const QString& claimFile) {
    QFile file(claimFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return QFileInfo::exists(claimFile) || QFileInfo(claimFile).isSymLink() ? Made::Exists
                                                                                : Made::Impossible;
    }
    const QByteArray record = recordOfThisProcess();
    if (file.write(record) != record.size() || !file.flush()) {
        file.close();
        QFile::remove(claimFile);
        return Made::Impossible;
    }
    return Made::Yes;
}

} // namespace

ResultClaims::~ResultClaims() {
    releaseAll();
}

QString ResultClaims::claimFilePath(const QString& resultPath) {
    const QFileInfo result(resultPath);
    const QByteArray digest =
        QCryptographicHash::hash(result.fileName().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return result.absoluteDir().filePath(QStringLiteral(".velatrix-claim-") +
                                         QString::fromLatin1(digest));
}

ResultClaims::Claim ResultClaims::claim(const QString& resultPath) {
    const QString claimFile = claimFilePath(resultPath);
    if (m_claimed.contains(claimFile))
        return Claim::Ours;
    // Two tries: the second after a stale claim of a run that is gone was removed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (makeClaimFile(claimFile)) {
        case Made::Yes:
            m_claimed.insert(claimFile);
            return Claim::Ours;
        case Made::Impossible:
            return Claim::NotPossible;
        case Made::Exists:
            break;
        }
        if (claimIsLive(claimFile))
            return Claim::HeldElsewhere;
        QFile::remove(claimFile);
    }
    return Claim::HeldElsewhere;
}

bool ResultClaims::heldElsewhere(const QString& resultPath) const {
    const QString claimFile = claimFilePath(resultPath);
    if (m_claimed.contains(claimFile))
        return false;
    return (QFileInfo::exists(claimFile) || QFileInfo(claimFile).isSymLink()) &&
           claimIsLive(claimFile);
}

void ResultClaims::sweepStaleClaims(const QString& folder) {
    const QString key = QDir(folder).absolutePath();
    if (m_swept.contains(key))
        return;
    m_swept.insert(key);
    const QDir dir(key);
    const QStringList claims =
        dir.entryList({QStringLiteral(".velatrix-claim-*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : claims) {
        const QString claimFile = dir.filePath(name);
        if (!m_claimed.contains(claimFile) && !claimIsLive(claimFile))
            QFile::remove(claimFile);
    }
}

void ResultClaims::release(const QString& resultPath) {
    const QString claimFile = claimFilePath(resultPath);
    if (m_claimed.remove(claimFile))
        QFile::remove(claimFile);
}

void ResultClaims::releaseAll() {
    for (const QString& claimFile : std::as_const(m_claimed))
        QFile::remove(claimFile);
    m_claimed.clear();
}
