#pragma once

#include <QString>

class QAction;
class QComboBox;
class QMenuBar;
class QWidget;

// The menu bar above the window's original controls and its commands. The commands repeat the
// window's buttons (adding files, clearing the list, starting a run) and add those that have no
// button: More Options, the preview, stopping a run and the About box.
struct MainWindowMenu {
    QMenuBar* bar = nullptr;

    QAction* addFiles = nullptr;  // File › Add PDF File(s)…
    QAction* addFolder = nullptr; // File › Add All PDF In Folder…
    QAction* clearList = nullptr; // File › Clear List
    QAction* quit = nullptr;      // File › Quit

    // Edit: the selected entry of the list. Remove and the moves act while the list has the
    // keyboard focus (their keys belong to the text boxes elsewhere); Undo everywhere but in a
    // text box, which takes back its own typing.
    QAction* undoRemoval = nullptr; // Edit › Undo Remove
    QAction* removeEntry = nullptr; // Edit › Remove Entry
    QAction* moveUp = nullptr;      // Edit › Move Entry Up
    QAction* moveDown = nullptr;    // Edit › Move Entry Down

    QAction* moreOptions = nullptr;   // Stamp › More Options…
    QAction* preview = nullptr;       // Stamp › Preview
    QAction* previewDocked = nullptr; // Stamp › Preview Beside the Controls, checkable
    QAction* start = nullptr;         // Stamp › Start Stamping
    QAction* stop = nullptr;          // Stamp › Stop, usable only during a run
    // Stamp › Remove Stamps: the run over the list takes this program's stamps off each file,
    // writing NAME_Unstamped.pdf; not usable during a run.
    QAction* removeStamps = nullptr;

    // The presets: their list in the bar's right corner, above the stamp options, and the
    // commands that keep them.
    QComboBox* presetBox = nullptr;  // the stored presets; choosing one fills the controls
    QAction* savePresetAs = nullptr; // Presets › Save As…
    QAction* renamePreset = nullptr; // Presets › Rename…
    QAction* deletePreset = nullptr; // Presets › Delete
    QAction* exportPreset = nullptr; // Presets › Export…
    QAction* importPreset = nullptr; // Presets › Import…

    QAction* help = nullptr;  // Help › Help
    QAction* about = nullptr; // Help › About Velatrix
};

namespace MenuBar {

// Creates the bar at the top of `window`, as wide as the window, with every menu and command
// (mnemonics, shortcuts, accessible names). The commands are not connected.
MainWindowMenu create(QWidget* window);

// The About box's text: the product, its version, and the licences of what the program ships.
QString aboutText();

} // namespace MenuBar
