// Stamp › More Options… in the real window: each option set in the dialog reaches the stamping
// tool (what the result shows: the stamped pages, the stamp's opacity, its layer and its
// angle), the dialog keeps what it shows in the settings store, refuses a pages text that is
// not a page list, and the two fixed keys work when written into the store before a run.

#include "RunFixtures.h"
#include "ScriptedDialogs.h"

#include "core/settings/OptionTable.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/stamping/MoreOptions.h"
#include "core/stamping/StampJob.h"
#include "gui/filelist/FileList.h"
#include "gui/options/MoreOptionsDialog.h"
#include "gui/preview/PreviewWindow.h"
#include "gui/window/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <set>

namespace {

// The text pdftotext extracts from page `page` (from 1) alone.
QString pageText(const QString& path, int page) {
    // Runs the external pdftotext with -f and -l set to the same page and "-" as output, so
    // standard output holds that page's text alone.
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-q"), QStringLiteral("-f"), QString::number(page),
                   QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
    // After a 60-second wait, a timeout or non-zero exit gives an empty string, so a following
    // contains() check fails instead of the test stopping here.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The pages (from 1) whose text shows `stamp`.
QList<int> stampedPages(const QString& path, int pageCount, const QString& stamp) {
    // Runs pdftotext once per page; the caller supplies pageCount, which is not read from the
    // file.
    QList<int> pages;
    for (int page = 1; page <= pageCount; ++page) {
        if (pageText(path, page).contains(stamp))
            pages << page;
    }
    return pages;
}

// What the red stamp looks like on a rendered page: how many pixels are full red, how many a
// paler red, and the rectangle around all of them.
struct RedPixels {
    // Pixels with green below 60: the stamp at or near full opacity.
    int strong = 0;
    // Reddish pixels with green of 60 or more: a paler red.
    int pale = 0;
    // Bounding rectangle of strong and pale pixels together; empty when no reddish pixel was
    // found.
    QRect box;
};

RedPixels redPixels(const QImage& image) {
    RedPixels red;
    // Converted so that pixelColor reads plain 8-bit red, green and blue whatever the rendered
    // format.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            // Needs strong red, red clearly above green, and equal green and blue. At 30 % opacity
            // over white, red stays 255 and green and blue come out near 255 × 0.7 ≈ 179. The
            // difference, 76, passes the test, and since 179 ≥ 60 the pixel counts as pale.
            const bool reddish = c.red() > 200 && c.red() - c.green() > 40 && c.green() == c.blue();
            if (!reddish)
                continue;
            if (c.green() < 60)
                ++red.strong;
            else
                ++red.pale;
            // A null QRect united with a 1×1 rectangle gives that rectangle, so the first hit
            // starts the box.
            red.box |= QRect(x, y, 1, 1);
        }
    }
    return red;
}

// A one-page PDF entirely covered by black: a stamp under the content cannot be seen on it.
bool writeBlackPage(const QString& path) {
    // Zero margins make the fill cover the full A4 page, in the writer's own device units.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    // The painter is inactive when the writer cannot open the file.
    if (!painter.isActive())
        return false;
    painter.fillRect(QRect(QPoint(0, 0), QSize(writer.width(), writer.height())), Qt::black);
    // end() reports whether finishing the PDF succeeded.
    return painter.end();
}

} // namespace

using DialogSetting = std::function<void(const MoreOptionsDialog::Controls&)>;
// Registers the std::function type so QTest::addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(DialogSetting)

namespace {

// The dialog's control for each option of the option table that takes a number. The font
// size is the main window's own box.
const char* spinBoxOf(settings::Option option) {
    // Returns the object name of the dialog's spin box. For FontSize and any other option not
    // listed it returns nullptr, which the ranges test turns into a failure for every ranged table
    // option except FontSize.
    switch (option) {
    case settings::Option::Opacity:
        return "Opacity";
    case settings::Option::Angle:
        return "Angle";
    case settings::Option::EdgeDistance:
        return "EdgeDistance";
    case settings::Option::BatesStart:
        return "BatesStart";
    case settings::Option::BatesDigits:
        return "BatesDigits";
    case settings::Option::ParallelJobs:
        return "ParallelJobs";
    default:
        return nullptr;
    }
}

// The letter after the "&" of a control's text, lower case; none without one.
std::optional<QChar> mnemonicOf(QString text) {
    // Escaped "&&" is removed first so it is not taken for a mnemonic: "&&&x" becomes "&x", giving
    // 'x'.
    text.replace(QLatin1String("&&"), QString());
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    // No "&", or an "&" as the last character, gives no mnemonic.
    if (at < 0 || at + 1 >= text.size())
        return std::nullopt;
    // Lower case so that 'S' and 's' count as the same key.
    return text[at + 1].toLower();
}

} // namespace

class TestMoreOptions : public QObject {
    Q_OBJECT

    std::unique_ptr<RunFolders> m_folders;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_window;

    // Valid only while m_window exists, between init and cleanup.
    const MainWindowControls& ui() const { return m_window->controls(); }

    // Returns the dialog the window now holds, or nullptr if none opened. Tests use a null
    // moreOptionsDialog() afterwards to see that OK closed it.
    MoreOptionsDialog* openDialog() {
        m_window->menu().moreOptions->trigger();
        return m_window->moreOptionsDialog();
    }

    // The copy's result is not checked; a missing corpus file shows up later as a failed run.
    QString input(const QString& corpusName, const QString& asName) {
        const QString path = QDir(m_folders->in()).filePath(asName);
        QFile::copy(corpus(corpusName), path);
        return path;
    }

    void startWindow() {
        // The program folder is the one init creates under the run root.
        m_window = std::make_unique<MainWindow>(QDir(m_folders->root()).filePath("program"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Every run in these tests stamps "Window stamp" at 24 points in the centre and saves into
        // the output folder.
        ui().stampCustomTextOption->click();
        ui().customTextBox->setPlainText("Window stamp");
        ui().saveToFolderOption->click();
        ui().outputFolderBox->setText(m_folders->out());
        ui().fontSizeBox->setEditText("24");
        ui().positionBox->setCurrentText("Center");
        // Drops messages recorded during setup, so messageTexts holds only what the test causes.
        m_dialogs->clear();
    }

    // The tests compare messages right after this click, so they expect the run to be finished
    // when it returns.
    QString stampOne(const QString& inputPath) {
        ui().fileList->Add(inputPath);
        QTest::mouseClick(ui().startButton, Qt::LeftButton);
        // The expected result is the base name plus "_Stamped.pdf": four.pdf gives
        // four_Stamped.pdf.
        return QDir(m_folders->out())
            .filePath(QFileInfo(inputPath).completeBaseName() + "_Stamped.pdf");
    }

private slots:
    void init() {
        // Each test starts from a store without the options, and so with the dialog's defaults.
        QFile::remove(settingsLocation());
        m_folders = std::make_unique<RunFolders>();
        QVERIFY(m_folders->isValid());
        // Run roots for startWindow; it must exist before the window starts.
        QVERIFY(QDir(m_folders->root()).mkdir("program"));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        startWindow();
    }
    void cleanup() {
        m_window.reset();
        m_dialogs.reset();
        m_folders.reset();
    }

    // A store without the options shows the defaults, which stamp as the window always did.
    void dialogShowsTheDefaultsOfAnEmptyStore() {
        MoreOptionsDialog* dialog = openDialog();
        QVERIFY(dialog);
        const auto& c = dialog->controls();
        // Index 0 is all pages, stored as "all" below, so the page list box is disabled.
        QCOMPARE(c.pagesChoice->currentIndex(), 0);
        QVERIFY(!c.pagesList->isEnabled());
        QCOMPARE(c.opacity->value(), 100);
        QVERIFY(c.positionAngle->isChecked());
        QVERIFY(!c.angle->isEnabled());
        QVERIFY(c.over->isChecked());
        QCOMPARE(c.edgeDistance->value(), 50.0);
        QCOMPARE(c.edgeUnit->currentIndex(), 0);
        QCOMPARE(c.existingResult->currentIndex(), 0);
        QVERIFY(!c.keepModifiedTime->isChecked());
        QVERIFY(!c.keepFolderStructure->isChecked());
        // Shows the machine's ideal thread count clamped to 1..64, while 0 is stored.
        QCOMPARE(c.jobs->value(), std::clamp(QThread::idealThreadCount(), 1, 64));
        QTest::mouseClick(c.okButton, Qt::LeftButton);
        QVERIFY(!m_window->moreOptionsDialog());

        StampSettings stored;
        readStoredMoreOptions(stored);
        // OK on the defaults writes them to the store.
        QCOMPARE(stored.pages, QStringLiteral("all"));
        QCOMPARE(stored.edgeDistance, 50.0);
        QCOMPARE(stored.jobs, 0); // "one per core", not this machine's count
        QCOMPARE(settings::read(settings::Key::Pages), QStringLiteral("all"));
    }

    void optionReachesTheTool_data() {
        QTest::addColumn<DialogSetting>("setting");
        QTest::addColumn<QString>("check");
        // Each row pairs a change to the dialog with a check word that picks the branch in
        // optionReachesTheTool. Pages choice index 1 is the first page, index 4 is even pages, and
        // index 5 is the typed list.
        QTest::newRow("first page")
            << DialogSetting([](const auto& c) { c.pagesChoice->setCurrentIndex(1); }) << "pages 1";
        QTest::newRow("even pages")
            << DialogSetting([](const auto& c) { c.pagesChoice->setCurrentIndex(4); })
            << "pages 2,4";
        QTest::newRow("a list of pages") << DialogSetting([](const auto& c) {
            c.pagesChoice->setCurrentIndex(5);
            // Spaces are allowed, and "3-" with no end runs to the last page: 1,3,4 on the
            // four-page input.
            c.pagesList->setText(" 1, 3- ");
        }) << "pages 1,3,4";
        QTest::newRow("opacity") << DialogSetting([](const auto& c) { c.opacity->setValue(30); })
                                 << "pale";
        // Sets nothing: the default opacity of 100 must give full red.
        QTest::newRow("full opacity") << DialogSetting([](const auto&) {}) << "strong";
        QTest::newRow("underneath")
            << DialogSetting([](const auto& c) { c.under->setChecked(true); }) << "hidden";
        QTest::newRow("over") << DialogSetting([](const auto& c) { c.over->setChecked(true); })
                              << "shown";
        QTest::newRow("angle 90") << DialogSetting([](const auto& c) {
            c.positionAngle->setChecked(false);
            c.angle->setValue(90);
        }) << "upright";
        QTest::newRow("the position's own angle")
            << DialogSetting([](const auto& c) { c.positionAngle->setChecked(true); }) << "level";
    }
    void optionReachesTheTool() {
        QFETCH(DialogSetting, setting);
        QFETCH(QString, check);
        // Rows with an empty setting still pass through OK, so the defaults are stored.
        MoreOptionsDialog* dialog = openDialog();
        QVERIFY(dialog);
        setting(dialog->controls());
        QTest::mouseClick(dialog->controls().okButton, Qt::LeftButton);
        QVERIFY(!m_window->moreOptionsDialog());

        // mid(6) drops the "pages " prefix: "pages 2,4" leaves "2,4", compared with the pages
        // joined by commas.
        if (check.startsWith("pages ")) {
            const QString output = stampOne(input("pdflatex-4-pages.pdf", "four.pdf"));
            QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
            QStringList pages;
            for (int page : stampedPages(output, 4, "Window stamp"))
                pages << QString::number(page);
            QCOMPARE(pages.join(','), check.mid(6));
            return;
        }
        if (check == "hidden" || check == "shown") {
            const QString black = QDir(m_folders->in()).filePath("black.pdf");
            // A stamp placed underneath is hidden by the black fill, so strong red appears only
            // when the stamp is over.
            QVERIFY(writeBlackPage(black));
            const QString output = stampOne(black);
            QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
            const RedPixels red = redPixels(renderPdfPage(output, 0, 400));
            QCOMPARE(red.strong > 0, check == "shown");
            return;
        }
        const QString output = stampOne(input("minimal-document.pdf", "page.pdf"));
        QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
        // Rendered at a higher resolution than the black page, so the pixel counts and the box
        // shape below have room.
        const RedPixels red = redPixels(renderPdfPage(output, 0, 600));
        QVERIFY(!red.box.isEmpty());
        if (check == "pale") {
            // At 30 % no pixel reaches full red, and more than 50 pale ones show the stamp is
            // there.
            QCOMPARE(red.strong, 0);
            QVERIFY(red.pale > 50);
        } else if (check == "strong") {
            QVERIFY(red.strong > 50);
        } else if (check == "upright") {
            // At 90° the stamp's box is more than twice as tall as wide; the failure message gives
            // width×height.
            QVERIFY2(
                red.box.height() > 2 * red.box.width(),
                qPrintable(QStringLiteral("%1x%2").arg(red.box.width()).arg(red.box.height())));
        } else if (check == "level") {
            // The position's own angle leaves Center level, so the box is more than twice as wide
            // as tall.
            QVERIFY2(
                red.box.width() > 2 * red.box.height(),
                qPrintable(QStringLiteral("%1x%2").arg(red.box.width()).arg(red.box.height())));
        }
    }

    // Each spin box takes exactly the option table's range, and both ends survive OK, the
    // store and the next opening (the store's reading keeps to the same range).
    void spinBoxesTakeTheTableRanges_data() {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("highEnd"); // the end set and stored
        // One row per end for each table option with a range; FontSize is skipped because its box
        // is in the main window.
        for (const settings::OptionInfo& row : settings::optionTable()) {
            if (!settings::hasRange(row.option) || row.option == settings::Option::FontSize)
                continue;
            const QByteArray name(spinBoxOf(row.option));
            // A ranged option without a dialog box fails here, naming its command-line name.
            QVERIFY2(!name.isEmpty(),
                     qPrintable(row.commandLineName + " has no spin box in the dialog"));
            QTest::addRow("%s lowest", name.constData())
                << QString::fromLatin1(name) << row.low << row.high << row.decimals << false;
            QTest::addRow("%s highest", name.constData())
                << QString::fromLatin1(name) << row.low << row.high << row.decimals << true;
        }
    }
    void spinBoxesTakeTheTableRanges() {
        QFETCH(QString, objectName);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(int, decimals);
        QFETCH(bool, highEnd);
        MoreOptionsDialog* dialog = openDialog();
        // The angle box is enabled only with the position's angle unchecked, so it can be set and
        // kept like the rest.
        dialog->controls().positionAngle->setChecked(false); // the angle box in use
        auto* box = dialog->findChild<QAbstractSpinBox*>(objectName);
        QVERIFY(box);
        // Works for both spin box kinds: checks that the box's range equals the table's, then sets
        // the chosen end.
        const auto setEnd = [&](auto* spin) {
            QCOMPARE(spin->minimum(), low);
            QCOMPARE(spin->maximum(), high);
            spin->setValue(highEnd ? spin->maximum() : spin->minimum());
        };
        if (auto* whole = qobject_cast<QSpinBox*>(box)) {
            // A whole-number box must match a table row with no decimals.
            QCOMPARE(decimals, 0);
            setEnd(whole);
        } else if (auto* decimal = qobject_cast<QDoubleSpinBox*>(box)) {
            QCOMPARE(decimal->decimals(), decimals);
            setEnd(decimal);
        } else {
            QFAIL("not a spin box");
        }
        QTest::mouseClick(dialog->controls().okButton, Qt::LeftButton);
        QVERIFY(!m_window->moreOptionsDialog());

        // Reopening reads the value back from the store, which must not reject either end.
        dialog = openDialog();
        box = dialog->findChild<QAbstractSpinBox*>(objectName);
        auto* whole = qobject_cast<QSpinBox*>(box);
        // Only the two spin box kinds pass the first half, so a box that is not a QSpinBox is a
        // QDoubleSpinBox here.
        const double shown = whole ? whole->value() : qobject_cast<QDoubleSpinBox*>(box)->value();
        QCOMPARE(shown, highEnd ? high : low);
    }

    // Shown in millimetres, the distance box takes the table's range converted (rounded
    // inwards), so its largest distance is stored and read back, not refused by the store's
    // range in points and replaced by the default.
    void edgeDistanceInMillimetresStaysInTheRange() {
        const settings::OptionInfo& row = settings::optionInfo(settings::Option::EdgeDistance);
        MoreOptionsDialog* dialog = openDialog();
        auto c = dialog->controls();
        // Index 1 shows the distance in millimetres.
        c.edgeUnit->setCurrentIndex(1);
        const double mmPerPoint = MoreOptionsDialog::kMillimetresPerPoint;
        // The maximum in millimetres is never above the table's high converted, and less than 0.1
        // below it. A converted 352.78 would allow 352.7 but not 352.8, so the stored points stay
        // within the table's range.
        QVERIFY2(c.edgeDistance->maximum() <= row.high * mmPerPoint &&
                     c.edgeDistance->maximum() > row.high * mmPerPoint - 0.1,
                 qPrintable(QString::number(c.edgeDistance->maximum())));
        c.edgeDistance->setValue(c.edgeDistance->maximum());
        const double shown = c.edgeDistance->value();
        QTest::mouseClick(c.okButton, Qt::LeftButton);
        const double points = m_window->readStampSettings().edgeDistance;
        // The stored distance is in points: the shown millimetres divided by the conversion
        // factor, within 1e-6.
        QVERIFY2(qAbs(points - shown / mmPerPoint) < 1e-6, qPrintable(QString::number(points)));

        // Back in points, the box takes the table's range again.
        dialog = openDialog();
        c = dialog->controls();
        // Reopened, the box is still in millimetres and shows the same value.
        QCOMPARE(c.edgeDistance->value(), shown);
        c.edgeUnit->setCurrentIndex(0);
        QCOMPARE(c.edgeDistance->maximum(), row.high);
        QCOMPARE(c.edgeDistance->minimum(), row.low);
    }

    // No two controls share a mnemonic: Alt and a letter reaches one control at once.
    void mnemonicsAreUnique() {
        MoreOptionsDialog* dialog = openDialog();
        std::set<QChar> taken;
        QStringList texts;
        // A label's "&" acts only when the label has a buddy to lead to, so a labelled mnemonic
        // without one fails.
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            // A label shows its "&" as a mnemonic only when it leads to a control.
            if (mnemonicOf(label->text()))
                QVERIFY2(label->buddy(), qPrintable(label->text()));
            texts.append(label->text());
        }
        // Covers push, radio and check buttons alike; group box titles follow.
        for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            texts.append(button->text());
        for (const QGroupBox* group : dialog->findChildren<QGroupBox*>())
            texts.append(group->title());
        for (const QString& text : std::as_const(texts)) {
            const std::optional<QChar> key = mnemonicOf(text);
            if (!key)
                continue;
            // insert returns false for a letter already taken; the failure message names the
            // clashing text.
            QVERIFY2(taken.insert(*key).second, qPrintable(text));
        }
        // Checks that the scan did find a known mnemonic, so an empty scan cannot pass.
        QVERIFY(taken.count(QLatin1Char('s'))); // "Keep the folder &structure"
        QTest::mouseClick(dialog->controls().cancelButton, Qt::LeftButton);
    }

    // The result name: the line below the pattern shows the name the selected file's result
    // gets as the pattern is typed; OK keeps a usable pattern, and the next run names its
    // results with it; an unusable one is refused with its reason and nothing is stored.
    void resultNamePattern_data() {
        QTest::addColumn<QString>("pattern");
        // {name} is the base name, and ".pdf" is added after the pattern's result.
        QTest::addColumn<QString>("preview"); // shown for b.pdf, the second file, selected
        QTest::addColumn<QString>("result");  // "": refused
        QTest::newRow("default") << "{name}_Stamped"
                                 << "b_Stamped.pdf"
                                 << "b_Stamped.pdf";
        // {n} is the file's position in the list, counting from 1: b.pdf is second, giving "2
        // b.pdf".
        QTest::newRow("position and name") << "{n} {name}"
                                           << "2 b.pdf"
                                           << "2 b.pdf";
        // {folder} is the input folder's own name, and {ext} the extension without its dot.
        QTest::newRow("folder") << "{folder}-{name}-{ext}"
                                << "in-b-pdf.pdf"
                                << "in-b-pdf.pdf";
        // For refused rows, the preview shows the reason, and the message on OK contains the same
        // words.
        QTest::newRow("separator") << "sub/{name}"
                                   << "path separator"
                                   << "";
        QTest::newRow("unknown field") << "{nam}"
                                       << "unknown field {nam}"
                                       << "";
        QTest::newRow("empty") << ""
                               << "empty"
                               << "";
    }
    void resultNamePattern() {
        QFETCH(QString, pattern);
        QFETCH(QString, preview);
        QFETCH(QString, result);
        ui().fileList->Add(input("minimal-document.pdf", "a.pdf"));
        ui().fileList->Add(input("minimal-document.pdf", "b.pdf"));
        // Selecting the second item makes the preview use b.pdf.
        ui().fileList->setCurrentItem(ui().fileList->topLevelItem(1));
        MoreOptionsDialog* dialog = openDialog();
        const auto& c = dialog->controls();
        QCOMPARE(c.resultName->text(), QStringLiteral("{name}_Stamped"));
        // Ctrl+A and Delete clear the box, then real key presses type the pattern so the preview
        // follows each edit.
        QTest::keyClick(c.resultName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(c.resultName, Qt::Key_Delete);
        QTest::keyClicks(c.resultName, pattern);
        QVERIFY2(c.resultNamePreview->text().contains(preview),
                 qPrintable(c.resultNamePreview->text()));
        QTest::mouseClick(c.okButton, Qt::LeftButton);
        if (result.isEmpty()) {
            // Refused: the same dialog stays open, one message is shown, and the store keeps the
            // default pattern.
            QCOMPARE(m_window->moreOptionsDialog(), dialog);
            QCOMPARE(m_dialogs->messageTexts().size(), 1);
            QVERIFY(m_dialogs->messageTexts().first().contains(preview));
            QCOMPARE(settings::read(settings::Key::ResultNamePattern),
                     QStringLiteral("{name}_Stamped"));
            QTest::mouseClick(c.cancelButton, Qt::LeftButton);
            return;
        }
        QVERIFY(!m_window->moreOptionsDialog());
        QCOMPARE(settings::read(settings::Key::ResultNamePattern), pattern);
        // The run stamps both listed files; only b's result name is checked.
        QTest::mouseClick(ui().startButton, Qt::LeftButton);
        QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
        QVERIFY(pageText(QDir(m_folders->out()).filePath(result), 1).contains("Window stamp"));
        dialog = openDialog();
        QCOMPARE(dialog->controls().resultName->text(), pattern);
        QTest::mouseClick(dialog->controls().cancelButton, Qt::LeftButton);
    }

    // A pages text that is not a page list is refused with a message; the dialog stays open
    // and nothing is stored.
    void invalidPagesAreRefused_data() {
        QTest::addColumn<QString>("pages");
        // Each text must be refused: not numbers, a range running backwards, page 0, nothing, or a
        // trailing comma.
        QTest::newRow("words") << "some";
        QTest::newRow("backwards range") << "5-3";
        QTest::newRow("page zero") << "0,2";
        QTest::newRow("empty") << "";
        QTest::newRow("dangling comma") << "1,";
    }
    void invalidPagesAreRefused() {
        QFETCH(QString, pages);
        MoreOptionsDialog* dialog = openDialog();
        const auto& c = dialog->controls();
        c.pagesChoice->setCurrentIndex(5);
        c.pagesList->setText(pages);
        // A second change in the same dialog shows that the refusal stores nothing at all, not
        // just the pages.
        c.opacity->setValue(40);
        QTest::mouseClick(c.okButton, Qt::LeftButton);
        QCOMPARE(m_window->moreOptionsDialog(), dialog);
        QCOMPARE(m_dialogs->messageTexts().size(), 1);
        QVERIFY(m_dialogs->messageTexts().first().contains("is not a list of pages"));
        // The pages key is either absent or the default "all".
        QVERIFY(settings::read(settings::Key::Pages).isEmpty() ||
                settings::read(settings::Key::Pages) == QLatin1String("all"));
        QVERIFY(settings::read(settings::Key::OpacityPercent) != QLatin1String("40"));
        QTest::mouseClick(c.cancelButton, Qt::LeftButton);
        QVERIFY(!m_window->moreOptionsDialog());
    }

    // What OK stores comes back when the dialog opens again; Cancel stores nothing.
    void dialogKeepsWhatItShows() {
        MoreOptionsDialog* dialog = openDialog();
        auto c = dialog->controls();
        c.pagesChoice->setCurrentIndex(5);
        c.pagesList->setText("2-3");
        c.opacity->setValue(55);
        c.positionAngle->setChecked(false);
        c.angle->setValue(-30);
        c.under->setChecked(true);
        // 50 × 25.4 / 72 = 17.64 mm, shown as 17.6.
        c.edgeUnit->setCurrentIndex(1); // millimetres: 50 pt shows as 17.6 mm
        QCOMPARE(c.edgeDistance->value(), 17.6);
        // Switching back shows exactly 50 again, so the shown millimetres did not replace the
        // distance in points.
        c.edgeUnit->setCurrentIndex(0); // and back, without rounding the distance
        QCOMPARE(c.edgeDistance->value(), 50.0);
        c.edgeUnit->setCurrentIndex(1);
        c.edgeDistance->setValue(10);
        c.batesPrefix->setText("ABC");
        c.batesStart->setValue(41);
        c.batesDigits->setValue(6);
        // Index 2 is stored as "Number".
        c.existingResult->setCurrentIndex(2);
        c.keepModifiedTime->setChecked(true);
        c.keepFolderStructure->setChecked(true);
        c.jobs->setValue(1);
        QTest::mouseClick(c.okButton, Qt::LeftButton);

        QCOMPARE(settings::read(settings::Key::Pages), QStringLiteral("2-3"));
        QCOMPARE(settings::read(settings::Key::ExistingResult), QStringLiteral("Number"));
        QCOMPARE(settings::read(settings::Key::EdgeDistanceUnit), QStringLiteral("mm"));
        QCOMPARE(settings::read(settings::Key::KeepFolderStructure), QStringLiteral("True"));
        const StampSettings s = m_window->readStampSettings();
        QCOMPARE(s.opacityPercent, 55);
        QCOMPARE(s.angle, std::optional<double>(-30));
        QVERIFY(s.underneath);
        // 10 mm is 10 × 72 / 25.4 ≈ 28.35 points.
        QVERIFY(qAbs(s.edgeDistance - 10 * 72 / 25.4) < 1e-6);
        QCOMPARE(s.batesStart, 41);
        QCOMPARE(s.batesDigits, 6);
        QVERIFY(s.keepModifiedTime);
        QVERIFY(s.keepFolderStructure);
        // One job is stored as 1 unless the machine has a single core, where 1 means one per core
        // and is stored as 0.
        QCOMPARE(s.jobs, QThread::idealThreadCount() == 1 ? 0 : 1);

        dialog = openDialog();
        c = dialog->controls();
        QCOMPARE(c.pagesChoice->currentIndex(), 5);
        QCOMPARE(c.pagesList->text(), QStringLiteral("2-3"));
        QCOMPARE(c.edgeUnit->currentIndex(), 1);
        QCOMPARE(c.edgeDistance->value(), 10.0);
        QCOMPARE(c.batesPrefix->text(), QStringLiteral("ABC"));
        QVERIFY(c.keepFolderStructure->isChecked());
        c.opacity->setValue(20);
        // Cancel leaves the stored 55.
        QTest::mouseClick(c.cancelButton, Qt::LeftButton);
        QCOMPARE(m_window->readStampSettings().opacityPercent, 55);
    }

    // The presets fill the custom text and select it, on OK only.
    void presetsFillTheCustomText_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("text");
        QTest::newRow("page numbers") << "PageNumbersPreset"
                                      << "Page %Page of %EndPage";
        QTest::newRow("Bates numbers") << "BatesPreset"
                                       << "INV-%Bates";
    }
    void presetsFillTheCustomText() {
        QFETCH(QString, preset);
        QFETCH(QString, text);
        // Starting from the date option shows that the preset also selects the custom text option.
        ui().stampDateOption->click();
        MoreOptionsDialog* dialog = openDialog();
        // The Bates preset uses the prefix typed in the same dialog: "INV-" gives "INV-%Bates".
        dialog->controls().batesPrefix->setText("INV-");
        QTest::mouseClick(dialog->findChild<QPushButton*>(preset), Qt::LeftButton);
        // Before OK, the preset has not touched the window's text.
        QCOMPARE(ui().customTextBox->toPlainText(), QStringLiteral("Window stamp"));
        QTest::mouseClick(dialog->controls().okButton, Qt::LeftButton);
        QCOMPARE(ui().customTextBox->toPlainText(), text);
        QVERIFY(ui().stampCustomTextOption->isChecked());
    }

    // The page-number preset stamps each page's own number.
    void pageNumbersStampEachPage() {
        MoreOptionsDialog* dialog = openDialog();
        QTest::mouseClick(dialog->controls().pageNumbersPreset, Qt::LeftButton);
        QTest::mouseClick(dialog->controls().okButton, Qt::LeftButton);
        const QString output = stampOne(input("pdflatex-4-pages.pdf", "four.pdf"));
        QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
        // %Page and %EndPage become each page's number and the count: "Page 2 of 4" on the second
        // page.
        for (int page = 1; page <= 4; ++page)
            QVERIFY(pageText(output, page).contains(QStringLiteral("Page %1 of 4").arg(page)));
    }

    // "Pages" written into the store before the run is what the run stamps.
    void storedPagesKeyIsHonoured() {
        // Written straight into the store, with no dialog; the run reads it when it starts.
        settings::write(settings::Key::Pages, "last");
        const QString output = stampOne(input("pdflatex-4-pages.pdf", "four.pdf"));
        QCOMPARE(m_dialogs->messageTexts(), QStringList{"Done."});
        QCOMPARE(stampedPages(output, 4, "Window stamp"), QList<int>{4});
    }

    // "Existing Result" written into the store before the run: Skip leaves an older result as
    // it was, Number saves beside it, Replace replaces it.
    void storedExistingResultKeyIsHonoured_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<bool>("olderKept");
        QTest::newRow("Skip") << "Skip" << QStringList{"a_Stamped.pdf"} << true;
        // The lower-case "number" is accepted too. Number keeps the older file and saves the new
        // result as "a_Stamped (2).pdf".
        QTest::newRow("Number") << "number" << QStringList{"a_Stamped (2).pdf", "a_Stamped.pdf"}
                                << true;
        QTest::newRow("Replace") << "Replace" << QStringList{"a_Stamped.pdf"} << false;
    }
    void storedExistingResultKeyIsHonoured() {
        QFETCH(QString, stored);
        QFETCH(QStringList, outputs);
        QFETCH(bool, olderKept);
        const QString older = QDir(m_folders->out()).filePath("a_Stamped.pdf");
        // The older result is plain text, so its contents show whether the run replaced it.
        QVERIFY(writeFile(older, "older result"));
        settings::write(settings::Key::ExistingResult, stored);
        stampOne(input("minimal-document.pdf", "a.pdf"));
        QCOMPARE(entriesOf(m_folders->out()), outputs);
        QFile file(older);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Only Replace overwrites the older contents.
        QCOMPARE(file.readAll() == "older result", olderKept);
    }
};

QTEST_MAIN(TestMoreOptions)
#include "tst_moreoptionsdialog.moc"
