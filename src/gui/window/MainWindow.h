#pragma once

#include "core/stamping/StampSettings.h"
#include "core/ui/WindowPointer.h"
#include "gui/menu/MenuBar.h"
#include "gui/window/MainWindowControls.h"

#include <QCursor>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class HelpWindow;
class MoreOptionsDialog;
class PointerRule;
class PresetChooser;
class PreviewWindow;
class QSplitter;
class RunDetailsDialog;
class StampJob;

// The program's one window. It creates its controls, runs its start-up sequence, and wires each
// control to the reaction that lives in its subsystem; it keeps no logic of its own.
//
// What it offers the rest of the program:
// - its mouse pointer (default, hourglass or the custom hand), which long work sets to the
//   hourglass and which busy checks read;
// - the stamp options as a StampSettings record, read afresh from the controls on each call;
// - its controls by name (controls()), among them the file list fileList and the progress
//   display progressBar, and the menu bar above them (menu());
// - closing(), emitted when the window closes, just before the program ends.
class MainWindow : public QWidget, public ui::WindowPointer, public StampSettingsProvider {
    Q_OBJECT
public:
    // `programFolder` holds the optional files beside the program (the skin "x/o.cjs", the hand
    // pointer "HAND-M.CUR"); empty means the folder of the running program.
    explicit MainWindow(const QString& programFolder = QString(), QWidget* parent = nullptr);
    ~MainWindow() override;

    const MainWindowControls& controls() const { return m_ui; }
    // The menu bar above the controls and its commands.
    const MainWindowMenu& menu() const { return m_menu; }
    // Stamp › Preview's window, the list behind the summary's "Details…", and the More Options
    // dialog while it is open (nullptr otherwise).
    PreviewWindow* previewWindow() const { return m_preview; }
    RunDetailsDialog* runDetails() const { return m_details; }
    MoreOptionsDialog* moreOptionsDialog() const { return m_moreOptions; }
    // The presets' list and commands.
    PresetChooser* presetChooser() const { return m_presets; }
    // Help › Help's window once it was asked for (nullptr before).
    HelpWindow* helpWindow() const { return m_help; }
    QString programFolder() const { return m_programFolder; }

    ui::PointerState pointer() const override { return m_pointer; }
    void setPointer(ui::PointerState state) override;

    // Every field from its control; the colour from the settings store ("Color", default 255).
    // Throws ui::StepError when the stored colour is not a 32-bit whole number.
    StampSettings readStampSettings() const override;

    // Puts the keyboard focus into the time box of a time stamp (stampTimeBox) or of a
    // date-and-time stamp (dateTimeTimeBox), for a run that finds the time there unusable.
    void focusStampTimeBox();
    void focusDateTimeTimeBox();

signals:
    // The window is closing and the program ends right after: work in progress stops and
    // cleans up here. Nothing is saved at this point; every choice is already stored.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void addFiles();
    void startStamping();
    void addFolder();
    void chooseOutputFolder();
    void showTimeNote();
    void clearList();
    void loadSampleFiles();
    void showTimeNoteForDateTime();
    void changeColor();
    void showHelp();
    void showHelpPage();
    void showMoreOptions();
    void showPreview();
    void stopStamping();
    void removeStamps();
    void showAbout();
    void undoRemoval();
    void removeEntry();
    void moveEntryUp();
    void moveEntryDown();
    void updateListCommands();
    void setPreviewDocked(bool docked);

private:
    class RunSettings;
    void connectMenu();
    void connectPreviewTriggers();
    void showRunning(bool running);
    // Locks (or frees) the controls whose values a run under way uses.
    void lockRunSettings(bool locked);
    QString previewFile() const;
    QStringList previewEarlierFiles() const;
    void useCustomText(const QString& text);
    void connectButtons();
    void installPointerRule();
    void placeOnScreen();
    void placePreview();
    void keepInsideScreen();
    void saveGeometryToSettings();

    QString m_programFolder;
    MainWindowControls m_ui;
    ui::PointerState m_pointer = ui::PointerState::Default;
    std::optional<QCursor> m_customPointer; // the hand picture; none means the arrow
    PointerRule* m_pointerRule = nullptr;
    std::unique_ptr<RunSettings> m_runSettings; // what a run reads: the window's, or removal
    std::unique_ptr<StampJob> m_stampJob;       // "Start Stamping" and "Remove Stamps"
    MainWindowMenu m_menu;
    PreviewWindow* m_preview = nullptr;
    RunDetailsDialog* m_details = nullptr;
    MoreOptionsDialog* m_moreOptions = nullptr;
    HelpWindow* m_help = nullptr; // created when first asked for
    PresetChooser* m_presets = nullptr;
    bool m_runSettingsLocked = false;       // a run is under way
    QSplitter* m_previewSplitter = nullptr; // the controls, and the preview while docked
};
