#pragma once

#include <QString>

#include <stdexcept>
#include <utility>

// The one error report that every guarded procedure shows when a step fails: title
// "Application Error", exclamation icon, OK only. The procedure then goes on with the next step.
namespace ui {

// The location literal of the window's procedures.
inline constexpr const char* kWindowLocation = "Quorvel2021/08/31";
// The number of the one step of a procedure that has a single step.
inline constexpr int kOnlyStep = 100;

// The report's text: the description, CR LF, "in LOCATION.OBJECT.PROCEDURE ", "at line ",
// the step number (0 when none was reached), two CRs, and the support sentence.
QString errorReportText(const QString& description, const QString& location,
                        const QString& objectName, const QString& procedure, int line);

// Shows the report through the dialog seam.
void showErrorReport(const QString& description, const QString& location, const QString& objectName,
                     const QString& procedure, int line);

// The description of a failure that carries none of its own.
QString unexpectedErrorText();

// Shorthand for the main window's procedures ("Form1" and kWindowLocation).
void showWindowErrorReport(const QString& description, const QString& procedure, int line);

// What a step throws when it cannot do its work; the text becomes the report's description,
// so it names the value or file and the reason.
class StepError : public std::runtime_error {
public:
    explicit StepError(const QString& description);
    QString description() const { return m_description; }

private:
    QString m_description;
};

// One guarded procedure: its numbered steps run in order through step(); a step that throws
// shows the error report with that step's number, and the procedure goes on with the next
// step. Values that the failed step should have set keep their previous values, so callers
// keep such values outside the step body.
class GuardedProcedure {
public:
    GuardedProcedure(QString location, QString objectName, QString procedure);
    // A procedure of the main window, e.g. ofMainWindow("PushButton4_Click").
    static GuardedProcedure ofMainWindow(const QString& procedure);

    // Runs `body` as step `line`. True when it completed, false when it failed (and the
    // report has been shown).
    template <typename Body> bool step(int line, Body&& body) const {
        try {
            std::forward<Body>(body)();
            return true;
        } catch (const StepError& e) {
            report(line, e.description());
        } catch (const std::exception& e) {
            report(line, QString::fromLocal8Bit(e.what()));
        } catch (...) {
            report(line, unexpectedErrorText());
        }
        return false;
    }

private:
    void report(int line, const QString& description) const;

    QString m_location;
    QString m_objectName;
    QString m_procedure;
};

} // namespace ui
