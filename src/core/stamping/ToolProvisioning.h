#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

// The PDF tool travels inside the program as a Qt resource, ":/tool/102" for a 64-bit build and
// ":/tool/101" for a 32-bit one. A run writes it into a directory of its own, created inside the
// temp folder and readable by the user alone, runs it from there and removes the directory
// when the run ends. Nothing outside that directory is ever run, so a file planted in a shared
// temp folder under the tool's name is ignored, and two copies of the program running at once
// each use their own tool. The directory is named "velatrix-PID-XXXXXX" after the program's
// process, so one left behind by a program that was killed is recognised and removed later.

// The word size of this program, "64" or "32"; the embedded tool is built with the same size.
QString processorAddressWidth();

// The resource holding the tool for `width`: id 102 for "64", id 101 for anything else.
QString toolResourcePath(const QString& width,
                         const QString& resourcePrefix = QStringLiteral(":/tool/"));

// "cpdf.exe" on Windows, "cpdf" elsewhere.
QString toolFileName();

// The folders a run's directory may go into, in the order they are tried: the TEMP variable
// when it is set, the system temp folder, the user's runtime folder and the user's cache
// folder. A folder that cannot be written, or from which the tool cannot be started (mounted
// noexec, for instance), gives way to the next.
QStringList toolTempFolders();

// Removes the run directories in `folder` that belong to this user and whose program no
// longer runs. Directories of running programs, of other users, and anything else are left
// alone. Returns how many were removed.
int removeStaleToolFolders(const QString& folder);
// The same for every folder of toolTempFolders(); for the program's start.
void removeStaleToolFolders();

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
    // The step that failed (114 to 124) and why; 0 and empty when nothing failed. When no
    // folder would do, the reason names every folder tried and what went wrong there.
    int failedStep() const { return m_failedStep; }
    QString error() const { return m_error; }

    // Deletes the directory and the tool; safe to call more than once.
    void remove();

private:
    friend void provisionTool(ProvisionedTool& tool, const QString& resourcePrefix);
    std::unique_ptr<QTemporaryDir> m_directory;
    QString m_toolPath;
    int m_failedStep = 0;
    QString m_error;
};

// Steps 114 to 124 of a run: asks for the address width (114), picks the build of that width
// (116), reads it whole from the resources (118 for 64-bit, 122 for 32-bit) and writes it,
// executable and owner-only, into a fresh private directory in the first of toolTempFolders()
// where it can be written and started (120 or 124; the start is checked by asking the tool for
// its version). Stale run directories in each folder tried are removed first. On failure
// `tool` holds the step and the reason and no directory is left behind.
void provisionTool(ProvisionedTool& tool,
                   const QString& resourcePrefix = QStringLiteral(":/tool/"));
