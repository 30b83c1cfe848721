// The window in German: the test runs under LANG=de_DE.UTF-8 and installs the translations the
// way the program does. Captions, menus and the run's closing message are German, and every
// text the window can show has a finished translation in the shipped .ts file, which holds
// exactly the texts lupdate finds in the sources.

#include "RunFixtures.h"
#include "ScriptedDialogs.h"

#include "gui/filelist/FileList.h"
#include "gui/window/MainWindow.h"
#include "gui/window/Translations.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

struct Message {
    QString context, source, translation;
    bool finished = true;
};

// The messages of a .ts file, in order.
QList<Message> readTsFile(const QString& path, QString* error) {
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"context") {
            context.clear();
        } else if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            messages.append({context, {}, {}});
        } else if (xml.name() == u"source" && !messages.isEmpty()) {
            messages.last().source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == u"translation" && !messages.isEmpty()) {
            // "unfinished", "obsolete" or "vanished" all mean the text is not ready to ship.
            messages.last().finished = !xml.attributes().hasAttribute(QStringLiteral("type"));
            messages.last().translation =
                xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

QSet<QString> keysOf(const QList<Message>& messages) {
    QSet<QString> keys;
    for (const Message& m : messages)
        keys.insert(m.context + QStringLiteral(" | ") + m.source);
    return keys;
}

} // namespace

class TestWindowLanguage : public QObject {
    Q_OBJECT

    std::unique_ptr<RunFolders> m_folders;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_window;

private slots:
    void initTestCase() {
        // The environment chooses the language, as a user's session does.
        QCOMPARE(QLocale().language(), QLocale::German);
        QVERIFY(installTranslations(*qApp));
    }
    void init() {
        m_folders = std::make_unique<RunFolders>();
        QVERIFY(m_folders->isValid());
        QDir work(m_folders->root());
        QVERIFY(work.mkdir("program"));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_window = std::make_unique<MainWindow>(work.filePath("program"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        m_window.reset();
        m_dialogs.reset();
        m_folders.reset();
    }

    void captionsAreGerman_data() {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("german");
        QTest::newRow("start button") << "PushButton2"
                                      << "Stempeln starten";
        QTest::newRow("clear button") << "PushButton7"
                                      << "Liste leeren";
        QTest::newRow("frame") << "Frame2"
                               << "Position des Stempels";
        QTest::newRow("option") << "Option3"
                                << "Datum stempeln:";
        QTest::newRow("file menu") << "FileMenu"
                                   << "&Datei";
        QTest::newRow("stamp menu") << "StampMenu"
                                    << "&Stempeln";
        QTest::newRow("menu command") << "MoreOptionsCommand"
                                      << "&Weitere Optionen…";
    }
    void captionsAreGerman() {
        QFETCH(QString, objectName);
        QFETCH(QString, german);
        QObject* control = m_window->findChild<QObject*>(objectName);
        QVERIFY2(control, qPrintable(objectName));
        QString caption;
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            caption = button->text();
        else if (auto* frame = qobject_cast<QGroupBox*>(control))
            caption = frame->title();
        else if (auto* menu = qobject_cast<QMenu*>(control))
            caption = menu->title();
        else if (auto* action = qobject_cast<QAction*>(control))
            caption = action->text();
        QCOMPARE(caption, german);
    }

    // A name a screen reader speaks follows the language too.
    void accessibleNamesAreGerman() {
        QCOMPARE(m_window->controls().fileList->accessibleName(),
                 QStringLiteral("Zu stempelnde PDF-Dateien"));
    }

    // Qt's own texts (standard buttons) come from Qt's German translation where it is installed.
    void qtsOwnTextsAreGerman() {
        const QString qtTranslations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFile::exists(QDir(qtTranslations).filePath("qtbase_de.qm")))
            QSKIP("Qt's German translation is not installed");
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 QStringLiteral("Abbrechen"));
    }

    // The engine's closing message of a run reaches the window in German.
    void runSummaryIsGerman() {
        const MainWindowControls& c = m_window->controls();
        const QString input = QDir(m_folders->in()).filePath("a.pdf");
        QVERIFY(QFile::copy(corpus("minimal-document.pdf"), input));
        c.stampCustomTextOption->click();
        c.customTextBox->setPlainText("Stempel");
        c.saveToFolderOption->click();
        c.outputFolderBox->setText(m_folders->out());
        c.fontSizeBox->setEditText("24");
        c.fileList->Add(input);
        m_dialogs->clear();
        QTest::mouseClick(c.startButton, Qt::LeftButton);
        QCOMPARE(m_dialogs->messageTexts(), QStringList{"Fertig."});
        QVERIFY(QFile::exists(QDir(m_folders->out()).filePath("a_Stamped.pdf")));
    }

    // Every shipped message has a finished, non-empty translation.
    void everyMessageIsTranslated() {
        QString error;
        const QList<Message> shipped = readTsFile(VELATRIX_TS_FILE, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!shipped.isEmpty());
        for (const Message& m : shipped) {
            const QString what = m.context + QStringLiteral(": ") + m.source;
            QVERIFY2(m.finished, qPrintable(QStringLiteral("unfinished: ") + what));
            QVERIFY2(!m.translation.trimmed().isEmpty(),
                     qPrintable(QStringLiteral("empty: ") + what));
        }
    }

    // The shipped file holds exactly the texts of today's sources: none is left out, none is
    // stale.
    void translationFileMatchesTheSources() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString extracted = dir.filePath("extracted_de.ts");
        QStringList arguments = {"-no-obsolete", "-locations", "none", "-silent"};
        arguments += QString::fromUtf8(VELATRIX_TRANSLATED_SOURCES).split(u'|');
        arguments += {"-ts", extracted};
        QProcess lupdate;
        lupdate.start(VELATRIX_LUPDATE, arguments);
        QVERIFY(lupdate.waitForFinished(120000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAllStandardError().constData());

        QString error;
        const QSet<QString> inSources = keysOf(readTsFile(extracted, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QSet<QString> shipped = keysOf(readTsFile(VELATRIX_TS_FILE, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!inSources.isEmpty());
        QStringList untranslated = QSet<QString>(inSources).subtract(shipped).values();
        QStringList stale = QSet<QString>(shipped).subtract(inSources).values();
        untranslated.sort();
        stale.sort();
        QVERIFY2(untranslated.isEmpty(),
                 qPrintable(QStringLiteral("not in the .ts file:\n") + untranslated.join(u'\n')));
        QVERIFY2(stale.isEmpty(),
                 qPrintable(QStringLiteral("no longer in the sources:\n") + stale.join(u'\n')));
    }
};

QTEST_MAIN(TestWindowLanguage)
#include "tst_windowlanguage.moc"
