/*
 * Handlers for four small main-window buttons: choosing the output folder, showing the time-format
 * note, changing the stamp colour and showing the contact note. Each runs as a GuardedProcedure
 * whose steps carry the numbers listed below. A failing step is reported with its number, and the
 * next step still runs. Values passed between steps live outside the step bodies, with defaults
 * chosen for the case where an earlier step failed.
 */
#include "gui/actions/SmallButtons.h"

#include "core/settings/SettingsKeys.h"
#include "core/ui/ApplicationInfo.h"
#include "core/ui/Dialogs.h"
#include "core/ui/ErrorReport.h"
#include "gui/actions/ColorSwatch.h"
#include "gui/actions/FolderPicker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <optional>

namespace SmallButtons {

namespace {

// The numbered steps of each procedure, as the error report names them ("at line 104").
namespace OutputFolderStep {
// Only one of ShowWithSeparator and ShowAsPicked runs, chosen by CheckSeparator.
constexpr int AskForFolder = 100, CheckCancelled = 102, RememberFolder = 104, CheckSeparator = 106,
              ShowWithSeparator = 108, ShowAsPicked = 110;
}
namespace ColorStep {
constexpr int ReadSwatch = 100, AskForColor = 102, ShowColor = 104, StoreColor = 106;
}

} // namespace

// QT_TRANSLATE_NOOP only marks these texts; translate() looks them up in the SmallButtons context
// when they are shown.
const char* const kTimeFormatNote = QT_TRANSLATE_NOOP(
    "SmallButtons", "Type the time as HH:MM:SS or HH:MM in 24-hour form (14:30:00), or with AM or "
                    "PM (2:30 PM). The time is stamped as you type it.");
const char* const kContactNoteLead =
    QT_TRANSLATE_NOOP("SmallButtons", "Questions? Please contact Team Brevanta at ");

void askForOutputFolder(QLineEdit& outputFolderBox) {
    const auto proc = ui::GuardedProcedure::ofMainWindow(QStringLiteral("PushButton4_Click"));
    QString folder;
    proc.step(OutputFolderStep::AskForFolder, [&] {
        // The folder the box shows is where the user expects to start; the folder picked
        // last time is the fallback when the box names no folder.
        const QString shown = outputFolderBox.text();
        // Box text that is empty or not an existing folder falls back to the folder remembered
        // from the last pick.
        const QString start = !shown.isEmpty() && QFileInfo(shown).isDir()
                                  ? shown
                                  : settings::read(settings::Key::LastOutputFolderPick);
        folder = AddFolder::pickFolderWithDialog(
            QCoreApplication::translate("SmallButtons", "Please select folder:"), start);
    });
    bool cancelled = true;
    // cancelled starts true, so a failure in either of the first two steps also ends the procedure
    // here.
    proc.step(OutputFolderStep::CheckCancelled, [&] { cancelled = folder.isEmpty(); });
    if (cancelled)
        return;
    // The pick is remembered before the box is updated, so a failure in a later step still keeps
    // it.
    proc.step(OutputFolderStep::RememberFolder,
              [&] { settings::write(settings::Key::LastOutputFolderPick, folder); });
    bool addSeparator = false;
    // A root such as "C:\" already ends in a separator and is shown as picked; other folders get
    // one appended, e.g. "C:\Out" becomes "C:\Out\".
    proc.step(OutputFolderStep::CheckSeparator,
              [&] { addSeparator = !folder.endsWith(QDir::separator()); });
    if (addSeparator)
        proc.step(OutputFolderStep::ShowWithSeparator,
                  [&] { outputFolderBox.setText(folder + QDir::separator()); });
    else
        proc.step(OutputFolderStep::ShowAsPicked, [&] { outputFolderBox.setText(folder); });
}

void showTimeFormatNote() {
    ui::GuardedProcedure::ofMainWindow(QStringLiteral("PushButton6_Click")).step(ui::kOnlyStep, [] {
        ui::showMessage(QCoreApplication::translate("SmallButtons", kTimeFormatNote));
    });
}

void changeStampColor(ColorSwatch& swatch) {
    const auto proc = ui::GuardedProcedure::ofMainWindow(QStringLiteral("PushButton10_Click"));
    QColor initial;
    std::optional<QColor> chosen;
    // If reading fails, initial stays an invalid QColor and the dialog is opened with that.
    proc.step(ColorStep::ReadSwatch, [&] { initial = colorFromValue(swatch.colorValue()); });
    proc.step(ColorStep::AskForColor, [&] { chosen = ui::dialogs().chooseColor(initial); });
    proc.step(ColorStep::ShowColor, [&] {
        // When the dialog is cancelled or fails, chosen is empty or invalid, and the swatch keeps
        // its value.
        if (chosen && chosen->isValid())
            swatch.setColorValue(valueFromColor(*chosen));
    });
    proc.step(ColorStep::StoreColor, [&] {
        // This step always runs, so the swatch's current value is written even when the colour was
        // not changed.
        settings::write(settings::Key::ColorValue, QString::number(swatch.colorValue()));
    });
}

void showContactNote() {
    ui::GuardedProcedure::ofMainWindow(QStringLiteral("PushButton11_Click"))
        .step(ui::kOnlyStep, [] {
            // The contact page text follows the lead sentence directly, with no space added.
            ui::showMessage(QCoreApplication::translate("SmallButtons", kContactNoteLead) +
                            ui::contactPage());
        });
}

} // namespace SmallButtons
