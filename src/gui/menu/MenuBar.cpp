/*
 * Builds the main window's menu bar and returns its actions and preset box, unconnected, in a
 * MainWindowMenu for the window to wire up; aboutText supplies the About box's text. Two helpers
 * do the repeated work: menu adds a titled menu with an accessible name, and command adds an
 * action with a translated caption, an object name, a shortcut and a window-wide shortcut context.
 * Captions are marked with QT_TRANSLATE_NOOP in the "MenuBar" context and translated inside the
 * helpers, so that context must be the same in both places.
 */
#include "gui/menu/MenuBar.h"

#include "core/ui/ApplicationInfo.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace MenuBar {
namespace {

// Returns the action so create can keep it; each command starts with the window-wide context,
// which the Edit menu's list commands then replace.
QAction* command(QMenu* menu, const char* caption, const QKeySequence& keys, const char* name) {
    QAction* action = menu->addAction(QCoreApplication::translate("MenuBar", caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    // Shortcuts work while the focus is anywhere in the window, not only when the bar has it.
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

QMenu* menu(QMenuBar* bar, const char* caption, const char* name) {
    QMenu* m = bar->addMenu(QCoreApplication::translate("MenuBar", caption));
    m->setObjectName(QString::fromLatin1(name));
    QString plain = m->title();
    // The accessible name is the title without its mnemonic marker: "&File" is read out as "File".
    plain.remove(QLatin1Char('&'));
    m->setAccessibleName(plain);
    return m;
}

} // namespace

MainWindowMenu create(QWidget* window) {
    MainWindowMenu m;
    m.bar = new QMenuBar(window);
    // Each object name makes the item findable by name with QObject::findChild.
    m.bar->setObjectName(QStringLiteral("MenuBar"));
    m.bar->setAccessibleName(QCoreApplication::translate("MenuBar", "Menu bar"));
    // The bar belongs to the window on every system, so the window's height is the same
    // everywhere (no global menu takes it away).
    m.bar->setNativeMenuBar(false);

    QMenu* file = menu(m.bar, QT_TRANSLATE_NOOP("MenuBar", "&File"), "FileMenu");
    // Standard keys such as QKeySequence::Open take each platform's own binding for that command;
    // the others are fixed key strings.
    m.addFiles = command(file, QT_TRANSLATE_NOOP("MenuBar", "&Add PDF File(s)…"),
                         QKeySequence::Open, "AddFilesCommand");
    m.addFolder = command(file, QT_TRANSLATE_NOOP("MenuBar", "Add All PDF In &Folder…"),
                          QKeySequence(QStringLiteral("Ctrl+Shift+O")), "AddFolderCommand");
    m.clearList = command(file, QT_TRANSLATE_NOOP("MenuBar", "&Clear List"),
                          QKeySequence(QStringLiteral("Ctrl+Shift+Del")), "ClearListCommand");
    file->addSeparator();
    m.quit = command(file, QT_TRANSLATE_NOOP("MenuBar", "&Quit"),
                     QKeySequence(QStringLiteral("Ctrl+Q")), "QuitCommand");
    m.quit->setMenuRole(QAction::QuitRole);

    QMenu* edit = menu(m.bar, QT_TRANSLATE_NOOP("MenuBar", "&Edit"), "EditMenu");
    m.undoRemoval = command(edit, QT_TRANSLATE_NOOP("MenuBar", "&Undo Remove"), QKeySequence::Undo,
                            "UndoRemovalCommand");
    // Starts unusable; turning it on is left to whoever connects it.
    m.undoRemoval->setEnabled(false);
    edit->addSeparator();
    m.removeEntry = command(edit, QT_TRANSLATE_NOOP("MenuBar", "&Remove Entry"),
                            QKeySequence(Qt::Key_Delete), "RemoveEntryCommand");
    m.moveUp = command(edit, QT_TRANSLATE_NOOP("MenuBar", "Move Entry &Up"),
                       QKeySequence(QStringLiteral("Ctrl+Up")), "MoveUpCommand");
    m.moveDown = command(edit, QT_TRANSLATE_NOOP("MenuBar", "Move Entry &Down"),
                         QKeySequence(QStringLiteral("Ctrl+Down")), "MoveDownCommand");
    // WidgetShortcut replaces the window-wide context set by command(): the key fires only while a
    // widget this action was added to has the focus, so Delete and Ctrl+Up/Down pressed in a text
    // box stay with that box.
    for (QAction* listCommand : {m.removeEntry, m.moveUp, m.moveDown})
        listCommand->setShortcutContext(Qt::WidgetShortcut);

    QMenu* stamp = menu(m.bar, QT_TRANSLATE_NOOP("MenuBar", "&Stamp"), "StampMenu");
    m.moreOptions = command(stamp, QT_TRANSLATE_NOOP("MenuBar", "&More Options…"),
                            QKeySequence(QStringLiteral("Ctrl+M")), "MoreOptionsCommand");
    m.preview = command(stamp, QT_TRANSLATE_NOOP("MenuBar", "&Preview"),
                        QKeySequence(QStringLiteral("Ctrl+P")), "PreviewCommand");
    // Checkable and without a shortcut: its checked state is the whole setting, read by whoever
    // connects it.
    m.previewDocked = command(stamp, QT_TRANSLATE_NOOP("MenuBar", "Preview &Beside the Controls"),
                              QKeySequence(), "DockPreviewCommand");
    m.previewDocked->setCheckable(true);
    stamp->addSeparator();
    m.start = command(stamp, QT_TRANSLATE_NOOP("MenuBar", "Start &Stamping"),
                      QKeySequence(QStringLiteral("Ctrl+Return")), "StartCommand");
    m.stop = command(stamp, QT_TRANSLATE_NOOP("MenuBar", "S&top"), QKeySequence(Qt::Key_Escape),
                     "StopCommand");
    // Stop starts unusable, since no run is going when the bar is made.
    m.stop->setEnabled(false);
    stamp->addSeparator();
    m.removeStamps = command(stamp, QT_TRANSLATE_NOOP("MenuBar", "&Remove Stamps"), QKeySequence(),
                             "RemoveStampsCommand");
    m.removeStamps->setToolTip(QCoreApplication::translate(
        "MenuBar", "Takes this program's stamps off every file of the list, saving each as "
                   "NAME_Unstamped.pdf"));

    QMenu* presets = menu(m.bar, QT_TRANSLATE_NOOP("MenuBar", "&Presets"), "PresetsMenu");
    m.savePresetAs = command(presets, QT_TRANSLATE_NOOP("MenuBar", "&Save As…"), QKeySequence(),
                             "SavePresetAsCommand");
    m.renamePreset = command(presets, QT_TRANSLATE_NOOP("MenuBar", "&Rename…"), QKeySequence(),
                             "RenamePresetCommand");
    m.deletePreset = command(presets, QT_TRANSLATE_NOOP("MenuBar", "&Delete"), QKeySequence(),
                             "DeletePresetCommand");
    presets->addSeparator();
    m.exportPreset = command(presets, QT_TRANSLATE_NOOP("MenuBar", "&Export…"), QKeySequence(),
                             "ExportPresetCommand");
    m.importPreset = command(presets, QT_TRANSLATE_NOOP("MenuBar", "&Import…"), QKeySequence(),
                             "ImportPresetCommand");
    // The preset box sits in the bar's top-right corner instead of in a menu; it grows with its
    // longest entry but always keeps room for at least 16 characters.
    m.presetBox = new QComboBox(m.bar);
    m.presetBox->setObjectName(QStringLiteral("PresetBox"));
    m.presetBox->setAccessibleName(QCoreApplication::translate("MenuBar", "Preset"));
    m.presetBox->setToolTip(QCoreApplication::translate(
        "MenuBar", "Presets: choosing one sets every stamp choice as it was saved"));
    m.presetBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m.presetBox->setMinimumContentsLength(16);
    m.bar->setCornerWidget(m.presetBox, Qt::TopRightCorner);

    QMenu* help = menu(m.bar, QT_TRANSLATE_NOOP("MenuBar", "&Help"), "HelpMenu");
    m.help = command(help, QT_TRANSLATE_NOOP("MenuBar", "&Help"), QKeySequence::HelpContents,
                     "HelpCommand");
    m.about = command(help, QT_TRANSLATE_NOOP("MenuBar", "&About Velatrix"), QKeySequence(),
                      "AboutCommand");
    m.about->setMenuRole(QAction::AboutRole);

    // Placed by hand at the window's top, as wide as the window is now and as tall as the bar
    // wants to be; no layout is given the bar here.
    m.bar->setGeometry(0, 0, window->width(), m.bar->sizeHint().height());
    return m;
}

// %1 is the product name and %2 the version the build defines; the licence lines are part of the
// translatable text.
QString aboutText() {
    return QCoreApplication::translate(
               "MenuBar",
               "%1 %2\n"
               "Stamps a date, a time, your own text or a file's own dates onto many PDF files.\n"
               "\n"
               "This program ships with, and uses under their licences:\n"
               "Qt 6: LGPL-3.0\n"
               "qpdf: Apache-2.0\n"
               "HarfBuzz: MIT\n"
               "FriBidi: LGPL-2.1\n"
               "fontconfig: MIT-style (fontconfig licence)\n"
               "Fonts: each under the licence it was installed with on this system")
        .arg(ui::productName(), QStringLiteral(VELATRIX_VERSION));
}

} // namespace MenuBar
