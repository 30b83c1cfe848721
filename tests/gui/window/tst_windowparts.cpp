// The pieces the window is made of, one by one: the error report, the guarded procedure, the
// application title, the stored-value conversions, the folder picker and the pointer file.
#include "ScriptedDialogs.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/ui/ApplicationInfo.h"
#include "core/ui/Dialogs.h"
#include "core/ui/ErrorReport.h"
#include "gui/actions/FolderPicker.h"
#include "gui/qt/QtDialogs.h"
#include "gui/window/PointerRule.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

class TestWindowParts : public QObject {
    Q_OBJECT
private slots:
    // Each test starts with no settings file, so values stored by one test never reach the next.
    void init() { QFile::remove(settingsLocation()); }

    void errorReportText() {
        // The report is built from the description, "\r\n", the place parts joined by dots with
        // "at line" and the step number, "\r\r", and a request ending in the support address.
        const QString text = ui::errorReportText(
            QStringLiteral("Invalid property value"), QStringLiteral("Quorvel2021/08/31"),
            QStringLiteral("Form1"), QStringLiteral("PushButton2_Click"), 132);
        QCOMPARE(text, QStringLiteral("Invalid property value\r\n"
                                      "in Quorvel2021/08/31.Form1.PushButton2_Click at line 132"
                                      "\r\rPlease email screenshot of this message to ") +
                           ui::supportAddress());
    }

    // The message boxes the program shows: never narrower than their title or a sensible
    // minimum, text selectable, web addresses as links, every other character as typed.
    void messageBoxes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // Each row gives the message text, the box title, and a fragment that the label's rich
        // text must contain.
        QTest::addColumn<QString>("shownAs"); // part of the label's rich text
        QTest::newRow("short text, long title")
            << "Done."
            << "Application Error: a title much longer than the message"
            << "Done.";
        QTest::newRow("address as a link")
            << "Questions? Please contact Team Brevanta at " + ui::contactPage() << ""
            << "<a href=\"" + ui::contactPage() + "\">";
        // The quotes and angle brackets must come out as entities, and "\r\r" as two <br> tags.
        // The text is therefore escaped before it is shown as rich text.
        QTest::newRow("markup shows as typed") << "Cannot read \"<b>.pdf\"\r\rnext line"
                                               << ""
                                               << "&quot;&lt;b&gt;.pdf&quot;<br><br>next";
    }
    void messageBoxes() {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, shownAs);
        const auto box = gui::createMessageBox(text, title, ui::MessageIcon::None,
                                               ui::MessageButtons::Ok, nullptr);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QFontMetrics metrics(box->font());
        // The minimum width is forty average characters in the box's own font.
        QVERIFY(box->width() >= metrics.averageCharWidth() * 40);
        QVERIFY(box->width() > metrics.horizontalAdvance(box->windowTitle()));
        // "qt_msgbox_label" is the object name QMessageBox gives its text label.
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        // Both flags are required: text selection for copying, and link access for the contact
        // address row.
        QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
        QVERIFY2(label->text().contains(shownAs), qPrintable(label->text()));
        // The whole address stays on one line.
        if (text.contains(ui::contactPage()))
            QVERIFY(label->width() > metrics.horizontalAdvance(ui::contactPage()));
        box->close();
    }

    // A failed step shows one report with its own number; the steps after it still run.
    void guardedProcedureReportsAndGoesOn() {
        // The dialogs are created before any step runs, so every report the steps raise is
        // captured.
        ScriptedDialogs dialogs;
        const auto proc = ui::GuardedProcedure::ofMainWindow(QStringLiteral("PushButton4_Click"));
        QStringList ran;
        // step returns true when its function finishes and false when it throws. The statement
        // after the throw never runs, while step 106 still runs after the failures.
        QVERIFY(proc.step(100, [&] { ran << "100"; }));
        QVERIFY(!proc.step(102, [&] {
            throw ui::StepError(QStringLiteral("The folder \"/x\" is gone."));
            ran << "after throw";
        }));
        // A standard exception is reported with its what() text, just as a StepError is reported
        // with its message.
        QVERIFY(!proc.step(104, [] { throw std::runtime_error("disk full"); }));
        QVERIFY(proc.step(106, [&] { ran << "106"; }));
        QCOMPARE(ran, (QStringList{"100", "106"}));

        const auto shown = dialogs.shown();
        QCOMPARE(shown.size(), 2);
        for (const auto& report : shown) {
            QCOMPARE(report.title, QStringLiteral("Application Error"));
            QCOMPARE(report.icon, ui::MessageIcon::Exclamation);
            QCOMPARE(report.buttons, ui::MessageButtons::Ok);
        }
        // The place is the fixed program and form name plus the procedure name given to
        // ofMainWindow, followed by the number passed to step.
        QVERIFY(shown[0].text.startsWith(
            QStringLiteral("The folder \"/x\" is gone.\r\nin "
                           "Quorvel2021/08/31.Form1.PushButton4_Click at line 102")));
        QVERIFY(shown[1].text.startsWith(QStringLiteral("disk full\r\n")));
        QVERIFY(shown[1].text.contains(QStringLiteral(" at line 104\r\r")));
    }

    void applicationTitle_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("one word stays whole") << "Velatrix"
                                              << "Velatrix";
        QTest::newRow("first cut always happens") << "Velatrix Stamper"
                                                  << "Velatrix";
        // When a name has more than one word, the last word is always cut once, and cutting
        // continues while the title exceeds 40 characters. Here the 60-character name loses three
        // words: 55, then 47, then 34 characters.
        QTest::newRow("cut until at most 40")
            << "Brevanta Velatrix PDF Date Stamper Professional Edition 2021"
            << "Brevanta Velatrix PDF Date Stamper";
        // A single word longer than 40 characters is cut to its first 40 characters.
        QTest::newRow("one long word") << QString(45, QLatin1Char('x')) << QString(40, 'x');
    }
    void applicationTitle() {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(ui::applicationTitleFor(name), title);
    }

    void storedTextConversions() {
        using namespace settings;
        const QString k = QStringLiteral("K");
        // Surrounding spaces are ignored, and halves round to even: 2.5 gives 2 and 3.5 gives 4.
        // Empty or non-numeric text throws StepError.
        QCOMPARE(toWholeNumber(k, " 7 "), 7);
        QCOMPARE(toWholeNumber(k, "2.5"), 2); // halves to even
        QCOMPARE(toWholeNumber(k, "3.5"), 4);
        QCOMPARE(toWholeNumber(k, "-1"), -1);
        QVERIFY_THROWS_EXCEPTION(ui::StepError, toWholeNumber(k, "abc"));
        QVERIFY_THROWS_EXCEPTION(ui::StepError, toWholeNumber(k, ""));
        // Colour values must fit a signed 32-bit integer. The minimum passes, while 4294967295 is
        // out of range and throws.
        QCOMPARE(toColourValue(k, "16711680"), 16711680);
        QCOMPARE(toColourValue(k, "-2147483648"), std::numeric_limits<qint32>::min());
        QVERIFY_THROWS_EXCEPTION(ui::StepError, toColourValue(k, "4294967295"));
        // Flags accept true or false in any letter case and the numbers -1 and 0; any other word
        // throws. flagText writes "True" with a capital first letter.
        QCOMPARE(toFlag(k, "true"), true);
        QCOMPARE(toFlag(k, "FALSE"), false);
        QCOMPARE(toFlag(k, "-1"), true);
        QCOMPARE(toFlag(k, "0"), false);
        QVERIFY_THROWS_EXCEPTION(ui::StepError, toFlag(k, "yes"));
        QCOMPARE(toNumber(k, "1.0"), 1.0);
        QCOMPARE(flagText(true), QStringLiteral("True"));
    }

    void pickFolder_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        // An empty answer is the dialog's result when cancelled, and it comes back as an empty
        // string. "@tmp" in a row is replaced by the temporary folder's path.
        QTest::newRow("cancel") << ""
                                << "";
        QTest::newRow("root keeps its separator") << "/"
                                                  << "/";
        QTest::newRow("folder") << "@tmp"
                                << "@tmp";
        QTest::newRow("folder with separator") << "@tmp/"
                                               << "@tmp";
        // Dot parts in the answer are resolved. A file, or a path that does not exist, returns
        // empty just like a cancel.
        QTest::newRow("folder with dot parts") << "@tmp/sub/../sub"
                                               << "@tmp/sub";
        QTest::newRow("a file is not a folder") << "@tmp/file.pdf"
                                                << "";
        QTest::newRow("gone") << "@tmp/gone"
                              << "";
    }
    void pickFolder() {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("sub")));
        QFile file(tmp.filePath(QStringLiteral("file.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        answer.replace(QStringLiteral("@tmp"), tmp.path());
        expected.replace(QStringLiteral("@tmp"), tmp.path());

        ScriptedDialogs dialogs;
        // The answer is queued before the picker opens its dialog.
        dialogs.nextFolder(answer);
        const QString picked = AddFolder::pickFolderWithDialog(
            QStringLiteral("Please select folder:"), QStringLiteral("/start"));
        // The result uses the platform's native separators.
        QCOMPARE(picked, QDir::toNativeSeparators(expected));
        const auto shown = dialogs.shownOfKind(QStringLiteral("folder"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("Please select folder:"));
        QCOMPARE(shown[0].extra, QStringLiteral("/start"));
        // Rejecting an answer shows no message, only the one folder dialog.
        QVERIFY(dialogs.shownOfKind(QStringLiteral("message")).isEmpty());
    }

    void pointerFileHotSpot() {
        const QCursor hand = loadCursorFile(QStringLiteral(VELATRIX_RESOURCES_DIR "/HAND-M.CUR"));
        QCOMPARE(hand.shape(), Qt::BitmapCursor);
        QCOMPARE(hand.pixmap().size(), QSize(32, 32));
        // The expected hot spot (5, 0) is read from the shipped file, not assumed.
        QCOMPARE(hand.hotSpot(), QPoint(5, 0));

        // The hot spot is taken from the file, not assumed.
        QFile source(QStringLiteral(VELATRIX_RESOURCES_DIR "/HAND-M.CUR"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        // Bytes 10 and 12 of the cursor file header hold the hot spot's x and y, so rewriting them
        // must move the hot spot the loader reports to (12, 20).
        bytes[10] = 12;
        bytes[12] = 20;
        QTemporaryDir tmp;
        QFile moved(tmp.filePath(QStringLiteral("moved.cur")));
        QVERIFY(moved.open(QIODevice::WriteOnly));
        moved.write(bytes);
        moved.close();
        QCOMPARE(loadCursorFile(moved.fileName()).hotSpot(), QPoint(12, 20));

        // A missing file throws StepError rather than returning an empty cursor.
        QVERIFY_THROWS_EXCEPTION(ui::StepError,
                                 loadCursorFile(tmp.filePath(QStringLiteral("absent.cur"))));
    }
};

QTEST_MAIN(TestWindowParts)
#include "tst_windowparts.moc"
