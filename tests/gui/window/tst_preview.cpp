// Stamp › Preview in the real window: the page it shows is the page a run makes, drawn the
// same way; it follows the options; it shows a plain message for a file it cannot read; and it
// never writes beside the source or into the output folder.

#include "RunFixtures.h"
#include "ScriptedDialogs.h"

#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "gui/filelist/FileList.h"
#include "gui/preview/PreviewWindow.h"
#include "gui/window/MainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItem>

namespace {

QByteArray digestOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestPreview : public QObject {
    Q_OBJECT

    std::unique_ptr<RunFolders> m_folders;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_window;

    const MainWindowControls& ui() const { return m_window->controls(); }
    PreviewWindow& preview() const { return *m_window->previewWindow(); }

    QString input(const QString& corpusName, const QString& asName) {
        const QString path = QDir(m_folders->in()).filePath(asName);
        QFile::copy(corpus(corpusName), path);
        return path;
    }

    // Waits for the picture that follows the last change.
    bool waitForPicture() {
        QSignalSpy updated(&preview(), &PreviewWindow::updated);
        return updated.wait(10000);
    }

private slots:
    void init() {
        QFile::remove(settingsLocation());
        m_folders = std::make_unique<RunFolders>();
        QVERIFY(m_folders->isValid());
        QVERIFY(QDir(m_folders->root()).mkdir("program"));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_window = std::make_unique<MainWindow>(QDir(m_folders->root()).filePath("program"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        ui().stampCustomTextOption->click();
        ui().customTextBox->setPlainText("Preview stamp");
        ui().saveToFolderOption->click();
        ui().outputFolderBox->setText(m_folders->out());
        ui().fontSizeBox->setEditText("30");
        m_dialogs->clear();
    }
    void cleanup() {
        m_window.reset();
        m_dialogs.reset();
        m_folders.reset();
    }

    // The preview of the chosen page is, pixel for pixel, the run's result of that page
    // drawn the same way; for every position and page choice.
    void previewIsTheRunsPage_data() {
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<int>("page");
        QTest::newRow("top left, all pages") << "Top Left"
                                             << "all" << 0;
        QTest::newRow("bottom right, last page") << "Bottom Right"
                                                 << "last" << 3;
        QTest::newRow("diagonal, from page 3") << "Diagonal"
                                               << "3-" << 2;
    }
    void previewIsTheRunsPage() {
        QFETCH(QString, position);
        QFETCH(QString, pages);
        QFETCH(int, page);
        settings::write(settings::Key::Pages, pages);
        ui().positionBox->setCurrentText(position);
        ui().fileList->Add(input("pdflatex-4-pages.pdf", "four.pdf"));
        m_window->menu().preview->trigger();
        QVERIFY(preview().isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!preview().image().isNull() || !preview().message().isEmpty(),
                                 10000);
        QVERIFY2(preview().message().isEmpty(), qPrintable(preview().message()));
        QCOMPARE(preview().shownPage(), page);
        const QImage shown = preview().image();

        QTest::mouseClick(ui().startButton, Qt::LeftButton);
        QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
        const QImage run =
            renderPdfPage(QDir(m_folders->out()).filePath("four_Stamped.pdf"), page, shown.width());
        QVERIFY(!run.isNull());
        QCOMPARE(shown, run);
        // and the stamp is there: the unstamped page looks different
        QVERIFY(renderPdfPage(ui().fileList->ItemText(1), page, shown.width()) != shown);
    }

    // With %Bates the preview of any entry shows the number the run gives that page: the
    // numbers go on from the chosen pages of the entries above it.
    void previewShowsTheRunsBatesNumber_data() {
        QTest::addColumn<QString>("pages");
        QTest::addColumn<int>("entry");       // the entry shown, from 1
        QTest::addColumn<int>("page");        // its page shown, from 0
        QTest::addColumn<QString>("summary"); // the run's Bates range of that entry
        QTest::newRow("first file, all pages") << "all" << 1 << 0 << "a.pdf: 00041\u201300044";
        QTest::newRow("second file, all pages") << "all" << 2 << 0 << "b.pdf: 00045";
        // The one-page file has no page 2: it gets no numbers.
        QTest::newRow("third file, from page 2") << "2-" << 3 << 1 << "c.pdf: 00044\u201300046";
        QTest::newRow("third file, even pages") << "even" << 3 << 1 << "c.pdf: 00043\u201300044";
    }
    void previewShowsTheRunsBatesNumber() {
        QFETCH(QString, pages);
        QFETCH(int, entry);
        QFETCH(int, page);
        QFETCH(QString, summary);
        settings::write(settings::Key::Pages, pages);
        settings::write(settings::Key::BatesStart, "41");
        settings::write(settings::Key::BatesDigits, "5");
        ui().customTextBox->setPlainText("Bates %Bates");
        ui().positionBox->setCurrentText("Top Left");
        const QStringList names{"a.pdf", "b.pdf", "c.pdf"};
        ui().fileList->Add(input("pdflatex-4-pages.pdf", names[0]));
        ui().fileList->Add(input("minimal-document.pdf", names[1]));
        ui().fileList->Add(input("pdflatex-4-pages.pdf", names[2]));
        ui().fileList->setCurrentItem(ui().fileList->topLevelItem(entry - 1));
        m_window->menu().preview->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(preview().windowTitle().contains(names[entry - 1]), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!preview().image().isNull() || !preview().message().isEmpty(),
                                 10000);
        QVERIFY2(preview().message().isEmpty(), qPrintable(preview().message()));
        QCOMPARE(preview().shownPage(), page);
        const QImage shown = preview().image();

        QTest::mouseClick(ui().startButton, Qt::LeftButton);
        QCOMPARE(m_dialogs->messageTexts().size(), 1);
        QVERIFY2(m_dialogs->messageTexts().first().contains(summary),
                 qPrintable(m_dialogs->messageTexts().first()));
        const QString result =
            QDir(m_folders->out())
                .filePath(QFileInfo(names[entry - 1]).completeBaseName() + "_Stamped.pdf");
        const QImage run = renderPdfPage(result, page, shown.width());
        QVERIFY(!run.isNull());
        QCOMPARE(shown, run);
    }

    // A page tree that claims more pages than it has: the tool repairs it, and the preview
    // shows the last page the run stamps, however another reader counts the pages.
    void previewOfAPageTreeThatMiscounts() {
        QByteArray pdf = "%PDF-1.4\n";
        QList<qsizetype> offsets;
        const QList<QByteArray> objects{
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 5 /MediaBox [0 0 300 400] >>",
            "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Page /Parent 2 0 R >>",
            "<< /Type /Page /Parent 2 0 R >>"};
        for (int i = 0; i < objects.size(); ++i) {
            offsets.append(pdf.size());
            pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const qsizetype table = pdf.size();
        pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
        for (qsizetype offset : offsets)
            pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
               " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
        const QString path = QDir(m_folders->in()).filePath("miscounted.pdf");
        QVERIFY(writeFile(path, pdf));
        settings::write(settings::Key::Pages, "last");
        ui().customTextBox->setPlainText("Page %Page of %EndPage");
        ui().fileList->Add(path);
        m_window->menu().preview->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!preview().image().isNull() || !preview().message().isEmpty(),
                                 10000);
        QVERIFY2(preview().message().isEmpty(), qPrintable(preview().message()));
        QCOMPARE(preview().shownPage(), 2);
        const QImage shown = preview().image();

        QTest::mouseClick(ui().startButton, Qt::LeftButton);
        const QImage run = renderPdfPage(QDir(m_folders->out()).filePath("miscounted_Stamped.pdf"),
                                         2, shown.width());
        QVERIFY(!run.isNull());
        QCOMPARE(shown, run);
    }

    // A change while the tool works on the picture before cancels that work: the picture that
    // follows is the one of the last change, and no picture of an earlier state comes after.
    void changeDuringWorkCancelsIt() {
        ui().fileList->Add(input("pdflatex-4-pages.pdf", "four.pdf"));
        m_window->menu().preview->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!preview().image().isNull(), 10000);
        ui().customTextBox->setPlainText("Earlier state");
        preview().updateNow();
        const QImage earlier = waitForPicture() ? preview().image() : QImage();
        QVERIFY(!earlier.isNull());

        QSignalSpy updated(&preview(), &PreviewWindow::updated);
        ui().customTextBox->setPlainText("Stale state");
        preview().updateNow(); // the tool starts on it
        ui().customTextBox->setPlainText("Last state");
        preview().updateNow(); // and is cancelled
        QVERIFY(updated.wait(10000));
        const QImage last = preview().image();
        QVERIFY(!last.isNull());
        QVERIFY(last != earlier);

        // The same state again, with nothing cancelled, gives the same picture, and no other
        // picture came in between.
        preview().updateNow();
        QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 2, 10000);
        QCOMPARE(preview().image(), last);
        ui().customTextBox->setPlainText("Stale state");
        preview().updateNow();
        QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 3, 10000);
        QVERIFY(preview().image() != last);
        QCOMPARE(updated.count(), 3);
    }

    // A change of an option makes a new picture; the source file and the output folder stay
    // untouched throughout, and the tool's private folder goes when the preview closes.
    void previewFollowsChangesAndWritesNothingOutside() {
        const QString source = input("minimal-document.pdf", "one.pdf");
        const QByteArray digest = digestOf(source);
        const QDateTime modified = QFileInfo(source).lastModified();
        ui().fileList->Add(source);
        m_window->menu().preview->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!preview().image().isNull(), 10000);
        const QImage first = preview().image();

        ui().customTextBox->setPlainText("Changed stamp");
        QVERIFY(waitForPicture());
        QVERIFY(!preview().image().isNull());
        QVERIFY(preview().image() != first);
        ui().positionBox->setCurrentText("Bottom");
        QVERIFY(waitForPicture());
        ui().fontSizeBox->setEditText("12");
        QVERIFY(waitForPicture());

        QVERIFY(entriesOf(m_folders->out()).isEmpty());
        QCOMPARE(entriesOf(m_folders->in()), QStringList{"one.pdf"});
        QCOMPARE(digestOf(source), digest);
        QCOMPARE(QFileInfo(source).lastModified(), modified);
        QVERIFY(!entriesOf(m_folders->temp()).isEmpty()); // the preview's tool, while shown
        preview().close();
        QVERIFY(entriesOf(m_folders->temp()).isEmpty());
    }

    // The preview sits beside the controls, its page as large as its area allows; detached it
    // is a window of its own, and the choice holds at the next start.
    void previewSitsBesideTheControlsOrDetaches() {
        ui().fileList->Add(input("minimal-document.pdf", "one.pdf"));
        const int narrow = m_window->width();
        m_window->menu().preview->trigger();
        QVERIFY(m_window->menu().previewDocked->isChecked());
        QVERIFY(!preview().isWindow());
        QVERIFY(m_window->isAncestorOf(&preview()));
        QVERIFY(m_window->width() > narrow); // grown by the preview, inside the screen
        QVERIFY(m_window->screen()->availableGeometry().width() >=
                m_window->frameGeometry().width());
        QTRY_VERIFY_WITH_TIMEOUT(!preview().image().isNull(), 10000);
        const int controlsRight =
            ui().startButton->mapTo(m_window.get(), QPoint(ui().startButton->width(), 0)).x();
        QVERIFY(preview().mapTo(m_window.get(), QPoint()).x() >= controlsRight);

        const QSize small = preview().image().size();
        m_window->resize(m_window->width() + 200, m_window->height() + 300);
        QTRY_VERIFY(preview().image().height() > small.height() + 100);
        // The page keeps its proportions.
        QVERIFY(std::abs(preview().image().width() * small.height() -
                         small.width() * preview().image().height()) <=
                preview().image().height() + small.height());

        m_window->menu().previewDocked->trigger();
        QVERIFY(preview().isWindow());
        QTRY_VERIFY(preview().isVisible());
        QCOMPARE(settings::read(settings::Key::PreviewDocked), QStringLiteral("False"));

        m_window = std::make_unique<MainWindow>(QDir(m_folders->root()).filePath("program"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(!m_window->menu().previewDocked->isChecked());
        QVERIFY(!preview().isVisible());
        m_window->menu().preview->trigger();
        QVERIFY(preview().isWindow());
        QVERIFY(preview().isVisible());
    }

    // A double-click on an entry of the list shows that entry's preview.
    void doubleClickShowsTheEntrysPreview() {
        ui().fileList->Add(input("minimal-document.pdf", "one.pdf"));
        ui().fileList->Add(input("pdflatex-4-pages.pdf", "four.pdf"));
        QTreeWidgetItem* second = ui().fileList->topLevelItem(1);
        const QPoint at = ui().fileList->visualItemRect(second).center();
        QTest::mouseDClick(ui().fileList->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(preview().isVisible());
        QCOMPARE(ui().fileList->currentItem(), second);
        QTRY_VERIFY_WITH_TIMEOUT(preview().windowTitle().contains("four.pdf"), 10000);
        QCOMPARE(ui().fileList->Count(), 2);
    }

    // What the preview cannot show, it says in plain words.
    void previewNamesWhatItCannotShow_data() {
        QTest::addColumn<QByteArray>("content"); // empty: the file is removed
        QTest::addColumn<QString>("fontSize");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a PDF") << QByteArray("plain text, no PDF") << "30"
                                   << "bad.pdf cannot be read: ";
        QTest::newRow("missing") << QByteArray() << "30"
                                 << "bad.pdf cannot be read: file not found.";
        QTest::newRow("bad font size")
            << QByteArray("%PDF") << "x"
            << "The font size \"x\" is not a number of points from 0.01 to 100000.";
    }
    void previewNamesWhatItCannotShow() {
        QFETCH(QByteArray, content);
        QFETCH(QString, fontSize);
        QFETCH(QString, message);
        const QString path = QDir(m_folders->in()).filePath("bad.pdf");
        if (!content.isEmpty())
            QVERIFY(writeFile(path, content));
        ui().fontSizeBox->setEditText(fontSize);
        ui().fileList->Add(path);
        m_window->menu().preview->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!preview().message().isEmpty(), 10000);
        QVERIFY2(preview().message().startsWith(message), qPrintable(preview().message()));
        QVERIFY(preview().image().isNull());
        QVERIFY(entriesOf(m_folders->out()).isEmpty());
    }

    // The preview renders the run's outcome: a warning the run would report is shown under the
    // picture, and an empty text is refused with the run's own message.
    void previewShowsTheRunsWarningsAndRefusals() {
        ui().fileList->Add(input("minimal-document.pdf", "one.pdf"));
        ui().fontSizeBox->setEditText("3000");
        m_window->menu().preview->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!preview().image().isNull(), 10000);
        QCOMPARE(preview().warnings().size(), 1);
        QCOMPARE(preview().warnings().first().code, QStringLiteral("text-larger-than-page"));
        auto* shown = preview().findChild<QLabel*>("PreviewWarnings");
        QVERIFY(shown && shown->isVisible() && shown->text().contains("larger than"));

        ui().fontSizeBox->setEditText("20");
        QVERIFY(waitForPicture());
        QVERIFY(preview().warnings().isEmpty());
        QVERIFY(!shown->isVisible());

        ui().customTextBox->setPlainText("  ");
        QVERIFY(waitForPicture());
        QVERIFY2(preview().message().startsWith("The custom text is empty"),
                 qPrintable(preview().message()));
    }

    void emptyListAsksForAFile() {
        m_window->menu().preview->trigger();
        QTRY_VERIFY(!preview().message().isEmpty());
        QVERIFY(preview().message().contains("Add a PDF file"));
    }

    void firstChosenPageOfEachChoice_data() {
        QTest::addColumn<QString>("pages");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("first");
        QTest::newRow("all") << "all" << 4 << 0;
        QTest::newRow("last") << "last" << 4 << 3;
        QTest::newRow("even") << "even" << 4 << 1;
        QTest::newRow("even of one") << "even" << 1 << -1;
        QTest::newRow("list out of order") << "7,3-4" << 5 << 2;
        QTest::newRow("open range past the end") << "5-" << 4 << -1;
        QTest::newRow("no pages") << "all" << 0 << -1;
    }
    void firstChosenPageOfEachChoice() {
        QFETCH(QString, pages);
        QFETCH(int, pageCount);
        QFETCH(int, first);
        QCOMPARE(firstChosenPage(pages, pageCount), first);
    }

    // As many pages as the tool stamps for each choice: the Bates numbers of the files after.
    void chosenPageCountOfEachChoice_data() {
        QTest::addColumn<QString>("pages");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("chosen");
        QTest::newRow("all") << "all" << 7 << 7;
        QTest::newRow("first") << "first" << 7 << 1;
        QTest::newRow("last") << "last" << 7 << 1;
        QTest::newRow("odd of seven") << "odd" << 7 << 4;
        QTest::newRow("even of seven") << "even" << 7 << 3;
        QTest::newRow("even of one") << "even" << 1 << 0;
        QTest::newRow("overlapping ranges") << "2-5,4-6,5" << 10 << 5;
        QTest::newRow("open range") << "8-" << 10 << 3;
        QTest::newRow("beyond the end") << "3,9-12" << 10 << 3;
        QTest::newRow("out of order, blanks") << "9, 1-2 ,5" << 10 << 4;
        QTest::newRow("none in the file") << "20-" << 10 << 0;
        QTest::newRow("empty file") << "all" << 0 << 0;
    }
    void chosenPageCountOfEachChoice() {
        QFETCH(QString, pages);
        QFETCH(int, pageCount);
        QFETCH(int, chosen);
        QCOMPARE(chosenPageCount(pages, pageCount), chosen);
    }
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
