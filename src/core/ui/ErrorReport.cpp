/*
 * Builds the text of an error report and sends it through dialogs(), which decides whether a
 * window shows it or the console prints it. GuardedProcedure keeps a procedure's location, object
 * and name, so that only the line and description need giving when it reports.
 */
#include "core/ui/ErrorReport.h"

#include "core/ui/ApplicationInfo.h"
#include "core/ui/Dialogs.h"

#include <QCoreApplication>

namespace ui {

QString errorReportText(const QString& description, const QString& location,
                        const QString& objectName, const QString& procedure, int line) {
    // The place (location, object and procedure) and the step number stay as the program
    // names them, in every language: they are what support looks up.
    const QString place = location + QLatin1Char('.') + objectName + QLatin1Char('.') + procedure;
    return description + QStringLiteral("\r\n") +
           QCoreApplication::translate("ErrorReport", "in %1 at line %2").arg(place).arg(line) +
           QStringLiteral("\r\r") +
           QCoreApplication::translate("ErrorReport",
                                       "Please email screenshot of this message to %1")
               .arg(supportAddress());
}

void showErrorReport(const QString& description, const QString& location, const QString& objectName,
                     const QString& procedure, int line) {
    dialogs().errorReport(description,
                          errorReportText(description, location, objectName, procedure, line));
}

void showWindowErrorReport(const QString& description, const QString& procedure, int line) {
    // Uses the same location and object name as GuardedProcedure::ofMainWindow(), so both give the
    // same place.
    showErrorReport(description, QString::fromLatin1(kWindowLocation), QStringLiteral("Form1"),
                    procedure, line);
}

// Keeps the message as a QString as well as the UTF-8 text that what() returns.
StepError::StepError(const QString& description)
    : std::runtime_error(description.toStdString()), m_description(description) {}

GuardedProcedure::GuardedProcedure(QString location, QString objectName, QString procedure)
    : m_location(std::move(location)), m_objectName(std::move(objectName)),
      m_procedure(std::move(procedure)) {}

GuardedProcedure GuardedProcedure::ofMainWindow(const QString& procedure) {
    return GuardedProcedure(QString::fromLatin1(kWindowLocation), QStringLiteral("Form1"),
                            procedure);
}

QString unexpectedErrorText() {
    return QCoreApplication::translate("ErrorReport", "Unexpected error");
}

void GuardedProcedure::report(int line, const QString& description) const {
    showErrorReport(description, m_location, m_objectName, m_procedure, line);
}

} // namespace ui
