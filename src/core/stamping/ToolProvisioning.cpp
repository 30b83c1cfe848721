#include "core/stamping/ToolProvisioning.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QResource>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <signal.h>
#include <unistd.h>
#endif

// The resource lives in a static library of its own; naming its initialiser here makes the
// linker keep it, and registers it before the first run reads it.
static void registerToolResource() {
#ifdef VELATRIX_EMBEDDED_TOOL
    static const bool registered = [] {
        Q_INIT_RESOURCE(velatrix_tool);
        return true;
    }();
    Q_UNUSED(registered);
#endif
}

QString processorAddressWidth() {
    return QString::number(QSysInfo::WordSize);
}

QString toolResourcePath(const QString& width, const QString& resourcePrefix) {
    return resourcePrefix +
           (width == QLatin1String("64") ? QStringLiteral("102") : QStringLiteral("101"));
}

QString toolFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("cpdf.exe");
#else
    return QStringLiteral("cpdf");
#endif
}

QStringList toolTempFolders() {
    QStringList folders;
    const auto add = [&folders](const QString& folder) {
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    };
    add(qEnvironmentVariable("TEMP"));
    add(QDir::tempPath());
    add(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    add(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
    return folders;
}

namespace {

const QString kFolderPrefix = QStringLiteral("velatrix-");

// The process id in a run directory's name "velatrix-PID-XXXXXX"; 0 for any other name.
qint64 ProcessIdOfToolFolder(const QString& name) {
    if (!name.startsWith(kFolderPrefix))
        return 0;
    const QStringList parts = name.mid(kFolderPrefix.size()).split(QLatin1Char('-'));
    if (parts.size() != 2 || parts[1].isEmpty())
        return 0;
    bool ok = false;
    const qint64 pid = parts[0].toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

bool processIsGone(qint64 pid) {
#ifdef Q_OS_UNIX
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
#else
    Q_UNUSED(pid);
    return false; // not known here: keep the folder
#endif
}

bool ownedByThisUser(const QFileInfo& info) {
#ifdef Q_OS_UNIX
    return info.ownerId() == ::getuid();
#else
    Q_UNUSED(info);
    return false;
#endif
}

// Starts the tool once: a tool that cannot be started here (a folder mounted noexec, a damaged
// copy the system refuses to run) fails now rather than once for every file. The start is what
// is asked, so the process is ended as soon as it runs rather than waited for while it loads
// its libraries: the run's workers load them again anyway.
QString startFailure(const QString& toolPath) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(toolPath, {QStringLiteral("-version")});
    if (!process.waitForStarted(-1))
        return process.errorString();
    process.kill();
    process.waitForFinished(-1);
    return QString();
}

} // namespace

int removeStaleToolFolders(const QString& folder) {
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {kFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const qint64 pid = ProcessIdOfToolFolder(entry.fileName());
        if (pid == 0 || entry.isSymLink() || !ownedByThisUser(entry) || !processIsGone(pid))
            continue;
        if (QDir(entry.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

void removeStaleToolFolders() {
    for (const QString& folder : toolTempFolders())
        removeStaleToolFolders(folder);
}

ProvisionedTool::ProvisionedTool() = default;

ProvisionedTool::~ProvisionedTool() {
    remove();
}

QString ProvisionedTool::directory() const {
    return m_directory ? m_directory->path() : QString();
}

void ProvisionedTool::remove() {
    if (m_directory) {
        m_directory->remove();
        m_directory.reset();
    }
    m_toolPath.clear();
}

namespace {

// A fresh private directory in `base` holding the tool; null, with the reason, when it cannot
// be made or written.
std::unique_ptr<QTemporaryDir> writeToolInto(const QString& base, const QByteArray& bytes,
                                             QString& problem) {
    const QString pattern = kFolderPrefix + QString::number(QCoreApplication::applicationPid()) +
                            QStringLiteral("-XXXXXX");
    auto directory = std::make_unique<QTemporaryDir>(QDir(base).filePath(pattern));
    if (!directory->isValid()) {
        problem =
            QCoreApplication::translate("ToolProvisioning", "the folder cannot be written (%1)")
                .arg(directory->errorString());
        return nullptr;
    }
    QFile file(directory->filePath(toolFileName()));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly) &&
                   file.write(bytes) == bytes.size() && file.flush();
    const QString writeError = file.errorString();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        problem = QCoreApplication::translate("ToolProvisioning",
                                              "the PDF tool cannot be written there (%1)")
                      .arg(writeError);
        return nullptr; // the directory goes with `directory`
    }
    return directory;
}

} // namespace

void provisionTool(ProvisionedTool& tool, const QString& resourcePrefix) {
    tool.remove();
    tool.m_failedStep = 0;
    tool.m_error.clear();
    auto fail = [&tool](int step, const QString& reason) {
        tool.m_failedStep = step;
        tool.m_error = reason;
    };

    // 114: the width decides which build is used.
    const QString width = processorAddressWidth();
    // 116
    const bool wide = width == QLatin1String("64");
    const int loadStep = wide ? 118 : 122;
    const int writeStep = wide ? 120 : 124;
    const QString bits = wide ? QStringLiteral("64") : QStringLiteral("32");

    // 118 / 122: the whole build. Stored uncompressed, it is written straight from where it
    // lies in the program's image, without a copy of its megabytes first.
    registerToolResource();
    const QResource resource(toolResourcePath(width, resourcePrefix));
    const QByteArray bytes = resource.isValid() ? resource.uncompressedData() : QByteArray();
    if (bytes.isEmpty()) {
        fail(loadStep, QCoreApplication::translate(
                           "ToolProvisioning",
                           "The PDF tool for %1-bit systems is missing from this program.")
                           .arg(bits));
        return;
    }

    // 120 / 124: a fresh directory that only this user can enter (mkdtemp gives mode 0700),
    // and in it the tool, created new, executable by its owner only. Nothing that was there
    // before can be picked up, because the directory did not exist a moment ago.
    QStringList problems;
    for (const QString& base : toolTempFolders()) {
        removeStaleToolFolders(base);
        QString problem;
        auto directory = writeToolInto(base, bytes, problem);
        if (directory) {
            const QString path = directory->filePath(toolFileName());
            problem = startFailure(path);
            if (problem.isEmpty()) {
                tool.m_directory = std::move(directory);
                tool.m_toolPath = path;
                return;
            }
            problem = QCoreApplication::translate("ToolProvisioning",
                                                  "the PDF tool cannot be started there (%1)")
                          .arg(problem);
        }
        problems.append(QDir::toNativeSeparators(base) + QStringLiteral(": ") + problem);
    }
    fail(writeStep,
         QCoreApplication::translate("ToolProvisioning",
                                     "The PDF tool cannot be put into a temporary folder.\n") +
             problems.join(QLatin1Char('\n')));
}
