#pragma once

#include "gui/menu/MenuBar.h"

#include <QObject>

#include <functional>

// The window's presets: the list in the menu bar's corner and the Presets menu. Choosing a
// preset writes its choices into the settings store, where every control keeps its value, and
// has the window show them again; the list then shows the preset, and shows it again at the
// next start. Save As… stores the window's choices as they are now; Export… writes the chosen
// preset as a preset file, Import… reads one (the batch's --preset-file takes the same files).
// Every question goes through the dialog seam.
class PresetChooser : public QObject {
    Q_OBJECT
public:
    // `showStoredChoices` makes the window's controls show what the store holds;
    // `storeShownChoices` writes into the store what the controls show and do not store as
    // they change, before a preset is saved or chosen.
    PresetChooser(const MainWindowMenu& menu, std::function<void()> showStoredChoices,
                  std::function<void()> storeShownChoices, QObject* parent = nullptr);

    // Fills the list from the store and shows the preset chosen last.
    void fill();

    // The preset the list shows; empty for none.
    QString currentPreset() const;

private:
    void choose(int index);
    void saveAs();
    void rename();
    void remove();
    void exportPreset();
    void importPreset();
    // Asks for a name until it is usable and not taken (or taken and replacing it is agreed);
    // empty when the person gave up.
    QString askName(const QString& title, const QString& suggestion, const QString& keeping);
    void show(const QString& name);
    void updateCommands();

    const MainWindowMenu& m_menu;
    std::function<void()> m_showStoredChoices;
    std::function<void()> m_storeShownChoices;
};
