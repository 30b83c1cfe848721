// "Start Stamping" in the real window: files in its list, options set on its controls, a click
// on the button, and what the user gets: stamped files, the bar back at rest, the closing
// message, the focus in the time box that needs fixing, and a clean temp folder when the
// window closes mid-run.

#include "RunFixtures.h"
#include "ScriptedDialogs.h"

#include "gui/filelist/FileList.h"
#include "gui/window/Form1.h"
#include "gui/window/ProgressBar.h"
#include "core/stamping/ToolProvisioning.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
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
    std::unique_ptr<Form1> m_window;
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
    m_window = std::make_unique<Form1>(work.filePath("program"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    const Form1Controls& c = m_window->controls();
    c.Option6->click();
    c.Text5->setPlainText("Window stamp");
    c.Option1->click();
    c.Text1->setText(m_out);
    c.Combo4->setEditText("24"); // a test may have left a bad size in the stored settings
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
    const Form1Controls& c = m_window->controls();
    c.ListView1->Add(input("minimal-document.pdf", "a.pdf"));
    c.ListView1->Add(input("pdflatex-4-pages.pdf", "b.pdf"));
    QTest::mouseClick(c.PushButton2, Qt::LeftButton);

    QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
    QVERIFY(pdfText(QDir(m_out).filePath("a_Stamped.pdf")).contains("Window stamp"));
    QVERIFY(pdfText(QDir(m_out).filePath("b_Stamped.pdf")).contains("Window stamp"));
    QCOMPARE(c.ProgressBar1->progressValue(), 0.0);
    QCOMPARE(c.ProgressBar1->progressText(), "Progress Bar");
    QCOMPARE(m_window->pointer(), platform::PointerState::Default);
    QVERIFY(entriesOf(m_temp).isEmpty());
}

void TestStartStamping::badTimeMovesTheFocusIntoItsBox() {
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    const Form1Controls& c = m_window->controls();
    c.ListView1->Add(input("minimal-document.pdf", "a.pdf"));
    c.Option4->click();
    c.Text2->setText("25:00:00");
    c.PushButton2->setFocus();
    QTest::mouseClick(c.PushButton2, Qt::LeftButton);

    QCOMPARE(m_dialogs->messageTexts(), QStringList{"Stamp Time Counter format must be 00:00:00"});
    QTRY_COMPARE(QApplication::focusWidget(), c.Text2);
    QVERIFY(entriesOf(m_out).isEmpty());
}

void TestStartStamping::badFontSizeMovesTheFocusIntoItsBox() {
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    const Form1Controls& c = m_window->controls();
    c.ListView1->Add(input("minimal-document.pdf", "a.pdf"));
    c.Combo4->setEditText("big");
    c.PushButton2->setFocus();
    QTest::mouseClick(c.PushButton2, Qt::LeftButton);

    QCOMPARE(m_dialogs->messageTexts(),
             QStringList{"The font size \"big\" is not a number greater than 0."});
    QTRY_COMPARE(QApplication::focusWidget(), c.Combo4);
    QVERIFY(entriesOf(m_out).isEmpty());
}

// The window closing while the second file is under way: the run stops, no message appears,
// and the tool's folder is gone.
void TestStartStamping::closingTheWindowMidRun() {
    const Form1Controls& c = m_window->controls();
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        c.ListView1->Add(input("pdflatex-4-pages.pdf", name));
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (c.ProgressBar1->progressText().startsWith("Processing: b.pdf")) {
            watch.stop();
            m_window->close();
        }
    });
    watch.start();
    QTest::mouseClick(c.PushButton2, Qt::LeftButton);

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
