// "Start Stamping" in the real window: files in its list, options set on its controls, a click
// on the button, and what the user gets: stamped files, the bar back at rest, the closing
// message, the focus in the time box that needs fixing, and a clean temp folder when the
// window closes mid-run.

#include "RunFixtures.h"
#include "ScriptedDialogs.h"

#include "core/settings/SettingsKeys.h"
#include "core/stamping/ToolProvisioning.h"
#include "gui/filelist/FileList.h"
#include "gui/window/MainWindow.h"
#include "gui/window/ProgressBar.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestStartStamping : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clickStampsTheListedFiles();
    void badTimeMovesTheFocusIntoItsBox();
    void badFontSizeMovesTheFocusIntoItsBox();
    void closingTheWindowMidRun();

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
    QCOMPARE(m_window->pointer(), platform::PointerState::Default);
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

    QCOMPARE(m_dialogs->messageTexts(), QStringList{"Stamp Time Counter format must be 00:00:00"});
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
             QStringList{"The font size \"big\" is not a number greater than 0."});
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
    // The close lands while b.pdf is under way: its tool is stopped (no output) or had
    // already written its whole output. Never c.pdf, never a partial file.
    const QStringList outputs = entriesOf(m_out);
    QVERIFY2(outputs == QStringList{"a_Stamped.pdf"} ||
                 outputs == (QStringList{"a_Stamped.pdf", "b_Stamped.pdf"}),
             qPrintable(outputs.join(", ")));
    QVERIFY(entriesOf(m_temp).isEmpty());
}

QTEST_MAIN(TestStartStamping)
#include "tst_startstamping.moc"
