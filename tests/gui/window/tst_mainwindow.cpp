// The real main window, driven as a user drives it: start-up against a temporary settings
// store, clicks and typing on its controls, mouse movement, and the modal boxes answered by
// the scripted dialogs.
#include "ScriptedDialogs.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/stamping/RunChecks.h"
#include "core/stamping/StampText.h"
#include "core/ui/ApplicationInfo.h"
#include "core/ui/ErrorReport.h"
#include "gui/actions/ColorSwatch.h"
#include "gui/actions/SmallButtons.h"
#include "gui/filelist/FileList.h"
#include "gui/help/HelpWindow.h"
#include "gui/window/MainWindow.h"
#include "gui/window/ProgressBar.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <memory>

using ui::MessageIcon;
using ui::PointerState;

namespace {

// Builds the path of a test resource by appending `name` to the resources folder fixed at build
// time, e.g. resource("HAND-M.CUR") gives that folder plus "/HAND-M.CUR". The name is read as
// Latin-1.
QString resource(const char* name) {
    return QStringLiteral(VELATRIX_RESOURCES_DIR "/") + QString::fromLatin1(name);
}

// What the store file holds right now, read past the program's own store functions.
QStringList storedKeys() {
    // Opens the same file the program stores its settings in, as plain INI. The test then sees
    // what was actually written to disk, not what the program's own reading functions would make
    // of it.
    QSettings ini(settingsLocation(), QSettings::IniFormat);
    // Only the keys of the program's own group are listed; keys in other groups or at the top
    // level are not.
    ini.beginGroup(QStringLiteral("Velatrix"));
    // childKeys gives only the direct keys of the group. Sorting them makes the comparison with a
    // fixed, alphabetically ordered list independent of the order in which they were written.
    QStringList keys = ini.childKeys();
    keys.sort();
    return keys;
}

// The default output folder: the desktop folder where there is one, the home folder otherwise.
QString defaultFolder() {
    // The desktop location Qt reports may name a folder that does not exist. isDir decides between
    // it and the home folder, e.g. HOME=/h with no /h/Desktop gives "/h/".
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Native separators and a trailing separator, so the result compares equal to the text the
    // output folder box shows and to the stored "Output Folder".
    return QDir::toNativeSeparators(QFileInfo(desktop).isDir() ? desktop : QDir::homePath()) +
           QDir::separator();
}

// The enabled state of the six inputs that follow the stamp kind, in the order
// stampDatePicker, dateTimeDatePicker, stampTimeBox, dateTimeTimeBox, fileDateBox,
// fileDateLayoutBox, as a text like "100000".
QString kindInputs(const MainWindowControls& ui) {
    // One character per input in a fixed order: '1' when enabled, '0' when disabled. With only the
    // first date picker usable, the result is "100000".
    QString s;
    for (const QWidget* w : std::initializer_list<const QWidget*>{
             ui.stampDatePicker, ui.dateTimeDatePicker, ui.stampTimeBox, ui.dateTimeTimeBox,
             ui.fileDateBox, ui.fileDateLayoutBox})
        s += w->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    // The six-character text is compared whole against the rows of stampKindEnablingAndKeys, so
    // the order of the list above must match that table's column comment.
    return s;
}

// Reads the five stamp-kind flags Option3 to Option7 from the store in that order. An absent key
// reads as "(missing)", so a flag that was never written does not look like "False".
QString storedKindFlags() {
    QStringList flags;
    for (const char* k : {"Option3", "Option4", "Option5", "Option6", "Option7"})
        flags << readSetting(QString::fromLatin1(k), QStringLiteral("(missing)"));
    // Joined with commas, e.g. "True,False,False,False,False" after the date kind is chosen.
    return flags.join(QLatin1Char(','));
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    // Total paint events over every watched widget since this object was made; it is never reset.
    int count = 0;
    // Only counts. It returns the base class's result, so the paint event still reaches the widget
    // and the painting being measured really happens.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Each test function gets an empty store file, new scripted dialogs and an empty program folder
// from init(). start() builds the window on those, and calling it a second time within one test
// stands for a restart of the program on the same store.
class TestForm1 : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedDialogs> dialogs;
    // Handed to the window as the folder the program runs from. It stays empty unless a test first
    // writes a skin sheet or a pointer file into it.
    std::unique_ptr<QTemporaryDir> programFolder; // nothing optional beside the program
    // The window under test. start() replaces it and cleanup() destroys it.
    std::unique_ptr<MainWindow> form;

    // Destroys any earlier window before building the new one, so two windows never share the
    // store at once. An empty `folder` means the test's empty program folder.
    MainWindow& start(const QString& folder = QString()) {
        form.reset();
        form = std::make_unique<MainWindow>(folder.isEmpty() ? programFolder->path() : folder);
        form->show();
        // Failing to expose the window only warns here; checks that need a shown window fail on
        // their own afterwards.
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("window not exposed");
        return *form;
    }
    // Valid only after start() has made a window.
    const MainWindowControls& ui() const { return form->controls(); }

    // Application error reports are the message boxes titled "Application Error". Other messages,
    // such as notes or the about box, are left out.
    QList<ScriptedDialogs::Shown> errorReports() const {
        QList<ScriptedDialogs::Shown> reports;
        for (const auto& shown : dialogs->shownOfKind(QStringLiteral("message"))) {
            if (shown.title == QLatin1String("Application Error"))
                reports << shown;
        }
        return reports;
    }

private slots:
    // Runs before every test function and before every data row. Deleting the store file makes
    // each start see an empty store unless the test writes values first.
    void init() {
        QFile::remove(settingsLocation());
        // The scripted dialogs exist before any window does, so every box the window opens,
        // including boxes shown while it starts up, is answered and recorded.
        dialogs = std::make_unique<ScriptedDialogs>();
        programFolder = std::make_unique<QTemporaryDir>();
        // Without a temporary folder the test stops here instead of building a window on a bad
        // path.
        QVERIFY(programFolder->isValid());
    }
    // Tears down in the opposite order to set-up: the window first, then the dialogs, then the
    // program folder it was started on.
    void cleanup() {
        form.reset();
        dialogs.reset();
        programFolder.reset();
    }

    // ---- the window as designed -------------------------------------------------------

    void windowStartsAtDesignSizeWithCaptionIconAndFonts() {
        start();
        // 15960 x 6975 twips below the menu bar, and free to grow and to be maximised
        QCOMPARE(form->size(), QSize(1064, 465 + form->menu().bar->height()));
        // A maximum far above the design size shows that the window is not fixed at 1064 x 465.
        QVERIFY(form->maximumSize().width() > 4000);
        QVERIFY(form->maximumSize().height() > 4000);
        QVERIFY(form->windowFlags() & Qt::WindowMaximizeButtonHint);
        QCOMPARE(form->windowTitle(), QStringLiteral("Velatrix"));
        QVERIFY(!form->windowIcon().isNull());
        QCOMPARE(ui::applicationTitle(), QStringLiteral("Velatrix"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Velatrix"));

        // The option frames use 9-point Arial.
        QCOMPARE(ui().stampOptionFrame->font().family(), QStringLiteral("Arial"));
        QCOMPARE(ui().stampOptionFrame->font().pointSizeF(), 9.0);
        QVERIFY(ui().outputFolderBox->font().bold());
        // 11.25 points for the start button, in bold.
        QCOMPARE(ui().startButton->font().pointSizeF(), 11.25);
        QVERIFY(ui().startButton->font().bold());
        QCOMPARE(ui().stampDateTimeOption->text(),
                 QStringLiteral("Stamp Date && Time:")); // shows one "&"
        // The header text carries a leading space.
        QCOMPARE(ui().fileList->headerItem()->text(0), QStringLiteral(" PDF File(s)"));
        // The path column spans the list.
        QCOMPARE(ui().fileList->columnWidth(0), ui().fileList->viewport()->width());
        // Before any run the bar shows the literal words "Progress Bar" at value 0.
        QCOMPARE(ui().progressBar->text(), QStringLiteral("Progress Bar"));
        QCOMPARE(ui().progressBar->value(), 0);
    }

    // Each row gives a control's object name, its container ("Form1" stands for the window itself)
    // and its design rectangle in the container's coordinates.
    void controlsSitInTheirContainersAtTheirRectangles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QRect>("pixels");
        // twips / 15, rounded
        QTest::newRow("list") << "ListView1"
                              << "Form1" << QRect(8, 42, 520, 229);
        QTest::newRow("add files") << "PushButton1"
                                   << "Form1" << QRect(8, 277, 256, 27);
        QTest::newRow("swatch") << "Picture2"
                                << "Frame1" << QRect(16, 18, 110, 27);
        QTest::newRow("size box") << "Combo4"
                                  << "Frame3" << QRect(16, 20, 224, 23);
        QTest::newRow("custom text") << "Text5"
                                     << "Frame7" << QRect(32, 174, 465, 71);
        QTest::newRow("folder box") << "Text1"
                                    << "Frame6" << QRect(16, 21, 378, 23);
        // Below its option button now instead of over the button's lower edge.
        QTest::newRow("folder frame") << "Frame6"
                                      << "Frame9" << QRect(32, 40, 456, 54);
        QTest::newRow("start") << "PushButton2"
                               << "Form1" << QRect(536, 394, 520, 27);
        QTest::newRow("progress") << "ProgressBar1"
                                  << "Form1" << QRect(536, 429, 520, 27);
        QTest::newRow("help") << "PushButton11"
                              << "Form1" << QRect(8, 8, 520, 27);
        QTest::newRow("add folder") << "PushButton3"
                                    << "Form1" << QRect(272, 277, 256, 27);
        QTest::newRow("clear list") << "PushButton7"
                                    << "Form1" << QRect(8, 311, 256, 27);
        QTest::newRow("sample files") << "PushButton8"
                                      << "Form1" << QRect(272, 311, 256, 27);
        QTest::newRow("position frame") << "Frame2"
                                        << "Form1" << QRect(8, 343, 256, 55);
        QTest::newRow("position box") << "Combo2"
                                      << "Frame2" << QRect(16, 20, 225, 23);
        QTest::newRow("colour frame") << "Frame1"
                                      << "Form1" << QRect(272, 343, 256, 55);
        QTest::newRow("colour button") << "PushButton10"
                                       << "Frame1" << QRect(133, 18, 108, 27);
        QTest::newRow("font frame") << "Frame5"
                                    << "Form1" << QRect(8, 402, 256, 55);
        QTest::newRow("font box") << "Combo3"
                                  << "Frame5" << QRect(16, 20, 225, 23);
        QTest::newRow("size frame") << "Frame3"
                                    << "Form1" << QRect(272, 402, 256, 55);
        QTest::newRow("stamp option frame") << "Frame7"
                                            << "Form1" << QRect(536, 2, 520, 259);
        QTest::newRow("stamp date") << "DateTimePicker1"
                                    << "Frame7" << QRect(200, 20, 304, 25);
        QTest::newRow("stamp time") << "Text2"
                                    << "Frame7" << QRect(200, 52, 257, 25);
        QTest::newRow("time note") << "PushButton6"
                                   << "Frame7" << QRect(464, 52, 40, 23);
        QTest::newRow("date and time date") << "DateTimePicker2"
                                            << "Frame7" << QRect(200, 84, 113, 25);
        QTest::newRow("date and time time") << "Text3"
                                            << "Frame7" << QRect(320, 84, 137, 25);
        QTest::newRow("date and time note") << "PushButton9"
                                            << "Frame7" << QRect(464, 84, 40, 23);
        QTest::newRow("file date") << "Combo5"
                                   << "Frame7" << QRect(200, 116, 115, 23);
        QTest::newRow("file date layout") << "Combo1"
                                          << "Frame7" << QRect(347, 116, 157, 23);
        QTest::newRow("save option frame") << "Frame9"
                                           << "Form1" << QRect(536, 265, 520, 121);
        QTest::newRow("folder button") << "PushButton4"
                                       << "Frame6" << QRect(400, 20, 40, 23);
        // The hidden frame's top at 672 lies below the 465-pixel design height, so it sits outside
        // the window's visible area.
        QTest::newRow("hidden frame") << "Frame8"
                                      << "Form1" << QRect(16, 672, 176, 55);
    }
    // Finds the control and its container by object name, checks that one holds the other, then
    // compares the four edges with the design rectangle.
    void controlsSitInTheirContainersAtTheirRectangles() {
        QFETCH(QString, name);
        QFETCH(QString, container);
        QFETCH(QRect, pixels);
        start();
        auto* control = form->findChild<QWidget*>(name);
        QVERIFY(control);
        QWidget* inside =
            container == QLatin1String("Form1") ? form.get() : form->findChild<QWidget*>(container);
        QVERIFY(inside);
        // isAncestorOf also accepts controls nested in inner frames, not only direct children.
        QVERIFY(inside->isAncestorOf(control));
        // The window's own controls sit below the menu bar.
        if (container == QLatin1String("Form1"))
            pixels.translate(0, form->menu().bar->height());
        // The layouts place each control within a pixel or two of its design rectangle.
        const QRect placed(control->mapTo(inside, QPoint()), control->size());
        // Each edge may be off by up to 3 pixels. For the list, QRect(8, 42, 520, 229) has its
        // right edge at 8 + 520 − 1 = 527, so a placed right edge of 530 passes and 531 fails.
        const auto near = [](int a, int b) { return std::abs(a - b) <= 3; };
        // On failure the message gives the name and the actual x, y, width and height, so the data
        // row can be compared by eye.
        QVERIFY2(near(placed.left(), pixels.left()) && near(placed.top(), pixels.top()) &&
                     near(placed.right(), pixels.right()) && near(placed.bottom(), pixels.bottom()),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                .arg(name)
                                .arg(placed.x())
                                .arg(placed.y())
                                .arg(placed.width())
                                .arg(placed.height())));
    }

    // The file-property row holds a list, the word "With" and another list side by side: the
    // first list starts on the column every other box of the frame starts on, the second ends
    // where the "?" buttons end, the word shows whole between them, none covers another, and
    // each list opens wide enough for its longest entry.
    void fileDateRowLinesUpAndShowsEveryEntry() {
        start();
        // The file-date list starts on the same x as the date picker and the time box above it.
        QCOMPARE(ui().fileDateBox->x(), ui().stampDatePicker->x());
        QCOMPARE(ui().fileDateBox->x(), ui().stampTimeBox->x());
        // The layout list's right edge lines up with the right edge of the "?" button of the time
        // row.
        QCOMPARE(ui().fileDateLayoutBox->geometry().right(),
                 ui().timeNoteButton->geometry().right());
        // A label narrower than its size hint would cut "With" short.
        QVERIFY(ui().withLabel->width() >= ui().withLabel->sizeHint().width());
        // "With" starts right of the first list and ends left of the second, so the three do not
        // overlap.
        QVERIFY(ui().withLabel->x() > ui().fileDateBox->geometry().right());
        QVERIFY(ui().withLabel->geometry().right() < ui().fileDateLayoutBox->x());
        // All four controls of the row must lie inside the frame's contents rectangle. Each
        // control other than the option button must also stay clear of that button.
        for (const QWidget* control :
             std::initializer_list<const QWidget*>{ui().stampFilePropertyOption, ui().fileDateBox,
                                                   ui().withLabel, ui().fileDateLayoutBox}) {
            QVERIFY(ui().stampOptionFrame->contentsRect().contains(control->geometry()));
            if (control != ui().stampFilePropertyOption)
                QVERIFY2(!ui().stampFilePropertyOption->geometry().intersects(control->geometry()),
                         qPrintable(control->objectName()));
        }
        // The file dates differ at their ends ("Date Created", "Date Accessed"): the closed list
        // shows each whole.
        QVERIFY(ui().fileDateBox->width() >= ui().fileDateBox->sizeHint().width());
        // For both lists, the open popup's minimum width must be strictly wider than every entry
        // measured in the popup's own font.
        for (QComboBox* box : {ui().fileDateBox, ui().fileDateLayoutBox}) {
            // The popup view's font is used, not the box's, because the popup view is what draws
            // the entries when the list opens.
            const QFontMetrics metrics(box->view()->font());
            for (int row = 0; row < box->count(); ++row) {
                const int needed = metrics.horizontalAdvance(box->itemText(row));
                QVERIFY2(box->view()->minimumWidth() > needed,
                         qPrintable(QStringLiteral("%1: %2 <= %3")
                                        .arg(box->itemText(row))
                                        .arg(box->view()->minimumWidth())
                                        .arg(needed)));
            }
        }
    }

    // The menu bar: its menus and commands with their mnemonics and shortcuts.
    void menuBarOffersEveryCommand() {
        start();
        QMenuBar* bar = form->menu().bar;
        // The bar spans the full width of the window at its top edge.
        QCOMPARE(bar->geometry(), QRect(0, 0, form->width(), bar->height()));
        QStringList menus;
        QStringList commands;
        // Collects the menu titles and, for each command, "text|shortcut" in portable form, e.g.
        // "&Quit|Ctrl+Q". Commands without a shortcut end in a bare "|", and separators are
        // skipped.
        for (QAction* menuAction : bar->actions()) {
            menus << menuAction->text();
            for (QAction* command : menuAction->menu()->actions()) {
                if (!command->isSeparator())
                    commands << command->text() + QLatin1Char('|') +
                                    command->shortcut().toString(QKeySequence::PortableText);
            }
        }
        // Lists are compared whole, so the order of the menus and of their commands is checked as
        // well.
        QCOMPARE(menus, (QStringList{"&File", "&Edit", "&Stamp", "&Presets", "&Help"}));
        QCOMPARE(commands, (QStringList{"&Add PDF File(s)…|Ctrl+O",
                                        "Add All PDF In &Folder…|Ctrl+Shift+O",
                                        "&Clear List|Ctrl+Shift+Del",
                                        "&Quit|Ctrl+Q",
                                        "&Undo Remove|Ctrl+Z",
                                        "&Remove Entry|Del",
                                        "Move Entry &Up|Ctrl+Up",
                                        "Move Entry &Down|Ctrl+Down",
                                        "&More Options…|Ctrl+M",
                                        "&Preview|Ctrl+P",
                                        "Preview &Beside the Controls|",
                                        "Start &Stamping|Ctrl+Return",
                                        "S&top|Esc",
                                        "&Remove Stamps|",
                                        "&Save As…|",
                                        "&Rename…|",
                                        "&Delete|",
                                        "&Export…|",
                                        "&Import…|",
                                        "&Help|F1",
                                        "&About Velatrix|"}));
        // With no run under way the Stop command is disabled.
        QVERIFY(!form->menu().stop->isEnabled()); // no run under way
    }

    // The menu's commands do what the buttons do.
    void menuCommandsActLikeTheButtons() {
        start();
        // The path does not have to exist; the test below adds one to the list this way and the
        // list then counts it.
        ui().fileList->Add(QStringLiteral("/nowhere/a.pdf"));
        form->menu().clearList->trigger();
        QCOMPARE(ui().fileList->Count(), 0);
        // Start with an empty list shows exactly one message, "No files added.".
        form->menu().start->trigger();
        QCOMPARE(dialogs->messageTexts(), QStringList{"No files added."});
        // Forgets the message above, so the count below sees only the file dialog.
        dialogs->clear();
        form->menu().addFiles->trigger();
        // The Add Files command opens exactly one dialog of kind "openFiles", as its button does.
        QCOMPARE(dialogs->shownOfKind("openFiles").size(), 1);
    }

    // Enter, Return and Space press the button that has the focus.
    void keysPressTheFocusedButton_data() {
        // The key is kept as an int in the data table and turned back into a Qt::Key when the test
        // sends it.
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void keysPressTheFocusedButton() {
        QFETCH(int, key);
        start();
        // Keyboard focus only lands in the active window, so the window is activated and the test
        // waits for that before giving focus.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        ui().fileList->Add(QStringLiteral("/nowhere/a.pdf"));
        ui().clearListButton->setFocus(Qt::TabFocusReason);
        // Focus can arrive after further events, so QTRY keeps checking until it does or times
        // out.
        QTRY_VERIFY(ui().clearListButton->hasFocus());
        QTest::keyClick(ui().clearListButton, Qt::Key(key));
        // The list empties only through the button's action, so an empty list shows that the key
        // pressed the focused button.
        QTRY_COMPARE(ui().fileList->Count(), 0);
    }

    // "Clear List" in the menu can act only on a list with entries; undo only after a removal.
    void listCommandsFollowTheList() {
        // Traces the enabling: with no entries, Clear List and Undo are both off. One entry turns
        // Clear List on. Clearing turns Clear List off and Undo on. Undoing brings the entry back
        // and turns Undo off again.
        start();
        QVERIFY(!form->menu().clearList->isEnabled());
        QVERIFY(!form->menu().undoRemoval->isEnabled());
        ui().fileList->Add(QStringLiteral("/nowhere/a.pdf"));
        QVERIFY(form->menu().clearList->isEnabled());
        form->menu().clearList->trigger();
        QVERIFY(!form->menu().clearList->isEnabled());
        QVERIFY(form->menu().undoRemoval->isEnabled());
        // One undo brings back the whole cleared list of one entry.
        form->menu().undoRemoval->trigger();
        QCOMPARE(ui().fileList->Count(), 1);
        QVERIFY(form->menu().clearList->isEnabled());
        QVERIFY(!form->menu().undoRemoval->isEnabled());
    }

    // From the keyboard: the list's keys reorder and remove while it has the focus; Ctrl+Z takes
    // a removal back from anywhere but a text box, which takes back its own typing.
    void keyboardReordersRemovesAndUndoes() {
        start();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Three entries, a, b and c, in that order.
        for (const char* name : {"/in/a.pdf", "/in/b.pdf", "/in/c.pdf"})
            ui().fileList->Add(QString::fromLatin1(name));
        ui().fileList->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(ui().fileList->hasFocus());
        // Makes c, at index 2, the current entry.
        ui().fileList->setCurrentItem(ui().fileList->topLevelItem(2));
        // Ctrl+Up moves c one place up: a, c, b.
        QTest::keyClick(ui().fileList, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(ui().fileList->entryModel().Entries(),
                 (QStringList{"/in/a.pdf", "/in/c.pdf", "/in/b.pdf"}));
        // The menu's Move Down acts on the same current entry c and moves it back below b: a, b,
        // c.
        form->menu().moveDown->trigger();
        // ItemText counts from 1, so ItemText(3) is the third entry, c.
        QCOMPARE(ui().fileList->ItemText(3), QStringLiteral("/in/c.pdf"));
        // Delete removes the current entry c and leaves two.
        QTest::keyClick(ui().fileList, Qt::Key_Delete);
        QCOMPARE(ui().fileList->Count(), 2);

        // In a text box Ctrl+Z is the box's own.
        ui().customTextBox->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(ui().customTextBox->hasFocus());
        const QString before = ui().customTextBox->toPlainText();
        // Typing "x" and then pressing Ctrl+Z inside the box undoes the typing. The list keeps its
        // two entries, so the window's undo did not act.
        QTest::keyClicks(ui().customTextBox, QStringLiteral("x"));
        QTest::keyClick(ui().customTextBox, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ui().customTextBox->toPlainText(), before);
        QCOMPARE(ui().fileList->Count(), 2);
        // Delete there deletes text, not entries.
        QTest::keyClick(ui().customTextBox, Qt::Key_Delete);
        QCOMPARE(ui().fileList->Count(), 2);

        // From a button, Ctrl+Z goes to the window's undo.
        ui().helpButton->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(ui().helpButton->hasFocus());
        QTest::keyClick(ui().helpButton, Qt::Key_Z, Qt::ControlModifier);
        // The removed c comes back at its old place at the end.
        QCOMPARE(ui().fileList->entryModel().Entries(),
                 (QStringList{"/in/a.pdf", "/in/b.pdf", "/in/c.pdf"}));
    }

    // Tab passes each date box in one step.
    void tabPassesTheDateBoxesOnce_data() {
        // The rows name the two date pickers by object name.
        QTest::addColumn<QString>("name");
        QTest::newRow("date") << "DateTimePicker1";
        QTest::newRow("date of date and time") << "DateTimePicker2";
    }
    void tabPassesTheDateBoxesOnce() {
        QFETCH(QString, name);
        start();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto* picker = form->findChild<QDateEdit*>(name);
        QVERIFY(picker);
        // Only the first picker is enabled for the default date kind ("100000"), so the picker is
        // enabled here to let it take the focus.
        picker->setEnabled(true);
        picker->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(picker->hasFocus());
        // A single Tab leaves the picker instead of stepping through its day, month and year
        // sections.
        QTest::keyClick(picker, Qt::Key_Tab);
        QVERIFY(!picker->hasFocus());
        // Shift+Tab from whichever widget got the focus comes back to the picker.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(picker->hasFocus());
        // Shift+Tab from the picker leaves it backwards, also in one step.
        QTest::keyClick(picker, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(!picker->hasFocus());
    }

    void aboutNamesVersionAndLicences() {
        start();
        form->menu().about->trigger();
        // Exactly one message box, the about box.
        const auto shown = dialogs->shownOfKind("message");
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().title, QStringLiteral("About Velatrix"));
        // Each part is checked as a substring. The version is checked only up to its major number
        // and point, so any minor version passes.
        for (const char* part : {"Velatrix 1.", "Qt 6: LGPL-3.0", "qpdf: Apache-2.0",
                                 "HarfBuzz: MIT", "FriBidi: LGPL-2.1", "fontconfig: MIT", "Fonts"})
            QVERIFY2(shown.first().text.contains(QLatin1String(part)), part);
    }

    // Every control a user can reach has a name that assistive technology announces.
    void everyControlHasAnAccessibleName() {
        start();
        for (QWidget* control : form->findChildren<QWidget*>()) {
            // Reachable means it takes focus in some way, or it is a label or a colour swatch,
            // which are read out although they take no focus.
            const bool reachable = control->focusPolicy() != Qt::NoFocus ||
                                   qobject_cast<QLabel*>(control) ||
                                   qobject_cast<ColorSwatch*>(control);
            // Skips top-level windows, controls of windows not shown, unnamed widgets and Qt's own
            // internal children, whose names start with "qt_".
            if (!reachable || control->isWindow() || !control->window()->isVisible() ||
                control->objectName().isEmpty() || control->objectName().startsWith("qt_"))
                continue;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            QVERIFY(accessible);
            // On failure the message names the control that has no accessible name.
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(),
                     qPrintable(control->objectName()));
        }
        // The file-date list's accessible name is checked word for word.
        QCOMPARE(ui().fileDateBox->accessibleName(), QStringLiteral("Which date of the file"));
    }

    // Screen readers hear a drop-down list by its label and the entry it shows as its value.
    void listBoxesAreNamedByTheirLabels_data() {
        // Each row pairs a list's object name with the accessible name expected for it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("position") << "Combo2"
                                  << "Location Of Stamp";
        QTest::newRow("font") << "Combo3"
                              << "Font Type";
        QTest::newRow("font size") << "Combo4"
                                   << "Font Size";
        QTest::newRow("file date") << "Combo5"
                                   << "Which date of the file";
        QTest::newRow("file date layout") << "Combo1"
                                          << "Layout of the file's date";
    }
    void listBoxesAreNamedByTheirLabels() {
        QFETCH(QString, name);
        QFETCH(QString, label);
        start();
        auto* box = form->findChild<QComboBox*>(name);
        QVERIFY(box);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
        QVERIFY(accessible);
        // The accessible role must be ComboBox, so screen readers treat it as a drop-down list.
        QCOMPARE(accessible->role(), QAccessible::ComboBox);
        QCOMPARE(accessible->text(QAccessible::Name), label);
        // A non-empty current text keeps the Value check from passing as empty against empty.
        QVERIFY(!box->currentText().isEmpty());
        QCOMPARE(accessible->text(QAccessible::Value), box->currentText());
    }

    // The swatch tells its colour in words; the box that never shows is not exposed.
    void swatchTellsItsColourAndHiddenBoxIsNotExposed() {
        start();
        // The value's bytes run blue, green, red from high to low: 0xFF8000 has blue FF = 255,
        // green 80 = 128 and red 00 = 0.
        ui().colorSwatch->setColorValue(0x00FF8000); // blue 255, green 128, red 0
        QAccessibleInterface* swatch = QAccessible::queryAccessibleInterface(ui().colorSwatch);
        QVERIFY(swatch);
        QCOMPARE(swatch->text(QAccessible::Name), QStringLiteral("Font Color"));
        // The description gives the hex colour in red, green, blue order, #0080FF, the reverse of
        // the stored byte order.
        QCOMPARE(swatch->text(QAccessible::Description),
                 QStringLiteral("Red 0, green 128, blue 255 (#0080FF)"));
        QAccessibleInterface* hidden =
            QAccessible::queryAccessibleInterface(ui().showMillisecondsBox);
        QVERIFY(hidden);
        QVERIFY(hidden->state().invisible);
        // The frame that holds the box is not visible either.
        QVERIFY(!ui().timeOptionFrame->isVisible());
    }

    void fixedListsInTheirOrder() {
        start();
        // 11 positions, with Reverse-Diagonal at index 9 and Center last at index 10.
        QCOMPARE(ui().positionBox->count(), 11);
        QCOMPARE(ui().positionBox->itemText(9), QStringLiteral("Reverse-Diagonal"));
        QCOMPARE(ui().positionBox->itemText(10), QStringLiteral("Center"));
        QCOMPARE(ui().fontBox->count(), 14);
        QCOMPARE(ui().fontBox->itemText(13), QStringLiteral("ZapfDingbats"));
        // 65 sizes from 8 to 72, which is 72 − 8 + 1 entries.
        QCOMPARE(ui().fontSizeBox->count(), 65);
        QCOMPARE(ui().fontSizeBox->itemText(0), QStringLiteral("8"));
        QCOMPARE(ui().fontSizeBox->itemText(64), QStringLiteral("72"));
        QCOMPARE(ui().fileDateBox->itemText(2), QStringLiteral("Date Accessed"));
        // Index 1 of the layout list is "Datestamp And Timestamp"; other tests pick it by that
        // index.
        QCOMPARE(ui().fileDateLayoutBox->itemText(1), QStringLiteral("Datestamp And Timestamp"));
    }

    // ---- start-up and restore -----------------------------------------------------------

    void firstStartWithEmptyStore() {
        start();
        // An empty store is not an error: nothing is shown at all. On failure the message lists
        // whatever texts were shown.
        QVERIFY2(dialogs->shown().isEmpty(), qPrintable(dialogs->messageTexts().join("\n")));
        QVERIFY(ui().stampDateOption->isChecked());
        QVERIFY(ui().saveToFolderOption->isChecked());
        QCOMPARE(ui().outputFolderBox->text(), defaultFolder());
        QCOMPARE(ui().fontSizeBox->currentText(), QStringLiteral("36"));
        QCOMPARE(ui().positionBox->currentText(), QStringLiteral("Top"));
        QCOMPARE(ui().fontBox->currentText(), QStringLiteral("Times-Roman"));
        QCOMPARE(ui().fileDateBox->currentText(), QStringLiteral("Date Created"));
        QCOMPARE(ui().fileDateLayoutBox->currentText(), QStringLiteral("Timestamp And Datestamp"));
        // 255 is red 255 with green and blue 0 in the blue-green-red byte order, so the swatch
        // paints pure red.
        QCOMPARE(ui().colorSwatch->colorValue(), 255);
        QCOMPARE(ui().colorSwatch->palette().color(QPalette::Window), QColor(Qt::red));
        QVERIFY(!ui().showMillisecondsBox->isChecked());
        QVERIFY(ui().customTextBox->toPlainText().isEmpty());
        QCOMPARE(ui().stampDatePicker->date(), QDate::currentDate());
        QCOMPARE(ui().dateTimeDatePicker->date(), QDate::currentDate());
        // Both time boxes start as HH:MM:SS with two digits each.
        const QRegularExpression clock(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
        for (const QLineEdit* box : {ui().stampTimeBox, ui().dateTimeTimeBox}) {
            QVERIFY2(clock.match(box->text()).hasMatch(), qPrintable(box->text()));
            const QTime shown = QTime::fromString(box->text(), QStringLiteral("HH:mm:ss"));
            // The shown time is at most 5 seconds from now, which allows for a slow start.
            QVERIFY(qAbs(shown.secsTo(QTime::currentTime())) < 5);
        }
        // The stamp-kind enabling holds for "Stamp Date:" although no button changed state.
        QCOMPARE(kindInputs(ui()), QStringLiteral("100000"));
        QVERIFY(ui().outputFolderFrame->isEnabled());

        // Exactly the restored lists, the size, the folder, the two time boxes and the sample
        // list (empty: there is no Samples folder beside this program) were written.
        const QStringList expected = {"Combo1",        "Combo3",       "Combo5",
                                      "Output Folder", "Position",     "Size",
                                      "Snapshot",      "Stamp Time 1", "Stamp Time 2"};
        // The stored keys are compared whole, so a key written at start-up that is not listed, or
        // a listed one that is not written, fails.
        QCOMPARE(storedKeys(), expected);
        // The layout list is stored by its text, while the position (the "0" below) is stored by
        // its index.
        QCOMPARE(readSetting("Combo1"), QStringLiteral("Timestamp And Datestamp"));
        QCOMPARE(readSetting("Position"), QStringLiteral("0"));
        QCOMPARE(readSetting("Size"), QStringLiteral("36"));
        QCOMPARE(readSetting("Output Folder"), defaultFolder());
    }

    void restartRestoresTimeKindAndSourceFolder() {
        start();
        // The clicks store straight away: Option8 "False" and Option9 "True" mean the output goes
        // beside the original.
        QTest::mouseClick(ui().stampTimeOption, Qt::LeftButton);
        QTest::mouseClick(ui().saveBesideOriginalOption, Qt::LeftButton);
        QCOMPARE(readSetting("Option8"), QStringLiteral("False"));
        QCOMPARE(readSetting("Option9"), QStringLiteral("True"));

        // init() does not run between the two starts, so the second window reads what the first
        // one wrote.
        start(); // a new start on the same store
        QVERIFY(dialogs->shown().isEmpty());
        QVERIFY(ui().stampTimeOption->isChecked());
        QVERIFY(!ui().stampDateOption->isChecked());
        QVERIFY(ui().saveBesideOriginalOption->isChecked());
        QVERIFY(!ui().saveToFolderOption->isChecked());
        // Beside-the-original turns off the folder frame, the box and its button.
        QVERIFY(!ui().outputFolderFrame->isEnabled());
        QVERIFY(!ui().outputFolderBox->isEnabled());
        QVERIFY(!ui().outputFolderButton->isEnabled());
        // For the time kind only the stamp time box is usable.
        QCOMPARE(kindInputs(ui()), QStringLiteral("001000"));
    }

    void customTextAndTimesAreNotRestored() {
        start();
        ui().customTextBox->setPlainText(QStringLiteral("CONFIDENTIAL"));
        ui().stampTimeBox->setText(QStringLiteral("11:11:11"));
        // The custom text and the time are both written to the store as soon as they change.
        QCOMPARE(readSetting("Text5"), QStringLiteral("CONFIDENTIAL"));
        QCOMPARE(readSetting("Stamp Time 1"), QStringLiteral("11:11:11"));
        // After the restart the custom text is empty although "Text5" was stored.
        start();
        QVERIFY(ui().customTextBox->toPlainText().isEmpty());
        // The time box shows the current time again. The second condition covers the one second in
        // which the current time really is 11:11:11.
        QVERIFY(ui().stampTimeBox->text() != QLatin1String("11:11:11") ||
                QTime::currentTime().toString("HH:mm:ss") == QLatin1String("11:11:11"));
    }

    void oneBadStoredValueCostsOneReport_data() {
        // The bad value is written over one key of an otherwise good store.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("badValue");
        // `line` is the number expected in the error report's place text.
        QTest::addColumn<int>("line");
        // What the store holds afterwards: "(bad)" the bad value untouched, "(any)" rewritten
        // by a later reaction, else the value the window shows in its place.
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("position outside the list") << "Position"
                                                   << "25" << 166 << "0";
        QTest::newRow("position not a number") << "Position"
                                               << "abc" << 166 << "0";
        QTest::newRow("colour not a number") << "Color"
                                             << "red" << 168 << "255";
        // 4294967296 is 2 to the power of 32, one more than the largest 32-bit value.
        QTest::newRow("colour beyond 32 bits") << "Color"
                                               << "4294967296" << 168 << "255";
        QTest::newRow("background type") << "Background Type"
                                         << "x" << 172 << "(bad)";
        QTest::newRow("stamp kind flag") << "Option4"
                                         << "maybe" << 180 << "(bad)";
        QTest::newRow("check box state") << "Check1"
                                         << "7" << 188 << "(bad)";
        QTest::newRow("file date outside") << "Combo5"
                                           << "3" << 204 << "0";
        // The layout is matched by text, so a text matching no entry leaves the default layout
        // shown and stored.
        QTest::newRow("layout matches nothing") << "Combo1"
                                                << "Sideways" << 214 << "Timestamp And Datestamp";
        QTest::newRow("save mode flag") << "Option8"
                                        << "yes" << 216 << "(any)";
        QTest::newRow("font outside") << "Combo3"
                                      << "-1" << 254 << "0";
    }
    // Writes a full set of good values, spoils one of them, starts once, and expects exactly one
    // report. Everything not tied to the spoiled key must still come back.
    void oneBadStoredValueCostsOneReport() {
        QFETCH(QString, key);
        QFETCH(QString, badValue);
        QFETCH(int, line);
        QFETCH(QString, storedAfter);
        // The good set traced: Position 9 is Reverse-Diagonal, Color 65280 (0x00FF00) is green,
        // Option4 True is the time kind, Check1 1 shows milliseconds, Combo5 2 is Date Accessed,
        // Combo3 5 is Helvetica-Bold, and Option8/Option9 False/True save beside the original.
        const QList<QPair<QString, QString>> good = {
            {"Position", "9"},       {"Color", "65280"},   {"Option3", "False"},
            {"Option4", "True"},     {"Check1", "1"},      {"Combo5", "2"},
            {"Combo1", "datestamp"}, {"Option8", "False"}, {"Option9", "True"},
            {"Combo3", "5"},         {"Size", "48"},       {"Output Folder", "/srv/out/"}};
        for (const auto& [k, v] : good)
            writeSetting(k, v);
        // Writing the key again replaces its good value, so exactly one stored value is bad.
        writeSetting(key, badValue);

        start();

        const auto reports = errorReports();
        QCOMPARE(reports.size(), 1);
        // The report is the only box shown, so a bad value does not lead to further messages.
        QCOMPARE(dialogs->shown().size(), 1);
        QCOMPARE(reports[0].icon, MessageIcon::Exclamation);
        QCOMPARE(reports[0].buttons, ui::MessageButtons::Ok);
        // The place text with its surrounding CR LF and CR CR, and `line` from the data row.
        const QString where =
            QStringLiteral("\r\nin Quorvel2021/08/31.Form1.Form_Load at line %1\r\r").arg(line);
        QVERIFY2(reports[0].text.contains(where), qPrintable(reports[0].text));
        // The report quotes the bad value as stored.
        QVERIFY2(reports[0].text.contains(badValue), qPrintable(reports[0].text));

        // Everything else came back.
        if (key != "Position")
            QCOMPARE(ui().positionBox->currentText(), QStringLiteral("Reverse-Diagonal"));
        else
            QCOMPARE(ui().positionBox->currentText(), QStringLiteral("Top")); // shows a choice
        if (key != "Color")
            QCOMPARE(ui().colorSwatch->colorValue(), 65280);
        if (key != "Option4")
            QVERIFY(ui().stampTimeOption->isChecked());
        if (key != "Check1")
            QVERIFY(ui().showMillisecondsBox->isChecked());
        if (key != "Combo5")
            QCOMPARE(ui().fileDateBox->currentIndex(), 2);
        if (key != "Combo1")
            QCOMPARE(ui().fileDateLayoutBox->currentText(), QStringLiteral("Datestamp"));
        if (key != "Combo3")
            QCOMPARE(ui().fontBox->currentText(), QStringLiteral("Helvetica-Bold"));
        // This holds also in the row where Option8 is "yes", because Option9 is still "True".
        QVERIFY(ui().saveBesideOriginalOption->isChecked());
        QVERIFY(!ui().outputFolderFrame->isEnabled());
        QCOMPARE(ui().fontSizeBox->currentText(), QStringLiteral("48"));
        QCOMPARE(ui().outputFolderBox->text(), QStringLiteral("/srv/out/"));
        // "(bad)" means the start left the bad value as it was; any other text except "(any)" is
        // the value the window wrote in its place.
        if (storedAfter == QLatin1String("(bad)"))
            QCOMPARE(readSetting(key), badValue);
        else if (storedAfter != QLatin1String("(any)"))
            QCOMPARE(readSetting(key), storedAfter);

        // A value shown in place of a bad one was stored: the next start has nothing to report,
        // and the colour the swatch shows is the colour a run uses.
        if (storedAfter == QLatin1String("(bad)") || storedAfter == QLatin1String("(any)"))
            return;
        // Only boxes of the second start are counted from here.
        dialogs->clear();
        start();
        QVERIFY2(dialogs->shown().isEmpty(), qPrintable(dialogs->messageTexts().join("\n")));
        // readStampSettings reads the colour from the store, so agreeing with the swatch shows the
        // stored colour was rewritten.
        QCOMPARE(form->readStampSettings().colorValue, ui().colorSwatch->colorValue());
    }

    void sizeComesBackAsTyped_data() {
        // Typed sizes that are not in the list.
        QTest::addColumn<QString>("typed");
        QTest::newRow("beyond the list") << "100";
        QTest::newRow("not a number") << "abc";
        // Sizes 70 to 72 start with it: the box must not complete the typing to one of them.
        QTest::newRow("below the list, a listed size's first digit") << "7";
    }
    void sizeComesBackAsTyped() {
        QFETCH(QString, typed);
        start();
        // Typed as a user types: into the focused box of the active window, then leaving it.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        ui().fontSizeBox->lineEdit()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(ui().fontSizeBox->lineEdit()->hasFocus());
        // Selecting all first makes the typing replace the shown "36" instead of adding to it.
        ui().fontSizeBox->lineEdit()->selectAll();
        QTest::keyClicks(ui().fontSizeBox->lineEdit(), typed);
        // Tab leaves the box, which ends the editing as a user's leaving would.
        QTest::keyClick(ui().fontSizeBox->lineEdit(), Qt::Key_Tab);
        // The box keeps exactly what was typed: "7" is not completed to 70, and "100" is not cut
        // back.
        QCOMPARE(ui().fontSizeBox->currentText(), typed);
        QCOMPARE(readSetting("Size"), typed);
        QCOMPARE(form->readStampSettings().fontSize, typed);
        // Unlike a bad position, a size outside the list comes back after a restart without a
        // report.
        start();
        QVERIFY(dialogs->shown().isEmpty());
        QCOMPARE(ui().fontSizeBox->currentText(), typed);
    }

    void pickingASizeStoresIt() {
        start();
        // Picking a listed entry by its index stores its text, "12".
        ui().fontSizeBox->setCurrentIndex(ui().fontSizeBox->findText(QStringLiteral("12")));
        QCOMPARE(readSetting("Size"), QStringLiteral("12"));
    }

    void skinFile_data() {
        QTest::addColumn<bool>("present");
        QTest::newRow("absent") << false;
        QTest::newRow("present") << true;
    }
    void skinFile() {
        QFETCH(bool, present);
        // A sheet that colours button text, so its presence is plain to see.
        const QString sheet = QStringLiteral("QPushButton { color: rgb(10, 20, 30); }");
        if (present) {
            // Writes the sheet into the program folder before start(), under the name the window
            // reads its skin from.
            QVERIFY(QDir(programFolder->path()).mkpath(QStringLiteral("x")));
            QFile file(programFolder->filePath(QStringLiteral("x/o.cjs")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(sheet.toUtf8());
        }
        start();
        QVERIFY(dialogs->shown().isEmpty());
        // With a skin the controls paint the palette's button colour; without one they paint
        // white.
        const QColor expected =
            present ? QApplication::palette().color(QPalette::Button) : QColor(Qt::white);
        // Guards the check: were the palette's button colour white, the "present" row could not
        // tell skin from no skin.
        QVERIFY(expected != QColor(Qt::white) || !present);
        for (const QWidget* w : std::initializer_list<const QWidget*>{
                 form.get(), ui().stampOptionFrame, ui().outputFolderFrame, ui().stampDateOption,
                 ui().stampTimeOption, ui().saveToFolderOption, ui().showMillisecondsBox,
                 ui().withLabel})
            QCOMPARE(w->palette().color(w->backgroundRole()), expected); // what it paints
        // The window's style sheet is the file's text exactly, or empty without the file.
        QCOMPARE(form->styleSheet(), present ? sheet : QString());
    }

    // ---- option reactions ---------------------------------------------------------------

    void stampKindEnablingAndKeys_data() {
        QTest::addColumn<QString>("button");
        // The columns are which inputs are enabled, as kindInputs writes them, and the stored
        // Option3..Option7 flags.
        QTest::addColumn<QString>(
            "inputs"); // Picker1 Picker2 stampTimeBox dateTimeTimeBox fileDateBox fileDateLayoutBox
        QTest::addColumn<QString>("keys");
        // Each kind sets its own flag "True" and the other four "False".
        QTest::newRow("date") << "Option3"
                              << "100000"
                              << "True,False,False,False,False";
        QTest::newRow("time") << "Option4"
                              << "001000"
                              << "False,True,False,False,False";
        QTest::newRow("date and time") << "Option5"
                                       << "010100"
                                       << "False,False,True,False,False";
        QTest::newRow("custom text") << "Option6"
                                     << "000000"
                                     << "False,False,False,True,False";
        QTest::newRow("file property") << "Option7"
                                       << "000011"
                                       << "False,False,False,False,True";
    }
    void stampKindEnablingAndKeys() {
        QFETCH(QString, button);
        QFETCH(QString, inputs);
        QFETCH(QString, keys);
        start();
        // Come from another kind, so that the click changes the selection.
        auto* other =
            button == "Option6" ? ui().stampFilePropertyOption : ui().stampCustomTextOption;
        QTest::mouseClick(other, Qt::LeftButton);
        QTest::mouseClick(form->findChild<QRadioButton*>(button), Qt::LeftButton);
        QCOMPARE(kindInputs(ui()), inputs);
        QCOMPARE(storedKindFlags(), keys);
        // The custom text box and the two "?" buttons stay enabled whatever the kind.
        QVERIFY(ui().customTextBox->isEnabled());
        QVERIFY(ui().timeNoteButton->isEnabled());
        QVERIFY(ui().dateTimeNoteButton->isEnabled());

        // The kind and its enabling come back from the store on a new start.
        start(); // the same kind and its enabling come back
        QVERIFY(form->findChild<QRadioButton*>(button)->isChecked());
        QCOMPARE(kindInputs(ui()), inputs);
    }

    void saveModeEnablesTheFolderBox() {
        start();
        // Option8 and Option9 are always written as a pair, one "True" and the other "False".
        QTest::mouseClick(ui().saveBesideOriginalOption, Qt::LeftButton);
        QVERIFY(!ui().outputFolderBox->isEnabled());
        QVERIFY(!ui().outputFolderButton->isEnabled());
        QCOMPARE(readSetting("Option8"), QStringLiteral("False"));
        QCOMPARE(readSetting("Option9"), QStringLiteral("True"));
        // The save mode reaches the stamp settings as OutputMode::SourceFolder here and as
        // ChosenFolder after the second click.
        QCOMPARE(form->readStampSettings().outputMode, OutputMode::SourceFolder);
        QTest::mouseClick(ui().saveToFolderOption, Qt::LeftButton);
        QVERIFY(ui().outputFolderBox->isEnabled());
        QVERIFY(ui().outputFolderButton->isEnabled());
        QCOMPARE(readSetting("Option8"), QStringLiteral("True"));
        QCOMPARE(readSetting("Option9"), QStringLiteral("False"));
        QCOMPARE(form->readStampSettings().outputMode, OutputMode::ChosenFolder);
    }

    void everyOptionControlStoresItsValue() {
        start();
        ui().showMillisecondsBox
            ->click(); // the box lies outside the window; only the program reaches it
        QCOMPARE(readSetting("Check1"), QStringLiteral("1"));
        // Position and font are stored by index ("9", "13"); the layout list below is stored by
        // text.
        ui().positionBox->setCurrentIndex(9);
        QCOMPARE(readSetting("Position"), QStringLiteral("9"));
        ui().fontBox->setCurrentIndex(13);
        QCOMPARE(readSetting("Combo3"), QStringLiteral("13"));
        ui().fileDateBox->setCurrentIndex(1);
        QCOMPARE(readSetting("Combo5"), QStringLiteral("1"));
        // Index 3 of the layout list is stored as "Datestamp".
        ui().fileDateLayoutBox->setCurrentIndex(3);
        QCOMPARE(readSetting("Combo1"), QStringLiteral("Datestamp"));
        // An empty folder box is stored empty.
        ui().outputFolderBox->clear();
        QCOMPARE(readSetting("Output Folder"), QString()); // nothing is validated
        QTest::keyClicks(ui().outputFolderBox, QStringLiteral("/no/such"));
        QCOMPARE(readSetting("Output Folder"), QStringLiteral("/no/such"));
        // The date-and-time kind enables the second time box, so the typed keys reach it.
        QTest::mouseClick(ui().stampDateTimeOption,
                          Qt::LeftButton); // the box is usable for date and time
        ui().dateTimeTimeBox->selectAll();
        // "25:99" is stored as typed although it is no valid time.
        QTest::keyClicks(ui().dateTimeTimeBox, QStringLiteral("25:99"));
        QCOMPARE(readSetting("Stamp Time 2"), QStringLiteral("25:99"));
        // A line break in the custom text is stored as a newline.
        ui().customTextBox->setPlainText(QStringLiteral("line one\nline two"));
        QCOMPARE(readSetting("Text5"), QStringLiteral("line one\nline two"));
    }

    void stampSettingsComeFromTheControls() {
        start();
        QTest::mouseClick(ui().stampFilePropertyOption, Qt::LeftButton);
        ui().positionBox->setCurrentIndex(9);
        // Font index 8 is Courier.
        ui().fontBox->setCurrentIndex(8);
        ui().fileDateBox->setCurrentIndex(2);
        // Layout index 1 is "Datestamp And Timestamp"; the settings carry its text, not the index.
        ui().fileDateLayoutBox->setCurrentIndex(1);
        ui().outputFolderBox->setText(QStringLiteral("/out/"));
        // The "&" goes through as a plain character.
        ui().customTextBox->setPlainText(QStringLiteral("A & B"));
        StampSettings s = form->readStampSettings();
        QCOMPARE(s.stampKind, std::optional<StampKind>(StampKind::FileProperty));
        QCOMPARE(s.positionIndex, 9);
        QCOMPARE(s.positionName, QStringLiteral("Reverse-Diagonal"));
        QCOMPARE(s.fontName, QStringLiteral("Courier"));
        QCOMPARE(s.fileDateSource, 2);
        QCOMPARE(s.fileDateLayout, QStringLiteral("Datestamp And Timestamp"));
        QCOMPARE(s.outputFolder, QStringLiteral("/out/"));
        QCOMPARE(s.customText, QStringLiteral("A & B"));
        QCOMPARE(s.stampDate, QDate::currentDate());
        // The stamp time is the text of the time box, not a parsed time.
        QCOMPARE(s.stampTime, ui().stampTimeBox->text());
        QCOMPARE(s.colorValue, 255); // no "Color" stored yet

        // The colour is read from the store on every call, not from the swatch.
        writeSetting(QStringLiteral("Color"), QStringLiteral("16711680"));
        // 16711680 is 0xFF0000, which is blue in the blue-green-red byte order.
        QCOMPARE(form->readStampSettings().colorValue, 16711680);
        writeSetting(QStringLiteral("Color"), QStringLiteral("blue"));
        // A stored colour that is not a number makes readStampSettings throw ui::StepError instead
        // of falling back to red.
        QVERIFY_THROWS_EXCEPTION(ui::StepError, form->readStampSettings());
    }

    // ---- the small buttons ---------------------------------------------------------------

    void outputFolderButton_data() {
        // "@tmp" in the columns is replaced with a temporary folder's path in the test, since the
        // path is not known when the rows are made.
        QTest::addColumn<QString>("answer"); // what the folder dialog gives back
        QTest::addColumn<QString>("lastFolderDot");
        QTest::addColumn<QString>("outputFolder"); // empty: unchanged
        // An empty answer is Cancel: nothing is remembered and the box keeps its text.
        QTest::newRow("cancel") << ""
                                << "(missing)"
                                << "";
        // The root folder keeps its one separator in both the remembered folder and the box.
        QTest::newRow("root") << "/"
                              << "/"
                              << "/";
        QTest::newRow("ordinary folder") << "@tmp"
                                         << "@tmp"
                                         << "@tmp/";
        // A trailing separator in the answer is dropped for "LastFolderDot" and kept once in the
        // box.
        QTest::newRow("folder given with a separator") << "@tmp/"
                                                       << "@tmp"
                                                       << "@tmp/";
        // An answer that is no longer a folder acts like Cancel and raises no report.
        QTest::newRow("no longer a folder") << "@tmp/gone"
                                            << "(missing)"
                                            << "";
    }
    void outputFolderButton() {
        QFETCH(QString, answer);
        QFETCH(QString, lastFolderDot);
        QFETCH(QString, outputFolder);
        QTemporaryDir tmp;
        const QString base = QDir::toNativeSeparators(tmp.path());
        // Puts the real path into all three expected values.
        for (QString* s : {&answer, &lastFolderDot, &outputFolder})
            s->replace(QStringLiteral("@tmp"), base);

        start();
        // The box's text before the click, the default output folder, is where the dialog must
        // open.
        const QString before = ui().outputFolderBox->text();
        // The next folder dialog will answer with `answer`.
        dialogs->nextFolder(answer);
        QTest::mouseClick(ui().outputFolderButton, Qt::LeftButton);

        const auto asked = dialogs->shownOfKind(QStringLiteral("folder"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].title, QStringLiteral("Please select folder:"));
        QCOMPARE(asked[0].extra, before); // the folder the box shows
        QVERIFY(errorReports().isEmpty());
        QCOMPARE(readSetting("LastFolderDot", QStringLiteral("(missing)")), lastFolderDot);
        const QString expectedText = outputFolder.isEmpty() ? before : outputFolder;
        QCOMPARE(ui().outputFolderBox->text(), expectedText);
        QCOMPARE(readSetting("Output Folder"), expectedText);
        // Picking a folder leaves "save to a folder" chosen.
        QVERIFY(ui().saveToFolderOption->isChecked());

        // The next "..." opens at the folder the box shows now.
        dialogs->nextFolder(QString());
        QTest::mouseClick(ui().outputFolderButton, Qt::LeftButton);
        const auto again = dialogs->shownOfKind(QStringLiteral("folder"));
        // The second dialog opens at whatever the box shows after the first.
        QCOMPARE(again.last().extra, expectedText);
        QCOMPARE(ui().outputFolderBox->text(), expectedText);
    }

    // A box that names no folder: "..." opens at the folder picked last time.
    void outputFolderButtonWithoutAFolderInTheBox() {
        QTemporaryDir tmp;
        writeSetting(QStringLiteral("LastFolderDot"), tmp.path());
        // The box names a folder that does not exist.
        writeSetting(QStringLiteral("Output Folder"), tmp.path() + "/gone/");
        start();
        dialogs->nextFolder(QString());
        QTest::mouseClick(ui().outputFolderButton, Qt::LeftButton);
        // value(0) gives an empty record when no dialog was shown, so that case fails on the
        // comparison instead of reading past the list.
        QCOMPARE(dialogs->shownOfKind(QStringLiteral("folder")).value(0).extra, tmp.path());
    }

    // The default output folder exists: the desktop folder where there is one, the home
    // folder of an account without one.
    void defaultOutputFolderExists_data() {
        QTest::addColumn<bool>("desktopExists");
        QTest::newRow("with a desktop folder") << true;
        QTest::newRow("without a desktop folder") << false;
    }
    void defaultOutputFolderExists() {
        QFETCH(bool, desktopExists);
        QTemporaryDir home;
        // Keeps the environment to put it back after the window has started.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        // With XDG_CONFIG_HOME unset, the config folder falls under the temporary HOME, so the
        // desktop folder is looked up from the new home and not from the user's own settings.
        qunsetenv("XDG_CONFIG_HOME");
        if (desktopExists)
            QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Desktop")));
        start();
        const QString shown = ui().outputFolderBox->text();
        // The environment is put back before the comparisons. A failing comparison leaves the test
        // at once, and would otherwise leave HOME pointing at the deleted temporary folder.
        qputenv("HOME", oldHome);
        if (!oldConfig.isNull())
            qputenv("XDG_CONFIG_HOME", oldConfig);
        QCOMPARE(shown,
                 QDir::toNativeSeparators(desktopExists ? home.filePath("Desktop") : home.path()) +
                     QDir::separator());
        // The folder shown exists in both cases.
        QVERIFY(QFileInfo(shown).isDir());
    }

    void changeColor_data() {
        // A stored value of 65280 is green; 255 is red and the default when nothing is stored.
        QTest::addColumn<QString>("stored"); // empty: no "Color" yet
        QTest::addColumn<QColor>("chosen");  // invalid: Cancel
        QTest::addColumn<int>("expected");
        QTest::newRow("cancel, nothing stored") << "" << QColor() << 255;
        QTest::newRow("cancel keeps green") << "65280" << QColor() << 65280;
        QTest::newRow("pure red") << "65280" << QColor(255, 0, 0) << 255;
        // Blue 255 in the top byte of blue-green-red order: 255 × 65536 = 16711680.
        QTest::newRow("pure blue") << "65280" << QColor(0, 0, 255) << 16711680;
    }
    void changeColor() {
        QFETCH(QString, stored);
        QFETCH(QColor, chosen);
        QFETCH(int, expected);
        if (!stored.isEmpty())
            writeSetting(QStringLiteral("Color"), stored);
        start();
        const int before = ui().colorSwatch->colorValue();
        // An invalid colour in the table means the scripted dialog answers Cancel.
        dialogs->nextColor(chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt);
        QTest::mouseClick(ui().colorButton, Qt::LeftButton);

        const auto asked = dialogs->shownOfKind(QStringLiteral("color"));
        QCOMPARE(asked.size(), 1);
        // The dialog opens at the swatch's colour, named as #rrggbb.
        QCOMPARE(asked[0].extra, colorFromValue(before).name()); // opens at the swatch's colour
        QCOMPARE(ui().colorSwatch->colorValue(), expected);
        QCOMPARE(ui().colorSwatch->palette().color(QPalette::Window), colorFromValue(expected));
        QCOMPARE(readSetting("Color"), QString::number(expected)); // stored also after Cancel
        QCOMPARE(form->readStampSettings().colorValue, expected);
    }

    void timeNotesAreTheSameFromBothButtons() {
        start();
        QTest::mouseClick(ui().timeNoteButton, Qt::LeftButton);
        QTest::mouseClick(ui().dateTimeNoteButton, Qt::LeftButton);
        // Both buttons show a note, and the two notes are checked to be alike.
        const auto notes = dialogs->shownOfKind(QStringLiteral("message"));
        QCOMPARE(notes.size(), 2);
        for (const auto& note : notes) {
            QCOMPARE(note.text,
                     QStringLiteral("Type the time as HH:MM:SS or HH:MM in 24-hour form "
                                    "(14:30:00), or with AM or PM (2:30 PM). The time is stamped "
                                    "as you type it."));
            QCOMPARE(note.title, QString()); // the application title
            // The notes carry no icon and only an OK button.
            QCOMPARE(note.icon, MessageIcon::None);
            QCOMPARE(note.buttons, ui::MessageButtons::Ok);
        }
    }

    // What the note and the run's message offer as examples is what a run accepts.
    void timeExamplesOfTheNoteAreAccepted_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("accepted");
        // The two examples the note names, as well as 24-hour without seconds and AM with seconds,
        // pass the run's time check.
        QTest::newRow("24-hour with seconds") << "14:30:00" << true;
        QTest::newRow("24-hour") << "14:30" << true;
        QTest::newRow("PM") << "2:30 PM" << true;
        QTest::newRow("AM with seconds") << "2:30:00 AM" << true;
        // Four fields are rejected, as is free text.
        QTest::newRow("the box's first text") << "00:00:00:00" << false;
        QTest::newRow("not a time") << "half past two" << false;
    }
    // Needs no window: it checks the time test and the note's text directly.
    void timeExamplesOfTheNoteAreAccepted() {
        QFETCH(QString, time);
        QFETCH(bool, accepted);
        QCOMPARE(isValidStampTime(time), accepted);
        // For every accepted row the same check follows. The note and the run's time message must
        // both name "14:30:00" and "2:30 PM", and both must pass the time test.
        if (accepted) {
            const QString note = QString::fromLatin1(SmallButtons::kTimeFormatNote);
            const QString message = stampTimeMessage();
            for (const char* example : {"14:30:00", "2:30 PM"}) {
                QVERIFY(note.contains(QLatin1String(example)));
                QVERIFY(message.contains(QLatin1String(example)));
                QVERIFY(isValidStampTime(QString::fromLatin1(example)));
            }
        }
    }

    // F1 opens the guide shipped with the program, in its own window.
    void helpCommandOpensTheGuide() {
        start();
        // No help window exists before it is first asked for.
        QVERIFY(!form->helpWindow());
        // F1 sent to the window itself, not to a control.
        QTest::keyClick(form.get(), Qt::Key_F1);
        QVERIFY(form->helpWindow());
        QTRY_VERIFY(form->helpWindow()->isVisible());
        const QString text = form->helpWindow()->browser()->toPlainText();
        for (const char* part : {"Velatrix Help", "Collect the files", "Ctrl+Up", "AM or PM",
                                 "More Options", "Questions?"})
            QVERIFY2(text.contains(QLatin1String(part)), part);
        // The guide also names the contact page.
        QVERIFY(text.contains(ui::contactPage()));
        // Opening the guide shows no message box.
        QVERIFY(dialogs->shown().isEmpty());
        form->menu().help->trigger(); // a second time: the same window
        // A second request reuses the window instead of making another one.
        QCOMPARE(form->findChildren<HelpWindow*>().size(), 1);
    }

    void helpNoteNamesTheContactPage() {
        start();
        QTest::mouseClick(ui().helpButton, Qt::LeftButton);
        // The help button shows exactly one message, which ends with the contact page.
        const QStringList texts = dialogs->messageTexts();
        QCOMPARE(texts, QStringList{QStringLiteral("Questions? Please contact Team Brevanta at ") +
                                    ui::contactPage()});
        QCOMPARE(dialogs->shown().first().icon, MessageIcon::None);
    }

    // ---- the pointer ----------------------------------------------------------------------

    void pointerFollowsTheControlUnderTheMouse_data() {
        // `from` is the pointer state set before the mouse moves, and `expected` is the state
        // afterwards.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected");
        const int def = int(PointerState::Default);
        const int custom = int(PointerState::Custom);
        const int busy = int(PointerState::Hourglass);
        // Plain surfaces (the window, frames, text boxes) turn Custom into Default. Buttons and
        // the swatch turn Default into Custom. Option buttons, lists and date pickers keep the
        // state they found, and the hourglass stays over any control.
        QTest::newRow("window itself") << "Form1" << custom << def;
        QTest::newRow("frame") << "Frame7" << custom << def;
        QTest::newRow("nested frame") << "Frame6" << custom << def;
        QTest::newRow("folder box") << "Text1" << custom << def;
        QTest::newRow("custom text") << "Text5" << custom << def;
        QTest::newRow("start button") << "PushButton2" << def << custom;
        QTest::newRow("button in nested frame") << "PushButton4" << def << custom;
        QTest::newRow("swatch") << "Picture2" << def << custom;
        QTest::newRow("option button keeps custom") << "Option3" << custom << custom;
        QTest::newRow("option button keeps default") << "Option3" << def << def;
        QTest::newRow("list keeps custom") << "Combo2" << custom << custom;
        QTest::newRow("date picker keeps custom") << "DateTimePicker1" << custom << custom;
        QTest::newRow("hourglass over a button") << "PushButton2" << busy << busy;
        QTest::newRow("hourglass over a frame") << "Frame7" << busy << busy;
    }
    void pointerFollowsTheControlUnderTheMouse() {
        QFETCH(QString, control);
        QFETCH(int, from);
        QFETCH(int, expected);
        start();
        // The window's own surface is the client area its controls sit on.
        QWidget* w = control == "Form1" ? ui().clientArea : form->findChild<QWidget*>(control);
        QVERIFY(w);
        // For a container, a point on the container itself, not on one of its controls.
        QPoint local = w->rect().center();
        if (qobject_cast<QGroupBox*>(w) || w == ui().clientArea) {
            // For a container, a point 3 pixels in from its left and bottom edges.
            local = QPoint(3, w->height() - 3);
            // Checks that no child sits at that point, so the move lands on the container itself.
            QVERIFY(!w->childAt(local));
        }
        form->setPointer(static_cast<PointerState>(from));
        // The move is sent to the window's native handle at the point mapped into window
        // coordinates, as a real pointer move arrives.
        QTest::mouseMove(form->windowHandle(), w->mapTo(form.get(), local));
        QCOMPARE(int(form->pointer()), expected);
    }

    void pointerShapes() {
        // Without HAND-M.CUR beside the program the custom pointer is the arrow.
        start();
        form->setPointer(PointerState::Custom);
        // Without the pointer file beside the program, Custom shows the arrow.
        QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
        form->setPointer(PointerState::Hourglass);
        QCOMPARE(form->cursor().shape(), Qt::WaitCursor);
        form->setPointer(PointerState::Default);
        QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);

        // With it, the hand and the hot spot the file names.
        QVERIFY(QFile::copy(resource("HAND-M.CUR"), programFolder->filePath("HAND-M.CUR")));
        start();
        QVERIFY(dialogs->shown().isEmpty());
        form->setPointer(PointerState::Custom);
        QCOMPARE(form->cursor().shape(), Qt::BitmapCursor);
        // The hot spot (5, 0) is read from the file.
        QCOMPARE(form->cursor().hotSpot(), QPoint(5, 0));
    }

    void unreadablePointerFileIsReportedAndTheArrowStays() {
        QFile bad(programFolder->filePath("HAND-M.CUR"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // A file with the right name and content that is no pointer.
        bad.write("not a cursor at all");
        bad.close();
        start();
        const auto reports = errorReports();
        QCOMPARE(reports.size(), 1);
        // The load failure is reported once, with its place in the start-up.
        QVERIFY(reports[0].text.contains(QStringLiteral("Form1.Form_Load at line 106")));
        form->setPointer(PointerState::Custom);
        // Custom falls back to the arrow.
        QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
        // Start-up went on past the failure: the font list is restored to its default.
        QCOMPARE(ui().fontBox->currentText(), QStringLiteral("Times-Roman")); // start-up went on
    }

    // ---- what the stamp run uses --------------------------------------------------------

    // The run reads back what it gave at once; the bar shows it within its refresh time.
    void progressBarKeepsTheRealValueAndTheLiteralText() {
        start();
        ProgressBar* bar = ui().progressBar;
        // 100 / 3 is 33.33…: progressValue keeps the exact double, while the bar shows the whole
        // number 33.
        bar->setProgressValue(100.0 / 3);
        // The "%" in the text is shown as it is, not treated as a format code.
        bar->setProgressText(QStringLiteral("Processing: 100% sure.pdf"));
        QCOMPARE(bar->progressValue(), 100.0 / 3);
        QCOMPARE(bar->progressText(), QStringLiteral("Processing: 100% sure.pdf"));
        // The bar shows the value only after its refresh, so QTRY waits for it.
        QTRY_COMPARE(bar->value(), 33);
        QTRY_COMPARE(bar->text(), QStringLiteral("Processing: 100% sure.pdf"));
        // 125 is kept as given, while the bar shows at most 100.
        bar->setProgressValue(125);
        QCOMPARE(bar->progressValue(), 125.0);
        QTRY_COMPARE(bar->value(), 100);
    }

    // A run over many small files sets the bar for every file and lets the window repaint in
    // between. Painting the bar each time cost more than stamping such a file; the bar now
    // paints a few dozen times a second at most, and ends showing the last value and text.
    void progressBarPaintsABurstOfChangesOnlyNowAndThen() {
        start();
        ProgressBar* bar = ui().progressBar;
        // Two refresh periods let the window's start-up paints pass, so they are not counted.
        QTest::qWait(2 * ProgressBar::kRefreshMs); // the window's first paints are done
        PaintCounter paints;
        bar->installEventFilter(&paints);
        QElapsedTimer clock;
        clock.start();
        // 500 files with two changes each, value and text, make 1000 changes.
        const int files = 500;
        for (int i = 1; i <= files; ++i) {
            bar->setProgressValue(100.0 * i / files);
            bar->setProgressText(QStringLiteral("Processing: file %1.pdf").arg(i));
            // Lets the bar paint between files, as a run does.
            QCoreApplication::processEvents();
        }
        const qint64 elapsed = clock.elapsed();
        // The last text may only show after the next refresh, hence QTRY.
        QTRY_COMPARE(bar->text(), QStringLiteral("Processing: file %1.pdf").arg(files));
        QCOMPARE(bar->value(), 100);
        // At most one paint per refresh period plus 3. For example, a loop of 250 ms with a 50 ms
        // period would allow 8 paints.
        QVERIFY2(paints.count <= elapsed / ProgressBar::kRefreshMs + 3,
                 qPrintable(QStringLiteral("%1 paints for %2 changes in %3 ms")
                                .arg(paints.count)
                                .arg(2 * files)
                                .arg(elapsed)));
        QCOMPARE(bar->progressValue(), 100.0);
    }

    void closeAnnouncesItselfAndEnds() {
        start();
        // Counts emissions of the closing signal.
        QSignalSpy closing(form.get(), &MainWindow::closing);
        QVERIFY(form->close());
        // Closing emits `closing` once and shows no box.
        QCOMPARE(closing.count(), 1);
        QVERIFY(!form->isVisible());
        QVERIFY(dialogs->shown().isEmpty());
    }

    // Tab and Shift+Tab leave the custom text box (no tab character is typed); Enter still
    // starts a new line. The hidden "Show Milliseconds" box never takes the focus.
    void keyboardFocusMovesThroughTheControls() {
        start();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // The custom text kind is chosen before typing into the box.
        QTest::mouseClick(ui().stampCustomTextOption, Qt::LeftButton);
        ui().customTextBox->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(ui().customTextBox->hasFocus());
        QTest::keyClicks(ui().customTextBox, QStringLiteral("one"));
        // Return inserts a line break in the box.
        QTest::keyClick(ui().customTextBox, Qt::Key_Return);
        QTest::keyClicks(ui().customTextBox, QStringLiteral("two"));
        // Tab moves on without typing a tab character: the text stays "one\ntwo".
        QTest::keyClick(ui().customTextBox, Qt::Key_Tab);
        QCOMPARE(ui().customTextBox->toPlainText(), QStringLiteral("one\ntwo"));
        QVERIFY(!ui().customTextBox->hasFocus());
        ui().customTextBox->setFocus(Qt::OtherFocusReason);
        // Shift+Tab also leaves without changing the text.
        QTest::keyClick(ui().customTextBox, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(ui().customTextBox->toPlainText(), QStringLiteral("one\ntwo"));
        QVERIFY(!ui().customTextBox->hasFocus());

        // Round the whole focus chain: never onto the box outside the window.
        QSet<QWidget*> reached;
        // Records every widget the focus lands on over 60 Tab presses, starting from wherever it
        // is now.
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.insert(QApplication::focusWidget());
        }
        // Going round reaches the custom text box again.
        QVERIFY(reached.contains(ui().customTextBox));
        // The hidden milliseconds box never gets the focus.
        QVERIFY(!reached.contains(ui().showMillisecondsBox));
    }

    void timeBoxesTakeTheFocus() {
        start();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // The date-and-time kind enables that kind's time box, so it can take the focus.
        QTest::mouseClick(ui().stampDateTimeOption, Qt::LeftButton);
        form->focusDateTimeTimeBox();
        QTRY_VERIFY(ui().dateTimeTimeBox->hasFocus());
        QTest::mouseClick(ui().stampTimeOption, Qt::LeftButton);
        // The time kind enables the stamp time box before it is given the focus.
        form->focusStampTimeBox();
        QTRY_VERIFY(ui().stampTimeBox->hasFocus());
    }
};

// Creates the application object and runs every private slot as a test, with init() before and
// cleanup() after each one. The .moc include supplies the meta-object code for the Q_OBJECT class
// defined in this .cpp file.
QTEST_MAIN(TestForm1)
#include "tst_mainwindow.moc"
