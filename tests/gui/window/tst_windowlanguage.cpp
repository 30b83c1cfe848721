// The window in German: the test runs under LANG=de_DE.UTF-8 and installs the translations the
// way the program does. Captions, menus and the run's closing message are German, and every
// text the window can show has a finished translation in the shipped .ts file, which holds
// exactly the texts lupdate finds in the sources.

#include "RunFixtures.h"
#include "ScriptedDialogs.h"

#include "core/settings/SettingsStore.h"
#include "core/stamping/StampText.h"
#include "core/stamping/ToolArguments.h"
#include "core/ui/ErrorReport.h"
#include "gui/filelist/FileList.h"
#include "gui/help/HelpWindow.h"
#include "gui/options/MoreOptionsDialog.h"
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
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QXmlStreamReader>

namespace {

// One entry of a .ts file: its context name, source text and translation. finished starts true and
// is cleared only when the translation element carries a type attribute.
struct Message {
    QString context, source, translation;
    bool finished = true;
};

// The messages of a .ts file, in order.
QList<Message> readTsFile(const QString& path, QString* error) {
    // If the file cannot be opened, the list comes back empty and error holds the reason. Callers
    // must therefore check error, not only whether the list is empty.
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return messages;
    }
    // Elements are streamed in document order. Anything that is not a start element, such as text
    // or end tags, is skipped by the continue below.
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Each new context clears the name first, so a context without a name element does not
        // carry over the previous context's name.
        if (xml.name() == u"context") {
            context.clear();
        } else if (xml.name() == u"name") {
            // Each message takes the context name that is current when its message element starts,
            // so the name must come before the messages of its context.
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            // A source or translation element fills in the last message started. The isEmpty
            // guards below skip one that appears before any message element.
            messages.append({context, {}, {}});
        } else if (xml.name() == u"source" && !messages.isEmpty()) {
            // IncludeChildElements gathers the text of nested elements too, so a source with child
            // markup is read as one string instead of ending in an error.
            messages.last().source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == u"translation" && !messages.isEmpty()) {
            // "unfinished", "obsolete" or "vanished" all mean the text is not ready to ship.
            messages.last().finished = !xml.attributes().hasAttribute(QStringLiteral("type"));
            // The type attribute is read above, before readElementText moves the reader past the
            // start element whose attributes it belongs to.
            messages.last().translation =
                xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    // A parse error makes atEnd true and ends the loop. The messages read up to that point are
    // still returned together with the error text.
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

// Keys join context and source with " | ". The same source in two contexts gives two keys, while
// duplicates within one context collapse into one key. Translations and the finished flag play no
// part in a key.
QSet<QString> keysOf(const QList<Message>& messages) {
    QSet<QString> keys;
    for (const Message& m : messages)
        keys.insert(m.context + QStringLiteral(" | ") + m.source);
    return keys;
}

} // namespace

// Each test function gets a fresh window from init, which cleanup destroys again. Only the
// translations persist across tests, installed once in initTestCase.
class TestWindowLanguage : public QObject {
    Q_OBJECT

    std::unique_ptr<RunFolders> m_folders;
    // Tests read the texts of the messages the window shows through this object, and clear it just
    // before the action under test.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_window;

private slots:
    void initTestCase() {
        // The environment chooses the language, as a user's session does.
        QCOMPARE(QLocale().language(), QLocale::German);
        // installTranslations is called once for the whole run, before any window exists. A false
        // result fails here, because every later check depends on the German texts being loaded
        // into the application.
        QVERIFY(installTranslations(*qApp));
    }
    void init() {
        // Each test gets its own folder tree. A "program" folder is created inside it, and its
        // path is passed to the window's constructor.
        m_folders = std::make_unique<RunFolders>();
        QVERIFY(m_folders->isValid());
        QDir work(m_folders->root());
        QVERIFY(work.mkdir("program"));
        // The dialogs are set up before the window is built, so any message the window shows while
        // it is being built is already captured.
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_window = std::make_unique<MainWindow>(work.filePath("program"));
        m_window->show();
        // The wait lets the window be laid out on screen, so width checks such as
        // germanEntriesFitTheirLists see real sizes.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        // Objects are destroyed in the reverse of the order init creates them: window first, then
        // dialogs, then folders.
        m_window.reset();
        m_dialogs.reset();
        m_folders.reset();
    }

    // Each row names a control by its object name and gives the exact German caption it must show.
    // Renaming an object breaks its row.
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
        QTest::newRow("progress bar at rest") << "ProgressBar1"
                                              << "Fortschrittsanzeige";
    }
    void captionsAreGerman() {
        QFETCH(QString, objectName);
        QFETCH(QString, german);
        // findChild<QObject*> also finds menus and actions among the window's children, not only
        // buttons and frames.
        QObject* control = m_window->findChild<QObject*>(objectName);
        QVERIFY2(control, qPrintable(objectName));
        QString caption;
        // The casts are tried in order. A control of none of these types leaves caption empty, and
        // the comparison with the German text then fails.
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            caption = button->text();
        else if (auto* frame = qobject_cast<QGroupBox*>(control))
            caption = frame->title();
        else if (auto* menu = qobject_cast<QMenu*>(control))
            caption = menu->title();
        else if (auto* action = qobject_cast<QAction*>(control))
            caption = action->text();
        else if (auto* bar = qobject_cast<QProgressBar*>(control))
            caption = bar->text();
        QCOMPARE(caption, german);
    }

    // A name a screen reader speaks follows the language too.
    void accessibleNamesAreGerman() {
        QCOMPARE(m_window->controls().fileList->accessibleName(),
                 QStringLiteral("Zu stempelnde PDF-Dateien"));
    }

    // Qt's own texts (standard buttons) come from Qt's German translation where it is installed.
    void qtsOwnTextsAreGerman() {
        // Qt's own .qm files live in Qt's translations folder, not the program's. A machine
        // without qtbase_de.qm skips this test rather than failing it.
        const QString qtTranslations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFile::exists(QDir(qtTranslations).filePath("qtbase_de.qm")))
            QSKIP("Qt's German translation is not installed");
        // translate searches every installed translator, so this passes only if
        // installTranslations also loaded Qt's German file.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 QStringLiteral("Abbrechen"));
    }

    // The drop-down lists show their entries in German, while what is stored and what the tool
    // receives stay the English values the program has always used: a settings file written
    // under German reads the same under English, and the tool's options do not change.
    void choiceListsShowGermanButKeepTheirValues_data() {
        // Each row gives the list, the index to pick, the German text shown, the settings key, the
        // value stored under that key, and the run of arguments the tool must get.
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("storedValue");
        QTest::addColumn<QStringList>("toolOption"); // a run of the tool's arguments
        // For example, position index 9 is shown as "Gegendiagonal", stored as "9", and passed as
        // -reverse-diagonal. Rows with an empty toolOption skip the argument check.
        QTest::newRow("position top left") << "Combo2" << 1 << "Oben links"
                                           << "Position"
                                           << "1" << QStringList{"-topleft"};
        QTest::newRow("position reverse diagonal") << "Combo2" << 9 << "Gegendiagonal"
                                                   << "Position"
                                                   << "9" << QStringList{"-reverse-diagonal"};
        QTest::newRow("position centre") << "Combo2" << 10 << "Mitte"
                                         << "Position"
                                         << "10" << QStringList{"-center"};
        // Font entries are names and are shown untranslated; the chosen name follows -font in the
        // tool's arguments.
        QTest::newRow("font keeps its name") << "Combo3" << 4 << "Helvetica"
                                             << "Combo3"
                                             << "4" << QStringList{"-font", "Helvetica"};
        QTest::newRow("file date") << "Combo5" << 1 << "Änderungsdatum"
                                   << "Combo5"
                                   << "1" << QStringList{};
        // For the layout list the stored value is the English text, not the index. For example,
        // index 1 stores "Datestamp And Timestamp".
        QTest::newRow("file date layout") << "Combo1" << 1 << "Datum und Uhrzeit"
                                          << "Combo1"
                                          << "Datestamp And Timestamp" << QStringList{};
        QTest::newRow("file date layout, time only") << "Combo1" << 2 << "Uhrzeit"
                                                     << "Combo1"
                                                     << "Timestamp" << QStringList{};
    }
    void choiceListsShowGermanButKeepTheirValues() {
        QFETCH(QString, objectName);
        QFETCH(int, index);
        QFETCH(QString, shown);
        QFETCH(QString, storedName);
        QFETCH(QString, storedValue);
        QFETCH(QStringList, toolOption);
        auto* list = m_window->findChild<QComboBox*>(objectName);
        QVERIFY2(list, qPrintable(objectName));
        // The settings file is read right after this call with no save in between, so a selection
        // must reach the file at once.
        list->setCurrentIndex(index);
        QCOMPARE(list->currentText(), shown);

        // The settings file itself holds the English value.
        QSettings stored(settingsLocation(), QSettings::IniFormat);
        // Values sit under one group in the INI file. The key is the storedName column, which for
        // the position list is "Position" rather than the object name.
        stored.beginGroup(QStringLiteral("Velatrix"));
        QCOMPARE(stored.value(storedName).toString(), storedValue);

        const StampSettings settings = m_window->readStampSettings();
        // The arguments are built from the settings read back from the window, the same way a run
        // builds them.
        const QStringList arguments = toolArguments("Stempel", settings, "in.pdf", "out.pdf");
        if (!toolOption.isEmpty()) {
            // Only the first word of the expected run is searched for. The remaining words must
            // follow it directly, so "-font" must be followed by "Helvetica".
            const qsizetype at = arguments.indexOf(toolOption.first());
            QVERIFY2(at >= 0, qPrintable(arguments.join(u' ')));
            QCOMPARE(arguments.mid(at, toolOption.size()), toolOption);
        }
        // The file date's layout reaches the engine as the value it knows, so a file's date
        // can be stamped.
        if (objectName == "Combo1") {
            // The layout must reach StampSettings as the stored English text. A copy switched to
            // the file-property kind then stamps a real file's date, and text.ok is false if the
            // layout value is not accepted.
            QCOMPARE(settings.fileDateLayout, storedValue);
            StampSettings fileDate = settings;
            fileDate.stampKind = StampKind::FileProperty;
            const QString input = QDir(m_folders->in()).filePath("dated.pdf");
            QVERIFY(QFile::copy(corpus("minimal-document.pdf"), input));
            const StampTextResult text = composeStampText(fileDate, input);
            QVERIFY2(text.ok, qPrintable(text.error));
        }
    }

    // The German entries are longer than the English ones; the file-date list still shows
    // each whole, and its open lists are wide enough for their entries.
    void germanEntriesFitTheirLists() {
        const MainWindowControls& c = m_window->controls();
        // Each entry is selected in turn, and events are processed so the box can resize before
        // its width is compared with its size hint.
        for (int row = 0; row < c.fileDateBox->count(); ++row) {
            c.fileDateBox->setCurrentIndex(row);
            QApplication::processEvents();
            QVERIFY2(c.fileDateBox->width() >= c.fileDateBox->sizeHint().width(),
                     qPrintable(c.fileDateBox->currentText()));
        }
        // For both lists, the popup view's minimum width must exceed the pixel width of every
        // entry in the view's font. The comparison is strict, so some room remains beyond the
        // longest text.
        for (QComboBox* box : {c.fileDateBox, c.fileDateLayoutBox}) {
            const QFontMetrics metrics(box->view()->font());
            for (int row = 0; row < box->count(); ++row) {
                QVERIFY2(box->view()->minimumWidth() >
                             metrics.horizontalAdvance(box->itemText(row)),
                         qPrintable(box->itemText(row)));
            }
        }
    }

    // A settings file written by the English window restores the same entries, shown in German.
    void englishSettingsRestoreUnderGerman() {
        // The values are written as the English window stores them: position, font and file-date
        // source as indices, and the layout as English text.
        writeSetting("Position", "6");
        writeSetting("Combo3", "8");
        writeSetting("Combo5", "2");
        // The lower-case "datestamp" must still select "Datum" and read back as "Datestamp", so
        // the stored layout is matched regardless of letter case.
        writeSetting("Combo1", "datestamp"); // any letter case, as before
        // The first window is destroyed before the second is built, so the new window starts from
        // the settings just written.
        m_window.reset();
        m_window = std::make_unique<MainWindow>(QDir(m_folders->root()).filePath("program"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Restoring must show no message. Any texts that were shown are printed when this check
        // fails.
        QVERIFY2(m_dialogs->messageTexts().isEmpty(),
                 qPrintable(m_dialogs->messageTexts().join('\n')));
        const MainWindowControls& c = m_window->controls();
        // Position "6" shows as "Unten rechts" but reads back as "Bottom Right": the text on
        // screen is German while the value used stays English.
        QCOMPARE(c.positionBox->currentText(), QStringLiteral("Unten rechts"));
        QCOMPARE(c.fontBox->currentText(), QStringLiteral("Courier"));
        QCOMPARE(c.fileDateBox->currentText(), QStringLiteral("Zugriffsdatum"));
        QCOMPARE(c.fileDateLayoutBox->currentText(), QStringLiteral("Datum"));
        const StampSettings s = m_window->readStampSettings();
        QCOMPARE(s.positionName, QStringLiteral("Bottom Right"));
        QCOMPARE(s.fontName, QStringLiteral("Courier"));
        QCOMPARE(s.fileDateSource, 2);
        QCOMPARE(s.fileDateLayout, QStringLiteral("Datestamp"));
    }

    // The page-number preset writes German words around the codes the tool replaces.
    void pageNumbersPresetIsGerman() {
        // %Page and %EndPage stay untranslated because the tool replaces them.
        QCOMPARE(MoreOptionsDialog::pageNumbersText(), QStringLiteral("Seite %Page von %EndPage"));
    }

    // The message about a wrong font size names the accepted range in German.
    void fontSizeMessageIsGerman() {
        const MainWindowControls& c = m_window->controls();
        const QString input = QDir(m_folders->in()).filePath("a.pdf");
        QVERIFY(QFile::copy(corpus("minimal-document.pdf"), input));
        // Custom text, an output folder and one real file are set so the run reaches the font-size
        // check. The size "0" lies below the accepted range.
        c.stampCustomTextOption->click();
        c.customTextBox->setPlainText("Stempel");
        c.saveToFolderOption->click();
        c.outputFolderBox->setText(m_folders->out());
        c.fontSizeBox->setEditText("0");
        c.fileList->Add(input);
        // Clearing drops anything shown during setup, so the comparison sees only what the click
        // produces.
        m_dialogs->clear();
        QTest::mouseClick(c.startButton, Qt::LeftButton);
        // The list must hold exactly this one message and nothing else.
        QCOMPARE(m_dialogs->messageTexts(),
                 QStringList{"Die Schriftgröße „0“ ist nicht eine Anzahl Punkte von 0.01 bis "
                             "100000."});
    }

    // An error report is German around the place and step, which stay as the program names them.
    void errorReportIsGerman() {
        // The place parts "L", "Form1" and "Form_Load" and the step number 166 must appear
        // unchanged; only the words around them are German.
        const QString report =
            ui::errorReportText(QStringLiteral("Beschreibung"), QStringLiteral("L"),
                                QStringLiteral("Form1"), QStringLiteral("Form_Load"), 166);
        // "\r\n" ends the description, and "\r\r" separates the place line from the closing
        // request.
        QVERIFY2(report.startsWith(QStringLiteral("Beschreibung\r\nin L.Form1.Form_Load in Zeile "
                                                  "166\r\rBitte senden Sie")),
                 qPrintable(report));
    }

    // F1 opens the German guide, with the German closing note.
    void helpPageIsGerman() {
        // F1 is sent to the main window. The help window must exist right away, but its visibility
        // is retried with QTRY_VERIFY because showing may finish after the key event returns.
        QTest::keyClick(m_window.get(), Qt::Key_F1);
        QVERIFY(m_window->helpWindow());
        QTRY_VERIFY(m_window->helpWindow()->isVisible());
        const QString text = m_window->helpWindow()->browser()->toPlainText();
        for (const char* part : {"Velatrix – Hilfe", "Dateien sammeln", "Strg+Auf", "AM oder PM",
                                 "Weitere Optionen", "Fragen?"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        // Opening the help shows no dialog of any kind.
        QVERIFY(m_dialogs->shown().isEmpty());
    }

    // The guide shown follows the language; a language without its own guide gets English.
    void helpPageFollowsTheLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("page");
        QTest::newRow("German") << "de_DE"
                                << ":/velatrix/help/help_de.html";
        QTest::newRow("Austrian German") << "de_AT"
                                         << ":/velatrix/help/help_de.html";
        QTest::newRow("English") << "en_US"
                                 << ":/velatrix/help/help.html";
        QTest::newRow("no guide of its own") << "fr_FR"
                                             << ":/velatrix/help/help.html";
        QTest::newRow("C locale") << "C"
                                  << ":/velatrix/help/help.html";
    }
    void helpPageFollowsTheLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, page);
        // pagePath takes a locale, so the choice is tested without changing the running language.
        // de_AT gets the German page, while fr_FR and the C locale get help.html.
        QCOMPARE(HelpWindow::pagePath(QLocale(locale)), page);
    }

    // The German guide says what the English one says: the same sections, items, keys and the
    // same literal forms (file names, time forms, placeholders), in the same order.
    void helpPagesHaveTheSameContent_data() {
        QTest::addColumn<QString>("element");
        QTest::addColumn<bool>("sameText"); // the element's text is not translated
        // For translated tags only the count of each tag must match. The code row also requires
        // equal texts, since file names and placeholders are the same in both languages.
        for (const char* tag : {"h1", "h2", "p", "li", "b", "tr", "th", "td"})
            QTest::newRow(tag) << tag << false;
        QTest::newRow("code") << "code" << true;
    }
    void helpPagesHaveTheSameContent() {
        QFETCH(QString, element);
        QFETCH(bool, sameText);
        // parts collects the text between each plain "<tag>" and the next "</tag>". Tags written
        // with attributes are not matched, and a page that cannot be opened yields an empty list.
        const auto parts = [&](const QString& locale) {
            QFile page(HelpWindow::pagePath(QLocale(locale)));
            QStringList found;
            if (!page.open(QIODevice::ReadOnly))
                return found;
            const QString html = QString::fromUtf8(page.readAll());
            const QString open = QLatin1Char('<') + element + QLatin1Char('>');
            const QString close = QStringLiteral("</") + element + QLatin1Char('>');
            // The search resumes one character after each opening tag, so every opening tag is
            // counted exactly once.
            for (qsizetype at = html.indexOf(open); at >= 0; at = html.indexOf(open, at + 1)) {
                const qsizetype end = html.indexOf(close, at);
                found.append(html.mid(at + open.size(), end - at - open.size()));
            }
            return found;
        };
        const QStringList english = parts("en_US");
        const QStringList german = parts("de_DE");
        // Without this check, an English page with no such element would let the size comparison
        // pass with nothing checked.
        QVERIFY(!english.isEmpty());
        QCOMPARE(german.size(), english.size());
        if (sameText)
            QCOMPARE(german, english);
    }

    // The engine's closing message of a run reaches the window in German.
    void runSummaryIsGerman() {
        const MainWindowControls& c = m_window->controls();
        const QString input = QDir(m_folders->in()).filePath("a.pdf");
        QVERIFY(QFile::copy(corpus("minimal-document.pdf"), input));
        // The setup matches the font-size test but with the valid size 24, so the run completes
        // and its only message is the German closing text.
        c.stampCustomTextOption->click();
        c.customTextBox->setPlainText("Stempel");
        c.saveToFolderOption->click();
        c.outputFolderBox->setText(m_folders->out());
        c.fontSizeBox->setEditText("24");
        c.fileList->Add(input);
        m_dialogs->clear();
        QTest::mouseClick(c.startButton, Qt::LeftButton);
        QCOMPARE(m_dialogs->messageTexts(), QStringList{"Fertig."});
        // The result name is the input name plus "_Stamped", which matches the default pattern
        // {name}_Stamped named in the empty-pattern row below.
        QVERIFY(QFile::exists(QDir(m_folders->out()).filePath("a_Stamped.pdf")));
    }

    // The reason a file could not be stamped, as the engine gives it, reaches the window in
    // German.
    void fileReasonsAreGerman() {
        const MainWindowControls& c = m_window->controls();
        const QString input = QDir(m_folders->in()).filePath("a.pdf");
        QVERIFY(QFile::copy(corpus("minimal-document.pdf"), input));
        c.stampCustomTextOption->click();
        c.customTextBox->setPlainText("Stempel");
        c.saveToFolderOption->click();
        c.outputFolderBox->setText(m_folders->out());
        c.fontSizeBox->setEditText("24");
        c.fileList->Add(input);
        // This second file is never created, so the engine must report a reason for it inside the
        // run.
        c.fileList->Add(QDir(m_folders->in()).filePath("fehlt.pdf"));
        m_dialogs->clear();
        QTest::mouseClick(c.startButton, Qt::LeftButton);
        const QStringList messages = m_dialogs->messageTexts();
        // The run's output arrives as a single message, and that message must contain the missing
        // file's German reason after its name.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QStringLiteral("fehlt.pdf: Datei nicht gefunden")),
                 qPrintable(messages.first()));
    }

    // Why a result name pattern cannot be used reaches More Options in German, the pattern's
    // own words as typed.
    void resultNameReasonsAreGerman_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("message");
        // Each row breaks one rule of the result name pattern. The message quotes the offending
        // part as typed, for example {nom}.
        QTest::newRow("path separator")
            << "{name}/x"
            << "Der Ergebnisname kann nicht verwendet werden: das Namensmuster enthält ein "
               "Pfadtrennzeichen („/“): der Name eines Ergebnisses kann nicht in einen anderen "
               "Ordner führen.";
        QTest::newRow("unknown field") << "{nom}"
                                       << "Der Ergebnisname kann nicht verwendet werden: das "
                                          "Namensmuster enthält das unbekannte Feld {nom}; die "
                                          "Felder sind {name} {ext} {date} {time} {n} "
                                          "{bates-first} {bates-last} {folder}.";
        QTest::newRow("brace left open") << "{name"
                                         << "Der Ergebnisname kann nicht verwendet werden: das "
                                            "Namensmuster enthält ein „{“ ohne zugehöriges „}“.";
        QTest::newRow("parent folder") << "..{name}"
                                       << "Der Ergebnisname kann nicht verwendet werden: das "
                                          "Namensmuster enthält „..“.";
        // A pattern of a single space counts as empty, so the pattern is trimmed before this
        // check.
        QTest::newRow("empty") << " "
                               << "Der Ergebnisname kann nicht verwendet werden: das "
                                  "Namensmuster ist leer; die Vorgabe ist {name}_Stamped.";
    }
    void resultNameReasonsAreGerman() {
        QFETCH(QString, pattern);
        QFETCH(QString, message);
        // More Options is opened through its menu action, and the dialog is then fetched from the
        // window.
        m_window->menu().moreOptions->trigger();
        MoreOptionsDialog* dialog = m_window->moreOptionsDialog();
        QVERIFY(dialog);
        dialog->controls().resultName->setText(pattern);
        m_dialogs->clear();
        // Pressing OK with a bad pattern must produce exactly this one message. Cancel then closes
        // the dialog.
        dialog->controls().okButton->click();
        QCOMPARE(m_dialogs->messageTexts(), QStringList{message});
        dialog->controls().cancelButton->click();
    }

    // Every shipped message has a finished, non-empty translation.
    void everyMessageIsTranslated() {
        QString error;
        // The macro gives the path of the shipped .ts file.
        const QList<Message> shipped = readTsFile(VELATRIX_TS_FILE, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A wrong path or an empty file must fail here rather than pass with nothing checked.
        QVERIFY(!shipped.isEmpty());
        for (const Message& m : shipped) {
            const QString what = m.context + QStringLiteral(": ") + m.source;
            QVERIFY2(m.finished, qPrintable(QStringLiteral("unfinished: ") + what));
            // A translation made only of whitespace counts as empty.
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
        // -no-obsolete keeps removed texts out of the fresh file, and "-locations none" leaves out
        // source positions, so the file holds only texts found in the sources.
        QStringList arguments = {"-no-obsolete", "-locations", "none", "-silent"};
        // The source paths arrive as one string with "|" between paths.
        arguments += QString::fromUtf8(VELATRIX_TRANSLATED_SOURCES).split(u'|');
        arguments += {"-ts", extracted};
        QProcess lupdate;
        lupdate.start(VELATRIX_LUPDATE, arguments);
        // lupdate gets up to two minutes; a timeout fails the test before the exit code is read.
        QVERIFY(lupdate.waitForFinished(120000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAllStandardError().constData());

        QString error;
        // Files are compared by context plus source. A text moved to another context therefore
        // shows up both as untranslated and as stale.
        const QSet<QString> inSources = keysOf(readTsFile(extracted, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QSet<QString> shipped = keysOf(readTsFile(VELATRIX_TS_FILE, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!inSources.isEmpty());
        // Each subtraction works on a copy, so neither set is changed before the other difference
        // is taken.
        QStringList untranslated = QSet<QString>(inSources).subtract(shipped).values();
        QStringList stale = QSet<QString>(shipped).subtract(inSources).values();
        // Sorting keeps the failure listings in a stable order from one run to the next.
        untranslated.sort();
        stale.sort();
        QVERIFY2(untranslated.isEmpty(),
                 qPrintable(QStringLiteral("not in the .ts file:\n") + untranslated.join(u'\n')));
        QVERIFY2(stale.isEmpty(),
                 qPrintable(QStringLiteral("no longer in the sources:\n") + stale.join(u'\n')));
    }
};

// QTEST_MAIN creates the QApplication that installTranslations and the widgets need.
QTEST_MAIN(TestWindowLanguage)
#include "tst_windowlanguage.moc"
