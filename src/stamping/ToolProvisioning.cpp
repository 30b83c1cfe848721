#include "ToolProvisioning.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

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

QString ProcessorAddressWidth() {
    return QString::number(QSysInfo::WordSize);
}

QString ToolResourcePath(const QString& width, const QString& resourcePrefix) {
    return resourcePrefix +
           (width == QLatin1String("64") ? QStringLiteral("102") : QStringLiteral("101"));
}

QString ToolFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("cpdf.exe");
#else
    return QStringLiteral("cpdf");
#endif
}

QString ToolTempFolder() {
    const QString temp = qEnvironmentVariable("TEMP");
    return temp.isEmpty() ? QDir::tempPath() : temp;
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

void ProvisionTool(ProvisionedTool& tool, const QString& resourcePrefix) {
    tool.remove();
    tool.m_failedStep = 0;
    tool.m_error.clear();
    auto fail = [&tool](int step, const QString& reason) {
        tool.m_failedStep = step;
        tool.m_error = reason;
    };

    // 114: the width decides which build is used.
    const QString width = ProcessorAddressWidth();
    // 116
    const bool wide = width == QLatin1String("64");
    const int loadStep = wide ? 118 : 122;
    const int writeStep = wide ? 120 : 124;
    const QString bits = wide ? QStringLiteral("64") : QStringLiteral("32");

    // 118 / 122: the whole build, read into memory.
    registerToolResource();
    QFile resource(ToolResourcePath(width, resourcePrefix));
    QByteArray bytes;
    if (resource.open(QIODevice::ReadOnly))
        bytes = resource.readAll();
    if (bytes.isEmpty()) {
        fail(loadStep,
             QStringLiteral("The PDF tool for %1-bit systems is missing from this program.")
                 .arg(bits));
        return;
    }

    // 120 / 124: a fresh directory that only this user can enter (mkdtemp gives mode 0700),
    // and in it the tool, created new, executable by its owner only. Nothing that was there
    // before can be picked up, because the directory did not exist a moment ago.
    const QString base = ToolTempFolder();
    auto directory =
        std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("velatrix-XXXXXX")));
    if (!directory->isValid()) {
        fail(writeStep,
             QStringLiteral("The PDF tool cannot be written to the temporary folder %1: %2")
                 .arg(QDir::toNativeSeparators(base), directory->errorString()));
        return;
    }
    const QString path = directory->filePath(ToolFileName());
    QFile file(path);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly) &&
                   file.write(bytes) == bytes.size() && file.flush();
    const QString writeError = file.errorString();
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    if (!written) {
        fail(writeStep, QStringLiteral("The PDF tool cannot be written to %1: %2")
                            .arg(QDir::toNativeSeparators(path), writeError));
        return; // the directory goes with `directory`
    }
    tool.m_directory = std::move(directory);
    tool.m_toolPath = path;
}
