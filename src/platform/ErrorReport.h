#pragma once

#include <QString>

// The one error report that every guarded procedure shows when a step fails: title
// "Application Error", exclamation icon, OK only. The run then goes on with the next step.
namespace platform {

// The location literal of the window's procedures and of the folder walk.
inline constexpr const char* kWindowLocation = "Quorvel2021/08/31";
inline constexpr const char* kFolderWalkLocation = "Lindqvar2021/08/31";

// The report's text: the description, CR LF, "in LOCATION.OBJECT.PROCEDURE ", "at line ",
// the step number (0 when none was reached), two CRs, and the support sentence.
QString errorReportText(const QString& description, const QString& location,
                        const QString& objectName, const QString& procedure, int line);

// Shows the report through the dialog seam.
void showErrorReport(const QString& description, const QString& location,
                     const QString& objectName, const QString& procedure, int line);

// Shorthand for the main window's procedures ("Form1" and kWindowLocation).
void showForm1ErrorReport(const QString& description, const QString& procedure, int line);

} // namespace platform
