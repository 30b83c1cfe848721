// "Start Stamping" in the real window: files in its list, options set on its controls, a click
// on the button, and what the user gets: stamped files, the bar back at rest, the closing
// message, the focus in the time box that needs fixing, and a clean temp folder when the
// window closes mid-run.

#include "RunFixtures.h"
#include "ScriptedDialogs.h"

#include "core/settings/SettingsKeys.h"
#include "core/stamping/ToolProvisioning.h"
#include "gui/filelist/FileList.h"
#include "gui/qt/PasswordDialog.h"
#include "gui/results/RunDetailsDialog.h"
#include "gui/window/MainWindow.h"
#include "gui/window/ProgressBar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

class TestStartStamping : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clickStampsTheListedFiles();
    void badTimeMovesTheFocusIntoItsBox();
    void badFontSizeMovesTheFocusIntoItsBox();
    void closingTheWindowMidRun();
    void stopEndsTheRunAfterTheCurrentFile_data();
    void stopEndsTheRunAfterTheCurrentFile();
    void detailsAfterAFailedFile();
    void detailsListEveryOutcome();
    void passwordDialogMasksAndAnswers_data();
    void passwordDialogMasksAndAnswers();
    void protectedFilesAskForTheirPassword_data();
    void protectedFilesAskForTheirPassword();

private:
    QString input(const QString& corpusName, const QString& asName);

    std::unique_ptr<RunFolders> m_folders;
    QString m_in, m_out, m_temp;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_window;
};

void TestStartStamping::init() {
    QVERIFY(QFileInfo::exists(corpus("minimal-document.pdf")));
    m_folders = std::make_unique<RunFolders>();
    QVERIFY(m_folders->isValid());
    QDir work(m_folders->root());
    QVERIFY(work.mkdir("program"));
    m_in = m_folders->in();
    m_out = m_folders->out();
    m_temp = m_folders->temp();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_window = std::make_unique<MainWindow>(work.filePath("program"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    const MainWindowControls& c = m_window->controls();
    c.stampCustomTextOption->click();
    c.customTextBox->setPlainText("Window stamp");
    c.saveToFolderOption->click();
    c.outputFolderBox->setText(m_out);
    c.fontSizeBox->setEditText("24"); // a test may have left a bad size in the stored settings
    m_dialogs->clear();
}

void TestStartStamping::cleanup() {
    m_window.reset();
    m_dialogs.reset();
    m_folders.reset();
}

QString TestStartStamping::input(const QString& corpusName, const QString& asName) {
    const QString path = QDir(m_in).filePath(asName);
    QFile::copy(corpus(corpusName), path);
    return path;
}

void TestStartStamping::clickStampsTheListedFiles() {
    const MainWindowControls& c = m_window->controls();
    c.fileList->Add(input("minimal-document.pdf", "a.pdf"));
    c.fileList->Add(input("pdflatex-4-pages.pdf", "b.pdf"));
    QTest::mouseClick(c.startButton, Qt::LeftButton);

    QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
    QVERIFY(pdfText(QDir(m_out).filePath("a_Stamped.pdf")).contains("Window stamp"));
    QVERIFY(pdfText(QDir(m_out).filePath("b_Stamped.pdf")).contains("Window stamp"));
    QCOMPARE(c.progressBar->progressValue(), 0.0);
    QCOMPARE(c.progressBar->progressText(), "Progress Bar");
    QCOMPARE(m_window->pointer(), ui::PointerState::Default);
    QVERIFY(entriesOf(m_temp).isEmpty());
}

void TestStartStamping::badTimeMovesTheFocusIntoItsBox() {
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    const MainWindowControls& c = m_window->controls();
    c.fileList->Add(input("minimal-document.pdf", "a.pdf"));
    c.stampTimeOption->click();
    c.stampTimeBox->setText("25:00:00");
    c.startButton->setFocus();
    QTest::mouseClick(c.startButton, Qt::LeftButton);

    QCOMPARE(m_dialogs->messageTexts(),
             QStringList{"Type the time to stamp as HH:MM:SS or HH:MM, in 24-hour form (14:30:00) "
                         "or with AM or PM (2:30 PM)."});
    QTRY_COMPARE(QApplication::focusWidget(), c.stampTimeBox);
    QVERIFY(entriesOf(m_out).isEmpty());
}

void TestStartStamping::badFontSizeMovesTheFocusIntoItsBox() {
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    const MainWindowControls& c = m_window->controls();
    c.fileList->Add(input("minimal-document.pdf", "a.pdf"));
    c.fontSizeBox->setEditText("big");
    c.startButton->setFocus();
    QTest::mouseClick(c.startButton, Qt::LeftButton);

    QCOMPARE(m_dialogs->messageTexts(),
             QStringList{"The font size \"big\" is not a number of points from 0.01 to 100000."});
    QTRY_COMPARE(QApplication::focusWidget(), c.fontSizeBox);
    QVERIFY(entriesOf(m_out).isEmpty());
}

// The window closing while the second file is under way: the run stops, no message appears,
// and the tool's folder is gone.
void TestStartStamping::closingTheWindowMidRun() {
    // One tool process at a time, so the close lands while b.pdf alone is under way.
    settings::write(settings::Key::ParallelJobs, QStringLiteral("1"));
    const auto restore =
        qScopeGuard([] { settings::write(settings::Key::ParallelJobs, QStringLiteral("0")); });
    const MainWindowControls& c = m_window->controls();
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        c.fileList->Add(input("pdflatex-4-pages.pdf", name));
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (c.progressBar->progressText().startsWith("Processing: b.pdf")) {
            watch.stop();
            m_window->close();
        }
    });
    watch.start();
    QTest::mouseClick(c.startButton, Qt::LeftButton);

    QVERIFY2(m_dialogs->messageTexts().isEmpty(), qPrintable(m_dialogs->messageTexts().join('|')));
    // The close lands while b.pdf is under way, with c.pdf already handed to the same tool
    // process behind it (a worker is fed its next file ahead): each is stopped (no output) or
    // had written its whole output before the close. Never a partial file, and nothing left
    // in the temporary folder.
    const QStringList outputs = entriesOf(m_out);
    QVERIFY2(outputs == QStringList{"a_Stamped.pdf"} ||
                 outputs == (QStringList{"a_Stamped.pdf", "b_Stamped.pdf"}) ||
                 outputs == (QStringList{"a_Stamped.pdf", "b_Stamped.pdf", "c_Stamped.pdf"}),
             qPrintable(outputs.join(", ")));
    for (const QString& output : outputs) {
        QProcess check;
        check.start("qpdf", {"--check", QDir(m_out).filePath(output)});
        QVERIFY(check.waitForFinished(60000));
        QVERIFY2(check.exitCode() == 0, qPrintable(output));
    }
    QVERIFY(entriesOf(m_temp).isEmpty());
}

// During a run "Start Stamping" reads "Stop"; the button, Esc and Stamp › Stop each end the
// run after the file under way (or end its tool, which leaves nothing behind). The list stays.
void TestStartStamping::stopEndsTheRunAfterTheCurrentFile_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("the button") << "button";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("Stamp › Stop") << "menu";
}

void TestStartStamping::stopEndsTheRunAfterTheCurrentFile() {
    QFETCH(QString, how);
    settings::write(settings::Key::ParallelJobs, "1");
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    const MainWindowControls& c = m_window->controls();
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        c.fileList->Add(input("pdflatex-4-pages.pdf", name));
    QString captionDuringRun;
    bool stopUsableDuringRun = false;
    // The run works with the settings it read at its start: the controls that feed it are
    // locked meanwhile, so the window never shows what the run is not doing.
    bool settingsLockedDuringRun = false;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!c.progressBar->progressText().startsWith("Processing: a.pdf"))
            return;
        watch.stop();
        captionDuringRun = c.startButton->text();
        stopUsableDuringRun = m_window->menu().stop->isEnabled();
        // The list's commands cannot act on a list the run is reading.
        settingsLockedDuringRun =
            !c.stampOptionFrame->isEnabled() && !c.fontSizeFrame->isEnabled() &&
            !c.saveOptionFrame->isEnabled() && !m_window->menu().moreOptions->isEnabled() &&
            !m_window->menu().clearList->isEnabled() && !m_window->menu().moveUp->isEnabled() &&
            !m_window->menu().removeEntry->isEnabled();
        if (how == "button")
            QTest::mouseClick(c.startButton, Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        else
            m_window->menu().stop->trigger();
    });
    watch.start();
    QTest::mouseClick(c.startButton, Qt::LeftButton);

    QCOMPARE(captionDuringRun, QStringLiteral("Stop"));
    QVERIFY(stopUsableDuringRun);
    QVERIFY(settingsLockedDuringRun);
    QVERIFY(c.stampOptionFrame->isEnabled() && c.fontSizeFrame->isEnabled() &&
            c.saveOptionFrame->isEnabled() && m_window->menu().moreOptions->isEnabled());
    QCOMPARE(c.startButton->text(), QStringLiteral("Start Stamping"));
    QVERIFY(!m_window->menu().stop->isEnabled());
    QVERIFY(m_window->menu().start->isEnabled());
    QVERIFY(m_window->menu().clearList->isEnabled());
    QCOMPARE(c.fileList->Count(), 3);
    const QStringList messages = m_dialogs->messageTexts();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains("Stopped after 1 of 3 files") ||
                 messages.first().contains("Stopped after 0 of 3 files"),
             qPrintable(messages.first()));
    const QStringList outputs = entriesOf(m_out);
    QVERIFY2(outputs.isEmpty() || outputs == QStringList{"a_Stamped.pdf"},
             qPrintable(outputs.join(", ")));
    QVERIFY(entriesOf(m_temp).isEmpty());
}

// A run with a failed file offers "Details…" in its summary: the list names every file with
// its outcome, and "Open Folder" opens the selected row's folder.
void TestStartStamping::detailsAfterAFailedFile() {
    const MainWindowControls& c = m_window->controls();
    c.fileList->Add(input("minimal-document.pdf", "good.pdf"));
    c.fileList->Add(QDir(m_in).filePath("gone.pdf"));
    m_dialogs->nextMessageAnswer(ui::MessageAnswer::Details);
    QTest::mouseClick(c.startButton, Qt::LeftButton);

    const auto shown = m_dialogs->shownOfKind("message");
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().buttons, ui::MessageButtons::OkDetails);
    RunDetailsDialog* details = m_window->runDetails();
    QVERIFY(details->isVisible());
    QTreeWidget* list = details->list();
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Stamped"));
    QCOMPARE(list->topLevelItem(0)->text(2),
             QDir::toNativeSeparators(QDir(m_out).filePath("good_Stamped.pdf")));
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("Failed"));
    QVERIFY(list->topLevelItem(1)->text(2).contains("not found"));
    list->setCurrentItem(list->topLevelItem(1));
    QTest::mouseClick(details->openFolderButton(), Qt::LeftButton);
    const auto opened = m_dialogs->shownOfKind("openFolder");
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().text, QDir::toNativeSeparators(m_in));
}

// The list itself: a row per file in the order given, the result's path or the reason, and
// "Open Folder" opening the result's folder for a stamped file and the source's otherwise.
void TestStartStamping::detailsListEveryOutcome() {
    const QString result = QDir(m_out).filePath("a_Stamped.pdf");
    QList<FileOutcome> outcomes(4);
    outcomes[0].sourcePath = QDir(m_in).filePath("a.pdf");
    outcomes[0].kind = FileOutcome::Kind::Stamped;
    outcomes[0].resultPath = result;
    outcomes[0].batesRange = QStringLiteral("ABC0001–ABC0004");
    outcomes[1].sourcePath = QDir(m_in).filePath("b.pdf");
    outcomes[1].kind = FileOutcome::Kind::Skipped;
    outcomes[1].reason = QStringLiteral("its result exists already");
    outcomes[2].sourcePath = QDir(m_temp).filePath("c.pdf");
    outcomes[2].kind = FileOutcome::Kind::Failed;
    outcomes[2].reason = QStringLiteral("the file is damaged");
    outcomes[3].sourcePath = QDir(m_in).filePath("d.pdf");
    outcomes[3].kind = FileOutcome::Kind::PasswordNeeded;
    outcomes[3].reason = QStringLiteral("wrong password: the password given does not open it");
    RunDetailsDialog* details = m_window->runDetails();
    details->showRunDetails(outcomes);
    QVERIFY(details->isVisible());
    QTreeWidget* list = details->list();
    QCOMPARE(list->topLevelItemCount(), 4);
    const QStringList expected[] = {
        {"Stamped", QDir::toNativeSeparators(result) + " (Bates ABC0001–ABC0004)"},
        {"Skipped", "its result exists already"},
        {"Failed", "the file is damaged"},
        {"Needs a password", "wrong password: the password given does not open it"}};
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(list->topLevelItem(row)->text(0),
                 QDir::toNativeSeparators(outcomes[row].sourcePath));
        QCOMPARE(list->topLevelItem(row)->text(1), expected[row][0]);
        QCOMPARE(list->topLevelItem(row)->text(2), expected[row][1]);
    }
    const QString folders[] = {m_out, m_in, m_temp, m_in};
    for (int row = 0; row < 4; ++row) {
        list->setCurrentItem(list->topLevelItem(row));
        QTest::mouseClick(details->openFolderButton(), Qt::LeftButton);
        QCOMPARE(m_dialogs->shownOfKind("openFolder").last().text,
                 QDir::toNativeSeparators(folders[row]));
    }
    // A second run's details replace the first's.
    details->showRunDetails({outcomes[2]});
    QCOMPARE(list->topLevelItemCount(), 1);
}

// The real password dialog: what is typed is hidden, the answer carries the password and the
// choice for the remaining files, and Cancel gives nothing.
void TestStartStamping::passwordDialogMasksAndAnswers_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("forRemaining");
    QTest::newRow("OK") << true << false;
    QTest::newRow("OK, for the remaining files") << true << true;
    QTest::newRow("Cancel") << false << false;
}
void TestStartStamping::passwordDialogMasksAndAnswers() {
    QFETCH(bool, accept);
    QFETCH(bool, forRemaining);
    gui::PasswordDialog dialog(QStringLiteral("/in/locked.pdf"), false, m_window.get());
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
    auto* remaining = dialog.findChild<QCheckBox*>(QStringLiteral("passwordForRemaining"));
    QVERIFY(edit && remaining);
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    // The answer is typed once the dialog runs; the lambda only types and closes.
    QTimer::singleShot(0, &dialog, [&] {
        QTest::keyClicks(edit, QStringLiteral("se:cr et"));
        remaining->setChecked(forRemaining);
        accept ? dialog.accept() : dialog.reject();
    });
    const std::optional<ui::PasswordAnswer> answer = dialog.ask();
    QCOMPARE(answer.has_value(), accept);
    if (accept) {
        QCOMPARE(answer->password, QStringLiteral("se:cr et"));
        QCOMPARE(answer->forRemainingFiles, forRemaining);
    }
    // Nothing typed stays in the dialog once it is answered.
    QVERIFY(edit->text().isEmpty());
}

// A protected file asks for its password when the run reaches it, once; "for the remaining
// files" answers the later ones unless it does not open them. A cancelled or wrong answer is
// the file's own outcome. The passwords are forgotten with the run: nothing on disk holds
// them afterwards.
void TestStartStamping::protectedFilesAskForTheirPassword_data() {
    QTest::addColumn<QString>("jobs");
    QTest::addColumn<QStringList>("answers"); // "PASSWORD", "PASSWORD+" (for the rest), "-"
    QTest::addColumn<QStringList>("asked");   // "FILE" or "FILE wrong", in order
    QTest::addColumn<QStringList>("results"); // rc4.pdf, a.pdf, aes.pdf: stamped or a reason
    const QStringList allStamped{"stamped", "stamped", "stamped"};
    QTest::newRow("each file asked") << "1" << QStringList{"rc4 pw", "aes pw"}
                                     << QStringList{"rc4.pdf", "aes.pdf"} << allStamped;
    QTest::newRow("each file asked, two at once")
        << "2" << QStringList{"rc4 pw", "aes pw"} << QStringList{"rc4.pdf", "aes.pdf"}
        << allStamped;
    QTest::newRow("one password for the remaining files")
        << "1" << QStringList{"owner pw+"} << QStringList{"rc4.pdf"} << allStamped;
    QTest::newRow("the remaining files' password does not open one")
        << "1" << QStringList{"rc4 pw+", "aes pw"} << QStringList{"rc4.pdf", "aes.pdf wrong"}
        << allStamped;
    QTest::newRow("cancelled") << "1" << QStringList{"-", "-"} << QStringList{"rc4.pdf", "aes.pdf"}
                               << QStringList{"needs a password", "stamped", "needs a password"};
    QTest::newRow("a wrong password is asked once")
        << "2" << QStringList{"guess", "aes pw"} << QStringList{"rc4.pdf", "aes.pdf"}
        << QStringList{"wrong password", "stamped", "stamped"};
}

void TestStartStamping::protectedFilesAskForTheirPassword() {
    QFETCH(QString, jobs);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, results);
    settings::write(settings::Key::ParallelJobs, jobs);
    const QString plain = input("minimal-document.pdf", "a.pdf");
    const QString rc4 = QDir(m_in).filePath("rc4.pdf"), aes = QDir(m_in).filePath("aes.pdf");
    for (const auto& [path, arguments] :
         {std::pair{rc4, QStringList{"rc4 pw", "owner pw", "128", "--use-aes=n"}},
          std::pair{aes, QStringList{"aes pw", "owner pw", "256"}}}) {
        QProcess qpdf;
        qpdf.start("qpdf", QStringList{"--allow-weak-crypto", "--encrypt"} + arguments +
                               QStringList{"--", plain, path});
        QVERIFY(qpdf.waitForFinished(60000));
        QCOMPARE(qpdf.exitCode(), 0);
    }
    for (const QString& answer : answers) {
        if (answer == "-")
            m_dialogs->nextPassword(std::nullopt);
        else
            m_dialogs->nextPassword(ui::PasswordAnswer{
                answer.endsWith('+') ? answer.chopped(1) : answer, answer.endsWith('+')});
    }
    const MainWindowControls& c = m_window->controls();
    for (const QString& path : {rc4, plain, aes})
        c.fileList->Add(path);
    QTest::mouseClick(c.startButton, Qt::LeftButton);
    settings::write(settings::Key::ParallelJobs, "0");

    QStringList questions;
    for (const ScriptedDialogs::Shown& shown : m_dialogs->shownOfKind("password"))
        questions.append(QFileInfo(shown.text).fileName() +
                         (shown.extra.isEmpty() ? QString() : " " + shown.extra));
    QCOMPARE(questions, asked);
    const QStringList summary = m_dialogs->messageTexts();
    QCOMPARE(summary.size(), 1);
    const QStringList names{"rc4", "a", "aes"};
    for (int i = 0; i < names.size(); ++i) {
        const QString result = QDir(m_out).filePath(names[i] + "_Stamped.pdf");
        QCOMPARE(QFileInfo::exists(result), results[i] == "stamped");
        if (results[i] != "stamped")
            QVERIFY2(summary.first().contains(names[i] + ".pdf") &&
                         summary.first().contains(results[i]),
                     qPrintable(summary.first()));
        if (results[i] != "stamped" || names[i] == "a")
            continue;
        // The result is still protected, and with its password it shows the stamp.
        const QString opened = QDir(m_folders->root()).filePath(names[i] + " opened.pdf");
        QProcess check, decrypt;
        check.start("qpdf", {"--check", result});
        decrypt.start("qpdf", {"--password=owner pw", "--decrypt", result, opened});
        QVERIFY(check.waitForFinished(60000) && decrypt.waitForFinished(60000));
        QCOMPARE(check.exitCode(), 2);
        QCOMPARE(decrypt.exitCode(), 0);
        QVERIFY(pdfText(opened).contains("Window stamp"));
        QFile::remove(opened);
    }
    if (!results.contains("needs a password") && !results.contains("wrong password"))
        QCOMPARE(summary.first(), QStringLiteral("Done."));
    // Nothing of the run is left in the temp folder, and no password anywhere on disk.
    QVERIFY(entriesOf(m_temp).isEmpty());
    for (const QString& root : {m_folders->root(), QStandardPaths::writableLocation(
                                                       QStandardPaths::GenericConfigLocation)}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY2(!bytes.contains("rc4 pw") && !bytes.contains("aes pw") &&
                         !bytes.contains("owner pw"),
                     qPrintable(file.fileName()));
        }
    }
}

QTEST_MAIN(TestStartStamping)
#include "tst_startstamping.moc"
