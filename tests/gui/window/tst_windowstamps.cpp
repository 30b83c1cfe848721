// Pictures and removal in the real window: the picture chosen in More Options is kept in the
// settings store and shown again, a run stamps it where the position puts it (found by
// rendering the result), a picture that cannot be stamped is refused before anything is
// written, Stamp › Remove Stamps gives back the file as it was before the run stamped it, and a
// store written before pictures existed stamps exactly the text it always did.

#include "RunFixtures.h"
#include "ScriptedDialogs.h"

#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/stamping/StampSettings.h"
#include "gui/filelist/FileList.h"
#include "gui/options/MoreOptionsDialog.h"
#include "gui/options/StampEntryDialog.h"
#include "gui/preview/PreviewWindow.h"
#include "gui/window/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

constexpr double kMillimetresPerPoint = MoreOptionsDialog::kMillimetresPerPoint;

// An opaque red square picture, `pixels` wide.
bool writeRedPng(const QString& path, int pixels) {
    QImage image(pixels, pixels, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    return image.save(path, "PNG");
}

// A white A4 PDF of `pages` pages.
bool writeWhitePages(const QString& path, int pages) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    for (int page = 1; page < pages; ++page)
        writer.newPage();
    return painter.end();
}

// The rectangle around the pure red pixels of a rendered page; empty for none.
QRect redBox(const QImage& image) {
    QRect box;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestWindowStamps : public QObject {
    Q_OBJECT

    std::unique_ptr<RunFolders> m_folders;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_window;

    const MainWindowControls& ui() const { return m_window->controls(); }

    MoreOptionsDialog* openDialog() {
        m_window->menu().moreOptions->trigger();
        return m_window->moreOptionsDialog();
    }

    QString inFolder(const QString& name) const { return QDir(m_folders->in()).filePath(name); }
    QString outFolder(const QString& name) const { return QDir(m_folders->out()).filePath(name); }

    void startWindow() {
        m_window = std::make_unique<MainWindow>(QDir(m_folders->root()).filePath("program"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        ui().stampCustomTextOption->click();
        ui().customTextBox->setPlainText("Window stamp");
        ui().saveToFolderOption->click();
        ui().outputFolderBox->setText(m_folders->out());
        ui().fontSizeBox->setEditText("24");
        m_dialogs->clear();
    }

    // Chooses the picture through "..." and the file dialog, sized as given, and presses OK.
    void choosePicture(const QString& path, int sizing, double size) {
        MoreOptionsDialog* dialog = openDialog();
        QVERIFY(dialog);
        const auto& c = dialog->controls();
        m_dialogs->nextOpenFileNames({path});
        QTest::mouseClick(c.imageBrowse, Qt::LeftButton);
        QVERIFY(c.imageChosen->isChecked());
        c.imageSizing->setCurrentIndex(sizing);
        if (sizing != static_cast<int>(ImageSizing::Own))
            c.imageSize->setValue(size);
        QTest::mouseClick(c.okButton, Qt::LeftButton);
        QVERIFY(!m_window->moreOptionsDialog());
    }

    // Runs "Start Stamping" over the one file.
    void stamp(const QString& path) {
        ui().fileList->clearFileList();
        ui().fileList->Add(path);
        QTest::mouseClick(ui().startButton, Qt::LeftButton);
    }

    // Runs Stamp › Remove Stamps over the one file.
    void removeStamps(const QString& path) {
        ui().fileList->clearFileList();
        ui().fileList->Add(path);
        m_window->menu().removeStamps->trigger();
    }

private slots:
    void init() {
        QFile::remove(settingsLocation());
        m_folders = std::make_unique<RunFolders>();
        QVERIFY(m_folders->isValid());
        QVERIFY(QDir(m_folders->root()).mkdir("program"));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        startWindow();
    }
    void cleanup() {
        m_window.reset();
        m_dialogs.reset();
        m_folders.reset();
    }

    // What OK stores is what the run reads and what the dialog shows when it opens again; a
    // width or height typed in millimetres is kept in points. Unchecking the picture keeps its
    // path for the next time, and the run goes back to the text.
    void pictureChoiceIsStoredAndShownAgain_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("sizing");
        QTest::addColumn<int>("unit"); // of the distance from the edge: 0 points, 1 mm
        QTest::addColumn<double>("typed");
        QTest::addColumn<int>("page"); // typed for a PDF picture
        QTest::addColumn<QString>("storedSizing");
        QTest::addColumn<double>("points");
        QTest::newRow("own size") << "logo.png" << 0 << 0 << 0.0 << 1 << "Own" << 1.0;
        QTest::newRow("scaled") << "logo.png" << 1 << 1 << 0.25 << 1 << "Scale" << 0.25;
        QTest::newRow("width in millimetres")
            << "logo.png" << 2 << 1 << 50.0 << 1 << "Width" << 50 / kMillimetresPerPoint;
        QTest::newRow("height in points") << "logo.png" << 3 << 0 << 72.5 << 1 << "Height" << 72.5;
        QTest::newRow("second page of a PDF") << "form.pdf" << 0 << 0 << 0.0 << 2 << "Own" << 1.0;
    }
    void pictureChoiceIsStoredAndShownAgain() {
        QFETCH(QString, picture);
        QFETCH(int, sizing);
        QFETCH(int, unit);
        QFETCH(double, typed);
        QFETCH(int, page);
        QFETCH(QString, storedSizing);
        QFETCH(double, points);
        const QString path = inFolder(picture);
        QVERIFY(picture.endsWith(".pdf") ? writeWhitePages(path, 2) : writeRedPng(path, 20));

        MoreOptionsDialog* dialog = openDialog();
        auto c = dialog->controls();
        QVERIFY(!c.imageChosen->isChecked());
        QVERIFY(!c.imageSizing->isEnabled());
        m_dialogs->nextOpenFileNames({path});
        QTest::mouseClick(c.imageBrowse, Qt::LeftButton);
        QVERIFY(c.imageChosen->isChecked());
        QCOMPARE(c.imageFile->text(), QDir::toNativeSeparators(path));
        // Only a PDF has pages to choose from.
        QCOMPARE(c.imagePage->isEnabled(), picture.endsWith(".pdf"));
        if (c.imagePage->isEnabled())
            c.imagePage->setValue(page);
        c.edgeUnit->setCurrentIndex(unit);
        c.imageSizing->setCurrentIndex(sizing);
        QCOMPARE(c.imageSize->isEnabled(), sizing != 0);
        if (sizing != 0)
            c.imageSize->setValue(typed);
        QTest::mouseClick(c.okButton, Qt::LeftButton);
        QVERIFY(!m_window->moreOptionsDialog());

        QCOMPARE(settings::read(settings::Key::StampImageChosen), QStringLiteral("True"));
        QCOMPARE(settings::read(settings::Key::StampImageSizing), storedSizing);
        StampSettings s = m_window->readStampSettings();
        QCOMPARE(s.imageFile, QDir::toNativeSeparators(path));
        QCOMPARE(s.imagePage, page);
        QCOMPARE(static_cast<int>(s.imageSizing), sizing);
        QVERIFY2(qAbs(s.imageSize - points) < 1e-6, qPrintable(QString::number(s.imageSize)));

        dialog = openDialog();
        c = dialog->controls();
        QVERIFY(c.imageChosen->isChecked());
        QCOMPARE(c.imageFile->text(), QDir::toNativeSeparators(path));
        QCOMPARE(c.imagePage->value(), page);
        QCOMPARE(c.imageSizing->currentIndex(), sizing);
        if (sizing != 0)
            QCOMPARE(c.imageSize->value(), typed);
        c.imageChosen->setChecked(false);
        QTest::mouseClick(c.okButton, Qt::LeftButton);
        s = m_window->readStampSettings();
        QVERIFY(s.imageFile.isEmpty());

        dialog = openDialog();
        QVERIFY(!dialog->controls().imageChosen->isChecked());
        QCOMPARE(dialog->controls().imageFile->text(), QDir::toNativeSeparators(path));
        QTest::mouseClick(dialog->controls().cancelButton, Qt::LeftButton);
    }

    // A run stamps the picture in place of the text, at the position and size chosen: its
    // rendered box starts at the distance from the edge and has the width asked for.
    void runStampsThePictureWhereThePositionPutsIt_data() {
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("sizing");
        QTest::addColumn<double>("size");
        QTest::addColumn<QRectF>("box"); // in points from the page's top left; A4 is 595 x 842
        QTest::newRow("top left, 100 points wide")
            << "Top Left" << 2 << 100.0 << QRectF(50, 50, 100, 100);
        QTest::newRow("bottom right, 80 points high")
            << "Bottom Right" << 3 << 80.0 << QRectF(595.276 - 50 - 80, 841.89 - 50 - 80, 80, 80);
    }
    void runStampsThePictureWhereThePositionPutsIt() {
        QFETCH(QString, position);
        QFETCH(int, sizing);
        QFETCH(double, size);
        QFETCH(QRectF, box);
        const QString logo = inFolder("logo.png");
        QVERIFY(writeRedPng(logo, 40));
        const QString page = inFolder("page.pdf");
        QVERIFY(writeWhitePages(page, 1));
        ui().positionBox->setCurrentText(position);
        choosePicture(logo, sizing, size);

        stamp(page);
        QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
        const QString result = outFolder("page_Stamped.pdf");
        QVERIFY(!pdfText(result).contains("Window stamp"));
        constexpr int kWidth = 600;
        const QImage rendered = renderPdfPage(result, 0, kWidth);
        QVERIFY(!rendered.isNull());
        const double scale = kWidth / 595.276;
        const QRect found = redBox(rendered);
        const QRect expected(qRound(box.x() * scale), qRound(box.y() * scale),
                             qRound(box.width() * scale), qRound(box.height() * scale));
        const auto near = [](int a, int b) { return qAbs(a - b) <= 3; };
        QVERIFY2(near(found.left(), expected.left()) && near(found.top(), expected.top()) &&
                     near(found.right(), expected.right()) &&
                     near(found.bottom(), expected.bottom()),
                 qPrintable(QStringLiteral("found %1,%2 %3x%4, expected %5,%6 %7x%8")
                                .arg(found.x())
                                .arg(found.y())
                                .arg(found.width())
                                .arg(found.height())
                                .arg(expected.x())
                                .arg(expected.y())
                                .arg(expected.width())
                                .arg(expected.height())));
    }

    // A picture that cannot be stamped is refused by OK, which names the file and stays open;
    // one that went missing after it was chosen is refused by the run before anything is
    // written.
    void unusablePictureIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing"
                                 << "does not exist";
        QTest::newRow("a folder") << "folder"
                                  << "is not a file";
        QTest::newRow("not a picture") << "text"
                                       << "is not a PNG, JPEG, SVG or PDF file";
    }
    void unusablePictureIsRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString path = inFolder("logo.png");
        if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == "text")
            QVERIFY(writeFile(path, "just some words\n"));
        const QString shown = QDir::toNativeSeparators(path);

        MoreOptionsDialog* dialog = openDialog();
        const auto& c = dialog->controls();
        c.imageChosen->setChecked(true);
        c.imageFile->setText(path);
        QTest::mouseClick(c.okButton, Qt::LeftButton);
        QCOMPARE(m_window->moreOptionsDialog(), dialog);
        QCOMPARE(m_dialogs->messageTexts().size(), 1);
        QVERIFY2(m_dialogs->messageTexts().first().contains(shown) &&
                     m_dialogs->messageTexts().first().contains(reason),
                 qPrintable(m_dialogs->messageTexts().first()));
        QCOMPARE(settings::read(settings::Key::StampImageChosen), QStringLiteral("False"));
        QTest::mouseClick(c.cancelButton, Qt::LeftButton);

        // Stored as if it had been usable when chosen.
        settings::writeFlag(settings::Key::StampImageChosen, true);
        settings::write(settings::Key::StampImage, path);
        m_dialogs->clear();
        const QString page = inFolder("page.pdf");
        QVERIFY(writeWhitePages(page, 1));
        stamp(page);
        QCOMPARE(m_dialogs->messageTexts().size(), 1);
        QVERIFY2(m_dialogs->messageTexts().first().contains(shown) &&
                     m_dialogs->messageTexts().first().contains(reason),
                 qPrintable(m_dialogs->messageTexts().first()));
        QCOMPARE(entriesOf(m_folders->out()), QStringList{});
        QCOMPARE(entriesOf(m_folders->temp()), QStringList{});
    }

    // A picture of the stamp list that went missing after it was added stops the run before
    // anything is written, with a message naming it; the list's texts need no file.
    void missingPictureOfTheListIsRefused() {
        const QString gone = inFolder("gone logo.png");
        settings::write(settings::Key::StampList, "-add-text 'Page %Page' -right 50\n-add-image '" +
                                                      gone + "' -width 60 -bottomleft 50");
        const QString page = inFolder("page.pdf");
        QVERIFY(writeWhitePages(page, 1));
        stamp(page);
        QCOMPARE(
            m_dialogs->messageTexts(),
            QStringList{"The picture \"" + QDir::toNativeSeparators(gone) + "\" does not exist."});
        QCOMPARE(entriesOf(m_folders->out()), QStringList{});
        QCOMPARE(entriesOf(m_folders->temp()), QStringList{});
    }

    // Stamp › Remove Stamps takes off what a run of the window stamped, giving back the
    // original file byte for byte as NAME_Unstamped.pdf; a file without a stamp of this
    // program is skipped with its reason, never counted as done, and no result is written.
    void removeStampsGivesBackTheOriginal_data() {
        QTest::addColumn<QString>("stampedWith");
        QTest::newRow("text stamp") << "text";
        QTest::newRow("picture stamp") << "picture";
        QTest::newRow("never stamped") << "";
    }
    void removeStampsGivesBackTheOriginal() {
        QFETCH(QString, stampedWith);
        const QString original = inFolder("a.pdf");
        QVERIFY(QFile::copy(corpus("pdflatex-4-pages.pdf"), original));
        QString source = original;
        if (!stampedWith.isEmpty()) {
            if (stampedWith == "picture") {
                const QString logo = inFolder("logo.png");
                QVERIFY(writeRedPng(logo, 30));
                choosePicture(logo, 1, 0.5);
            }
            stamp(original);
            QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
            source = outFolder("a_Stamped.pdf");
            QVERIFY(bytesOf(source) != bytesOf(original));
            m_dialogs->clear();
        }

        removeStamps(source);
        const QString unstamped =
            QDir(QFileInfo(source).absolutePath())
                .filePath(QFileInfo(source).completeBaseName() + "_Unstamped.pdf");
        if (stampedWith.isEmpty()) {
            QCOMPARE(m_dialogs->messageTexts().size(), 1);
            const QString summary = m_dialogs->messageTexts().first();
            QVERIFY2(summary.startsWith("0 of 1 file unstamped; 1 skipped.") &&
                         summary.contains("a.pdf: ") &&
                         summary.contains("has no stamp made by this program"),
                     qPrintable(summary));
            QVERIFY(!QFileInfo::exists(outFolder("a_Unstamped.pdf")));
            return;
        }
        QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
        QVERIFY(QFileInfo::exists(unstamped));
        QVERIFY(bytesOf(unstamped) == bytesOf(original));
        // The menu is usable again, and the next click on "Start Stamping" stamps.
        QVERIFY(m_window->menu().removeStamps->isEnabled());
        QVERIFY(m_window->menu().start->isEnabled());
    }

    // The stamp list in More Options: stamps added through their own dialog, moved and removed;
    // OK keeps the list (the window's stamp not in it), the dialog shows it again, and one run
    // draws the window's stamp and every listed stamp in one appended update. The preview
    // shows the listed stamps too.
    void stampListIsEditedKeptAndStampedInOneRun() {
        const QString logo = inFolder("logo.png");
        QVERIFY(writeRedPng(logo, 40));
        ui().positionBox->setCurrentText("Top Left");
        MoreOptionsDialog* dialog = openDialog();
        auto c = dialog->controls();
        QCOMPARE(c.stampList->count(), 1); // the window's own stamp
        QVERIFY(!c.removeStamp->isEnabled());

        // The page number at the right.
        QTest::mouseClick(c.addStamp, Qt::LeftButton);
        StampEntryDialog* entry = dialog->stampEntryDialog();
        QVERIFY(entry);
        entry->controls().text->setText("Page %Page");
        entry->controls().position->setCurrentIndex(7); // Right
        entry->controls().font->setCurrentText("Helvetica");
        entry->controls().fontSize->setText("12");
        // Black, so that the picture alone is red.
        m_dialogs->nextColor(QColor(Qt::black));
        QTest::mouseClick(entry->controls().color, Qt::LeftButton);
        QTest::mouseClick(entry->controls().okButton, Qt::LeftButton);
        QVERIFY(!dialog->stampEntryDialog());
        // A throwaway text, removed again below.
        QTest::mouseClick(c.addStamp, Qt::LeftButton);
        entry = dialog->stampEntryDialog();
        entry->controls().text->setText("Gone");
        QTest::mouseClick(entry->controls().okButton, Qt::LeftButton);
        // The picture at the bottom left, 60 points wide.
        QTest::mouseClick(c.addStamp, Qt::LeftButton);
        entry = dialog->stampEntryDialog();
        entry->controls().kind->setCurrentIndex(1);
        m_dialogs->nextOpenFileNames({logo});
        QTest::mouseClick(entry->controls().pictureBrowse, Qt::LeftButton);
        entry->controls().pictureSizing->setCurrentIndex(static_cast<int>(ImageSizing::Width));
        entry->controls().pictureSize->setValue(60);
        entry->controls().position->setCurrentIndex(4); // Bottom Left
        QTest::mouseClick(entry->controls().okButton, Qt::LeftButton);
        QCOMPARE(c.stampList->count(), 4);
        // The picture up before the throwaway text, which goes.
        QCOMPARE(c.stampList->currentRow(), 3);
        QTest::mouseClick(c.stampUp, Qt::LeftButton);
        QCOMPARE(c.stampList->currentRow(), 2);
        c.stampList->setCurrentRow(3);
        QCOMPARE(c.stampList->item(3)->text(), "Text \"Gone\", Top, Times-Roman 36");
        QTest::mouseClick(c.removeStamp, Qt::LeftButton);
        QCOMPARE(c.stampList->count(), 3);
        // The window's own stamp stays first.
        c.stampList->setCurrentRow(1);
        QVERIFY(!c.stampUp->isEnabled());
        QTest::mouseClick(c.okButton, Qt::LeftButton);
        QVERIFY(!m_window->moreOptionsDialog());

        const QStringList stored = settings::read(settings::Key::StampList).split('\n');
        QCOMPARE(stored.size(), 2);
        QVERIFY2(stored[0].startsWith("-add-text 'Page %Page' -right") &&
                     stored[0].contains("-color '0 0 0'"),
                 qPrintable(stored[0]));
        QVERIFY2(stored[1].startsWith("-add-image " + logo + " -width 60 -bottomleft"),
                 qPrintable(stored[1]));
        dialog = openDialog();
        QCOMPARE(dialog->controls().stampList->count(), 3);
        QCOMPARE(dialog->controls().stampList->item(1)->text(),
                 "Text \"Page %Page\", Right, Helvetica 12");
        QCOMPARE(dialog->controls().stampList->item(1)->toolTip(), stored[0]);
        QCOMPARE(dialog->controls().stampList->item(2)->text(), "Picture logo.png, Bottom Left");
        QTest::mouseClick(dialog->controls().cancelButton, Qt::LeftButton);

        settings::write(settings::Key::ColorValue, "0"); // the window's stamp in black
        const QString two = inFolder("two.pdf");
        QVERIFY(writeWhitePages(two, 2));
        stamp(two);
        QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
        const QString result = outFolder("two_Stamped.pdf");
        for (int page = 1; page <= 2; ++page) {
            QProcess text;
            text.start("pdftotext", {"-q", "-f", QString::number(page), "-l", QString::number(page),
                                     result, "-"});
            QVERIFY(text.waitForFinished(60000));
            const QString shown = QString::fromUtf8(text.readAllStandardOutput());
            QVERIFY2(shown.contains("Window stamp") &&
                         shown.contains(QStringLiteral("Page %1").arg(page)) &&
                         !shown.contains("Gone"),
                     qPrintable(shown));
        }
        const double scale = 600 / 595.276;
        const QRect red = redBox(renderPdfPage(result, 1, 600));
        QVERIFY2(qAbs(red.left() - 50 * scale) <= 3 && qAbs(red.width() - 60 * scale) <= 3 &&
                     qAbs(red.bottom() - (841.89 - 50) * scale) <= 3,
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(red.x())
                                .arg(red.y())
                                .arg(red.width())
                                .arg(red.height())));
        // One pass: the stamps are one update appended to the file.
        QCOMPARE(bytesOf(result).count("%%EOF"), bytesOf(two).count("%%EOF") + 1);
        QCOMPARE(entriesOf(m_folders->temp()), QStringList{});

        // The preview draws the page as the run did, the listed stamps with it.
        ui().fileList->setCurrentItem(ui().fileList->topLevelItem(0));
        m_window->menu().preview->trigger();
        PreviewWindow& preview = *m_window->previewWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!preview.image().isNull() || !preview.message().isEmpty(), 10000);
        QVERIFY2(preview.message().isEmpty(), qPrintable(preview.message()));
        const QImage shown = preview.image();
        QCOMPARE(shown, renderPdfPage(result, 0, shown.width()));
    }

    // A store written before pictures existed: no picture is chosen, the dialog shows none,
    // and the run stamps the text as before.
    void earlierStoreStampsTheTextAsBefore() {
        m_window.reset();
        QFile::remove(settingsLocation());
        QVERIFY(QDir().mkpath(QFileInfo(settingsLocation()).absolutePath()));
        QVERIFY(QFile::copy(QStringLiteral(VELATRIX_TEST_DATA "/settings/Brevanta.ini"),
                            settingsLocation()));
        QFile::setPermissions(settingsLocation(), QFile::ReadOwner | QFile::WriteOwner);
        m_window = std::make_unique<MainWindow>(QDir(m_folders->root()).filePath("program"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const StampSettings s = m_window->readStampSettings();
        QVERIFY(s.imageFile.isEmpty());
        QCOMPARE(s.imagePage, 1);
        QCOMPARE(s.imageSizing, ImageSizing::Own);
        MoreOptionsDialog* dialog = openDialog();
        QVERIFY(!dialog->controls().imageChosen->isChecked());
        QVERIFY(dialog->controls().imageFile->text().isEmpty());
        QTest::mouseClick(dialog->controls().cancelButton, Qt::LeftButton);

        // The stored font draws symbols and the stored position runs the text across the page,
        // neither of which text extraction reads back: a plain font, along the top.
        ui().fontBox->setCurrentText("Helvetica");
        ui().positionBox->setCurrentText("Top");
        ui().customTextBox->setPlainText("Older store");
        ui().saveToFolderOption->click();
        ui().outputFolderBox->setText(m_folders->out());
        const QString page = inFolder("page.pdf");
        QVERIFY(writeWhitePages(page, 1));
        stamp(page);
        QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
        QVERIFY(pdfText(outFolder("page_Stamped.pdf")).contains("Older store"));
    }
};

QTEST_MAIN(TestWindowStamps)
#include "tst_windowstamps.moc"
