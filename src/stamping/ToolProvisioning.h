#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

// The PDF tool travels inside the program as a Qt resource, ":/tool/102" for a 64-bit build and
// ":/tool/101" for a 32-bit one. A run writes it into a directory of its own, created inside the
// temp folder and readable by the user alone, runs it from there and removes the directory
// when the run ends. Nothing outside that directory is ever run, so a file planted in a shared
// temp folder under the tool's name is ignored, and two copies of the program running at once
// each use their own tool.

// The word size of this program, "64" or "32"; the embedded tool is built with the same size.
QString ProcessorAddressWidth();

// The resource holding the tool for `width`: id 102 for "64", id 101 for anything else.
QString ToolResourcePath(const QString& width,
                         const QString& resourcePrefix = QStringLiteral(":/tool/"));

// "cpdf.exe" on Windows, "cpdf" elsewhere.
QString ToolFileName();

// The folder the run's directory goes into: the TEMP variable when it is set, otherwise the
// system temp folder.
QString ToolTempFolder();

// The private directory of one run and the tool file inside it. Deleting the object (or
// calling remove()) deletes the directory with everything in it.
class ProvisionedTool {
public:
    ProvisionedTool();
    ~ProvisionedTool();
    ProvisionedTool(const ProvisionedTool&) = delete;
    ProvisionedTool& operator=(const ProvisionedTool&) = delete;

    bool ok() const { return m_failedStep == 0 && !m_toolPath.isEmpty(); }
    // The tool file's full path; empty until provisioning succeeded.
    QString toolPath() const { return m_toolPath; }
    // The directory made for the run; empty when none was made.
    QString directory() const;
    // The step that failed (114 to 124) and why; 0 and empty when nothing failed.
    int failedStep() const { return m_failedStep; }
    QString error() const { return m_error; }

    // Deletes the directory and the tool; safe to call more than once.
    void remove();

private:
    friend void ProvisionTool(ProvisionedTool& tool, const QString& resourcePrefix);
    std::unique_ptr<QTemporaryDir> m_directory;
    QString m_toolPath;
    int m_failedStep = 0;
    QString m_error;
};

// Steps 114 to 124 of a run: asks for the address width (114), picks the build of that width
// (116), reads it whole from the resources (118 for 64-bit, 122 for 32-bit) and writes it,
// executable and owner-only, into a fresh private directory in the temp folder (120 or 124).
// On failure `tool` holds the step and the reason and no directory is left behind.
void ProvisionTool(ProvisionedTool& tool,
                   const QString& resourcePrefix = QStringLiteral(":/tool/"));
