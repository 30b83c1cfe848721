/*
 * Tests how the stamping options kept outside the window's controls are written to and read back
 * from the settings store. The init slot removes the settings file before each test function, so
 * every test starts from an empty store. A test then stores values, either through
 * writeStoredMoreOptions or as raw text through writeSetting and settings::write. It reads them
 * into a fresh StampSettings with readStoredMoreOptions and compares the fields. Stored text that
 * is refused must leave a field exactly as an empty store would, and the numeric range rows are
 * generated from the option table itself.
 */
#include "core/settings/OptionTable.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/stamping/MoreOptions.h"

#include <QFile>
#include <QLocale>
#include <QTest>

using settings::Key;
using settings::Option;

namespace {

// The field of a record that holds a numeric option (the font size is the window's own and
// is read with the window's controls).
std::optional<double> numberField(Option option, const StampSettings& s) {
    // Whole-number fields widen to double so each case compares against the double the range test
    // stored; an option outside this switch yields nullopt.
    switch (option) {
    case Option::Opacity:
        return s.opacityPercent;
    case Option::Angle:
        return s.angle;
    case Option::EdgeDistance:
        return s.edgeDistance;
    case Option::BatesStart:
        return s.batesStart;
    case Option::BatesDigits:
        return s.batesDigits;
    case Option::ParallelJobs:
        return s.jobs;
    default:
        return std::nullopt;
    }
}

// The C locale keeps a dot as the decimal separator whatever the test machine's locale, and 15
// significant digits let a value such as a bound minus 0.001 reach the store as that number.
QString numberText(double value) {
    return QLocale::c().toString(value, 'g', 15);
}

} // namespace

// The options beyond the window's controls live in the settings store: a store without them,
// or with unusable values, stamps as the window always did.
class TestMoreOptions : public QObject {
    Q_OBJECT
private slots:
    // This runs before every test function, so no test sees values another one wrote.
    void init() { QFile::remove(settingsLocation()); }

    void pagesText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized"); // empty: refused
        // The rows show the accepted forms: a keyword in any case with surrounding blanks, a
        // single page, and a comma list of pages and ranges, where an open end such as "8-" is
        // kept and blanks after commas are dropped.
        QTest::newRow("all") << "all"
                             << "all";
        QTest::newRow("keyword any case, blanks") << " Odd "
                                                  << "odd";
        QTest::newRow("list") << "1, 3-5, 8-"
                              << "1,3-5,8-";
        QTest::newRow("one page") << "7"
                                  << "7";
        // Pages count from 1, so page zero is refused, and so are a range whose end is below its
        // start and an empty item between two commas.
        QTest::newRow("page zero") << "0"
                                   << "";
        QTest::newRow("backwards range") << "5-3"
                                         << "";
        QTest::newRow("empty item") << "1,,2"
                                    << "";
        QTest::newRow("nothing") << ""
                                 << "";
        QTest::newRow("word") << "some"
                              << "";
        QTest::newRow("negative") << "-3"
                                  << "";
    }
    void pagesText() {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        // A refusal comes back as an empty optional and is turned into an empty text, which is how
        // the table writes "refused".
        QCOMPARE(normalizedPages(text).value_or(QString()), normalized);
    }

    // The caller's record starts with pages and underneath moved off their defaults, so the test
    // shows that reading an empty store resets them instead of leaving what the caller held.
    void emptyStoreGivesTheDefaults() {
        StampSettings read;
        read.pages = QStringLiteral("odd");
        read.underneath = true;
        readStoredMoreOptions(read);
        const StampSettings defaults;
        QCOMPARE(read.pages, defaults.pages);
        // Literal values pin the defaults themselves rather than only their equality with a
        // default-built record.
        QCOMPARE(read.opacityPercent, 100);
        // The angle is optional, and an empty store leaves it unset.
        QVERIFY(!read.angle);
        QCOMPARE(read.underneath, false);
        QCOMPARE(read.edgeDistance, 50.0);
        QCOMPARE(read.existingResult, ExistingResult::Replace);
        QCOMPARE(read.keepModifiedTime, false);
        QCOMPARE(read.keepFolderStructure, false);
        QCOMPARE(read.batesStart, 1);
    }

    void storedOptionsReadBack() {
        StampSettings written;
        // The blank after the comma is written on purpose: the store receives the normalized list,
        // as the check on the Pages key below shows.
        written.pages = QStringLiteral("1, 3-5");
        written.opacityPercent = 40;
        written.angle = 30;
        written.underneath = true;
        written.edgeDistance = 14.17;
        written.batesStart = 1200;
        written.batesDigits = 6;
        written.existingResult = ExistingResult::Number;
        written.keepModifiedTime = true;
        written.keepFolderStructure = true;
        written.jobs = 3;
        writeStoredMoreOptions(written);
        // The two keys other programs and scripts rely on hold their documented texts.
        QCOMPARE(readSetting(QStringLiteral("Pages"), QString()), QStringLiteral("1,3-5"));
        // The result choice is stored as its name and a true flag as "True", not as numbers.
        QCOMPARE(readSetting(QStringLiteral("Existing Result"), QString()),
                 QStringLiteral("Number"));
        QCOMPARE(readSetting(QStringLiteral("Keep Folder Structure"), QString()),
                 QStringLiteral("True"));

        // A fresh record ensures that every field compared below came from the store.
        StampSettings read;
        readStoredMoreOptions(read);
        QCOMPARE(read.pages, QStringLiteral("1,3-5"));
        QCOMPARE(read.opacityPercent, 40);
        QCOMPARE(read.angle.value_or(-1), 30.0);
        QVERIFY(read.underneath);
        QCOMPARE(read.edgeDistance, 14.17);
        QCOMPARE(read.batesStart, 1200);
        QCOMPARE(read.batesDigits, 6);
        QCOMPARE(read.existingResult, ExistingResult::Number);
        QVERIFY(read.keepModifiedTime);
        QVERIFY(read.keepFolderStructure);
        QCOMPARE(read.jobs, 3);
    }

    // A stored number is used when it lies in the option table's range, ends included; just
    // outside, the option reads as if nothing were stored, as a damaged store must.
    void storedNumbersKeepToTheTableRanges_data() {
        // For every ranged option except the font size, four rows are made: both ends are used,
        // and one step beyond either end is refused. A whole-number row with low 1 and high 100
        // gives 1 and 100 used, and 0 and 101 refused.
        QTest::addColumn<Option>("option");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("used");
        for (const settings::OptionInfo& row : settings::optionTable()) {
            if (!settings::hasRange(row.option) || row.option == Option::FontSize)
                continue;
            const double step = row.form == settings::ValueForm::WholeNumber ? 1 : 0.001;
            // The bytes are held in a named local so that the pointer passed to addRow stays valid
            // while the row names are formatted.
            const QByteArray nameBytes = row.commandLineName.toUtf8();
            const char* name = nameBytes.constData();
            QTest::addRow("%s lowest", name) << row.option << row.low << true;
            QTest::addRow("%s highest", name) << row.option << row.high << true;
            QTest::addRow("%s below", name) << row.option << row.low - step << false;
            QTest::addRow("%s above", name) << row.option << row.high + step << false;
        }
    }
    void storedNumbersKeepToTheTableRanges() {
        QFETCH(Option, option);
        QFETCH(double, stored);
        QFETCH(bool, used);
        StampSettings nothingStored;
        // Reading before anything is written gives the value a refused number must fall back to.
        readStoredMoreOptions(nothingStored);
        // The key comes from the option table, so the test follows the table if a key changes.
        settings::write(settings::optionInfo(option).key, numberText(stored));
        StampSettings read;
        readStoredMoreOptions(read);
        // A used number comes back exactly as stored; a refused one reads the same as the empty
        // store did.
        QCOMPARE(numberField(option, read),
                 used ? std::optional<double>(stored) : numberField(option, nothingStored));
    }

    // The picture: taken only while chosen and named; a page or size that the tool would refuse
    // for every file gives the first page or the picture's own size, and the rest stays.
    void storedPicture_data() {
        QTest::addColumn<QStringList>("stored"); // key=value pairs
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("sizing"); // ImageSizing
        QTest::addColumn<double>("size");
        const QString logo = QStringLiteral("/pictures/logo.png");
        // The sizing column holds int, so the enum values are cast to match it.
        const int own = static_cast<int>(ImageSizing::Own);
        const int scale = static_cast<int>(ImageSizing::Scale);
        const int width = static_cast<int>(ImageSizing::Width);
        QTest::newRow("nothing stored") << QStringList{} << "" << 1 << own << 1.0;
        QTest::newRow("chosen, with a path")
            << QStringList{"Stamp With Image=True", "Stamp Image=" + logo} << logo << 1 << own
            << 1.0;
        // A stored path without the choice switched on gives no picture file.
        QTest::newRow("path kept, not chosen")
            << QStringList{"Stamp With Image=False", "Stamp Image=" + logo} << "" << 1 << own
            << 1.0;
        QTest::newRow("chosen without a path")
            << QStringList{"Stamp With Image=True"} << "" << 1 << own << 1.0;
        // The sizing text is matched in any case: "width" reads as Width.
        QTest::newRow("PDF page and width")
            << QStringList{"Stamp With Image=True", "Stamp Image=/p/form.pdf", "Stamp Image Page=3",
                           "Stamp Image Sizing=width", "Stamp Image Size=141.5"}
            << "/p/form.pdf" << 3 << width << 141.5;
        // Sizing and size are taken even when no picture is chosen; 0.001 is accepted as the
        // smallest scale.
        QTest::newRow("scale at its smallest")
            << QStringList{"Stamp Image Sizing=Scale", "Stamp Image Size=0.001"} << "" << 1 << scale
            << 0.001;
        // Refused pages (zero, a fraction, a word) give page 1. A refused size or an unknown
        // sizing resets both sizing and size to the picture's own size and 1.0.
        QTest::newRow("page zero") << QStringList{"Stamp Image Page=0"} << "" << 1 << own << 1.0;
        QTest::newRow("page in part")
            << QStringList{"Stamp Image Page=2.5"} << "" << 1 << own << 1.0;
        QTest::newRow("page a word")
            << QStringList{"Stamp Image Page=two"} << "" << 1 << own << 1.0;
        QTest::newRow("scale too large")
            << QStringList{"Stamp Image Sizing=Scale", "Stamp Image Size=5000"} << "" << 1 << own
            << 1.0;
        QTest::newRow("width zero") << QStringList{"Stamp Image Sizing=Width", "Stamp Image Size=0"}
                                    << "" << 1 << own << 1.0;
        QTest::newRow("unknown sizing")
            << QStringList{"Stamp Image Sizing=Stretch", "Stamp Image Size=2"} << "" << 1 << own
            << 1.0;
    }
    void storedPicture() {
        QFETCH(QStringList, stored);
        QFETCH(QString, file);
        QFETCH(int, page);
        QFETCH(int, sizing);
        QFETCH(double, size);
        for (const QString& pair : std::as_const(stored))
            writeSetting(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        StampSettings read;
        readStoredMoreOptions(read);
        QCOMPARE(read.imageFile, file);
        QCOMPARE(read.imagePage, page);
        QCOMPARE(static_cast<int>(read.imageSizing), sizing);
        QCOMPARE(read.imageSize, size);

        // What is read is written back as it was read, and reads back the same.
        writeStoredMoreOptions(read);
        // A second read of what was written back must equal the first read, field by field.
        StampSettings again;
        readStoredMoreOptions(again);
        QCOMPARE(again.imageFile, read.imageFile);
        QCOMPARE(again.imagePage, read.imagePage);
        QCOMPARE(again.imageSizing, read.imageSizing);
        QCOMPARE(again.imageSize, read.imageSize);
    }

    // Each row stores one unusable text for a single key, and the test below checks that every
    // option still reads as its default.
    void unusableStoredValuesFallBack_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("pages") << "Pages"
                               << "1-x";
        QTest::newRow("opacity above 100") << "Opacity"
                                           << "250";
        QTest::newRow("opacity zero") << "Opacity"
                                      << "0";
        QTest::newRow("angle not a number") << "Angle"
                                            << "steep";
        QTest::newRow("underneath") << "Underneath"
                                    << "perhaps";
        QTest::newRow("distance negative") << "Edge Distance"
                                           << "-5";
        QTest::newRow("existing result") << "Existing Result"
                                         << "Overwrite";
        QTest::newRow("jobs") << "Parallel Jobs"
                              << "many";
        QTest::newRow("keep folder structure") << "Keep Folder Structure"
                                               << "sometimes";
    }
    void unusableStoredValuesFallBack() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        // Raw text goes straight into the store without any checks, so the reading side alone must
        // refuse it.
        writeSetting(key, text);
        StampSettings read;
        readStoredMoreOptions(read);
        const StampSettings defaults;
        QCOMPARE(read.pages, defaults.pages);
        QCOMPARE(read.opacityPercent, defaults.opacityPercent);
        // The angle has no default value; an unusable stored angle leaves it unset.
        QVERIFY(!read.angle);
        QCOMPARE(read.underneath, defaults.underneath);
        QCOMPARE(read.edgeDistance, defaults.edgeDistance);
        QCOMPARE(read.existingResult, defaults.existingResult);
        QCOMPARE(read.keepFolderStructure, defaults.keepFolderStructure);
        QCOMPARE(read.jobs, defaults.jobs);
    }

    void existingResultTexts() {
        // Texts are matched in any case, and an unknown text such as "Rename" gives an empty
        // optional.
        QCOMPARE(existingResultFrom(QStringLiteral("skip")), ExistingResult::Skip);
        QCOMPARE(existingResultFrom(QStringLiteral("Number")), ExistingResult::Number);
        // Written texts use the capitalized name.
        QCOMPARE(existingResultText(ExistingResult::Replace), QStringLiteral("Replace"));
        QVERIFY(!existingResultFrom(QStringLiteral("Rename")));
    }
};

QTEST_GUILESS_MAIN(TestMoreOptions)
#include "tst_moreoptions.moc"
