/*
 * Keeps the preset list in the menu bar and the Presets menu in step with the preset store. The
 * constructor wires the combo box and the menu actions to the handlers; choose, import and save
 * first call storeShownChoices so that the store holds the window's current values. Choose and
 * import then apply the preset's values to the store and call showStoredChoices so the window
 * shows the result. show rebuilds the list with signals blocked and enables rename, delete and
 * export only while a preset is chosen. askName loops until it has a usable name, or returns empty
 * when cancelled.
 */
#include "gui/presets/PresetChooser.h"

#include "app/PresetFile.h"
#include "core/settings/Presets.h"
#include "core/ui/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSignalBlocker>

namespace {

// Used by both the export and the import dialogs.
QString fileFilter() {
    return QCoreApplication::translate("PresetChooser",
                                       "Velatrix presets (*.velatrix-preset);;All files (*)");
}

} // namespace

PresetChooser::PresetChooser(const MainWindowMenu& menu, std::function<void()> showStoredChoices,
                             std::function<void()> storeShownChoices, QObject* parent)
    : QObject(parent), m_menu(menu), m_showStoredChoices(std::move(showStoredChoices)),
      m_storeShownChoices(std::move(storeShownChoices)) {
    // activated fires only on a choice made by the user, so the rebuilds done by show never reach
    // choose.
    connect(m_menu.presetBox, &QComboBox::activated, this, &PresetChooser::choose);
    const std::pair<QAction*, void (PresetChooser::*)()> wiring[] = {
        {m_menu.savePresetAs, &PresetChooser::saveAs},
        {m_menu.renamePreset, &PresetChooser::rename},
        {m_menu.deletePreset, &PresetChooser::remove},
        {m_menu.exportPreset, &PresetChooser::exportPreset},
        {m_menu.importPreset, &PresetChooser::importPreset},
    };
    for (const auto& [action, reaction] : wiring)
        connect(action, &QAction::triggered, this, reaction);
}

// A last-used preset that no longer exists makes show fall back to "(no preset)", and the controls
// are then not reloaded.
void PresetChooser::fill() {
    show(presets::lastUsedPreset());
    // The preset's choices are in the store, with whatever was changed after choosing it; the
    // window shows all of them, its custom text too.
    if (!currentPreset().isEmpty())
        m_showStoredChoices();
}

QString PresetChooser::currentPreset() const {
    // The "(no preset)" item carries an empty string as its data, so "none" reads as empty.
    return m_menu.presetBox->currentData().toString();
}

// The list: "(no preset)" first, then every stored preset; `name` shown when it is stored.
void PresetChooser::show(const QString& name) {
    QComboBox* box = m_menu.presetBox;
    // The blocker keeps the clearing and refilling of the list from emitting the box's signals.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(QCoreApplication::translate("PresetChooser", "(no preset)"), QString());
    for (const QString& preset : presets::presetNames())
        box->addItem(preset, preset);
    const int index = box->findData(name);
    // findData returns -1 for a name that is not stored, and an empty name matches index 0, so
    // both show "(no preset)".
    box->setCurrentIndex(index > 0 ? index : 0);
    updateCommands();
}

void PresetChooser::updateCommands() {
    // Save As and Import stay enabled even when no preset is chosen.
    const bool chosen = !currentPreset().isEmpty();
    for (QAction* action : {m_menu.renamePreset, m_menu.deletePreset, m_menu.exportPreset})
        action->setEnabled(chosen);
}

void PresetChooser::choose(int index) {
    const QString name = m_menu.presetBox->itemData(index).toString();
    // Recorded even for "(no preset)", so the next start shows that choice as well.
    presets::setLastUsedPreset(name);
    if (!name.isEmpty()) {
        const std::optional<presets::Values> values = presets::presetValues(name);
        if (!values) {
            // Removed meanwhile by another running copy of the program.
            ui::showMessage(
                QCoreApplication::translate("PresetChooser", "The preset \"%1\" no longer exists.")
                    .arg(name));
            // Rebuilds the list without the missing preset and shows "(no preset)".
            show(QString());
            return;
        }
        // A choice the preset does not hold keeps what the window shows.
        m_storeShownChoices();
        // The order is store, apply, then show: the preset's values overwrite only the choices it
        // holds.
        presets::applyValues(*values);
        m_showStoredChoices();
    }
    updateCommands();
}

QString PresetChooser::askName(const QString& title, const QString& suggestion,
                               const QString& keeping) {
    QString proposal = suggestion;
    for (;;) {
        const std::optional<QString> given = ui::dialogs().inputBox(
            QCoreApplication::translate("PresetChooser", "Name of the preset:"), title, proposal);
        if (!given)
            return QString();
        const QString name = given->trimmed();
        if (const QString problem = presets::nameProblem(name); !problem.isEmpty()) {
            ui::showMessage(problem);
            // Each retry offers the text just typed, so the user can correct it.
            proposal = name;
            continue;
        }
        // `keeping` is the one name that may be reused without asking; rename passes its own name
        // here, while Save As and Import pass an empty string, so every existing name asks for
        // replacement.
        if (name != keeping && presets::presetNames().contains(name) &&
            !ui::askYesNo(QCoreApplication::translate(
                              "PresetChooser", "A preset named \"%1\" exists already. Replace it?")
                              .arg(name))) {
            proposal = name;
            continue;
        }
        return name;
    }
}

void PresetChooser::saveAs() {
    const QString name = askName(QCoreApplication::translate("PresetChooser", "Save Preset"),
                                 currentPreset(), QString());
    if (name.isEmpty())
        return;
    // Controls that do not write to the store as they change must be stored first, or
    // currentValues would miss them.
    m_storeShownChoices();
    presets::savePreset(name, presets::currentValues());
    presets::setLastUsedPreset(name);
    show(name);
}

void PresetChooser::rename() {
    const QString from = currentPreset();
    if (from.isEmpty())
        return;
    const QString to =
        askName(QCoreApplication::translate("PresetChooser", "Rename Preset"), from, from);
    if (to.isEmpty() || to == from)
        return;
    QString error;
    // askName asks about replacement only when the name differs from `from`, so reaching here
    // means replacing the existing preset was agreed.
    if (presets::presetNames().contains(to))
        presets::deletePreset(to); // replacing it was agreed
    if (!presets::renamePreset(from, to, &error)) {
        ui::showMessage(error);
        return;
    }
    show(to);
}

void PresetChooser::remove() {
    const QString name = currentPreset();
    if (name.isEmpty() ||
        !ui::askYesNo(
            QCoreApplication::translate("PresetChooser", "Delete the preset \"%1\"?").arg(name)))
        return;
    presets::deletePreset(name);
    // Only the list goes back to "(no preset)"; the window's controls keep their values.
    show(QString());
}

void PresetChooser::exportPreset() {
    const QString name = currentPreset();
    const std::optional<presets::Values> values = presets::presetValues(name);
    // Also returns when no preset is chosen and the store has no values for the empty name.
    if (!values)
        return;
    const QString path = ui::dialogs().saveFileName(
        QCoreApplication::translate("PresetChooser", "Export Preset"),
        QDir::home().filePath(name + QStringLiteral(".velatrix-preset")), fileFilter());
    if (path.isEmpty())
        return;
    // Written whole or not at all: a failed export leaves an earlier file as it was.
    QSaveFile file(path);
    // Any failing step, whether open, write or commit, leaves the target untouched, and the
    // message shows the QSaveFile's own error.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(presetFileText(name, *values).toUtf8()) < 0 || !file.commit()) {
        ui::showMessage(QCoreApplication::translate("PresetChooser",
                                                    "The preset could not be written to %1: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}

void PresetChooser::importPreset() {
    const QStringList paths =
        ui::dialogs().openFileNames(QCoreApplication::translate("PresetChooser", "Import Preset"),
                                    QDir::homePath(), fileFilter());
    if (paths.isEmpty())
        return;
    const PresetFileRead read = readPresetFile(paths.first());
    if (!read.error.isEmpty()) {
        ui::showMessage(
            QCoreApplication::translate("PresetChooser", "The preset file cannot be used: %1")
                .arg(read.error));
        return;
    }
    // The suggested name is the file name without its last suffix, for example "a.b" for
    // "a.b.velatrix-preset".
    const QString name = askName(QCoreApplication::translate("PresetChooser", "Import Preset"),
                                 QFileInfo(paths.first()).completeBaseName(), QString());
    if (name.isEmpty())
        return;
    // Unlike choose, the preset is saved and marked as last used before the window's choices are
    // stored; the values are then applied in the same order as choose.
    presets::savePreset(name, read.values);
    presets::setLastUsedPreset(name);
    m_storeShownChoices();
    presets::applyValues(read.values);
    m_showStoredChoices();
    show(name);
}
