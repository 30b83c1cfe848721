#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/stamping/MoreOptions.h"

#include <QFile>
#include <QTest>

using settings::Key;

// The options beyond the window's controls live in the settings store: a store without them,
// or with unusable values, stamps as the window always did.
class TestMoreOptions : public QObject {
    Q_OBJECT
private slots:
    void init() { QFile::remove(settingsLocation()); }

    void pagesText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized"); // empty: refused
        QTest::newRow("all") << "all"
                             << "all";
        QTest::newRow("keyword any case, blanks") << " Odd "
                                                  << "odd";
        QTest::newRow("list") << "1, 3-5, 8-"
                              << "1,3-5,8-";
        QTest::newRow("one page") << "7"
                                  << "7";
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
        QCOMPARE(normalizedPages(text).value_or(QString()), normalized);
    }

    void emptyStoreGivesTheDefaults() {
        StampSettings read;
        read.pages = QStringLiteral("odd");
        read.underneath = true;
        readStoredMoreOptions(read);
        const StampSettings defaults;
        QCOMPARE(read.pages, defaults.pages);
        QCOMPARE(read.opacityPercent, 100);
        QVERIFY(!read.angle);
        QCOMPARE(read.underneath, false);
        QCOMPARE(read.edgeDistance, 50.0);
        QCOMPARE(read.existingResult, ExistingResult::Replace);
        QCOMPARE(read.keepModifiedTime, false);
        QCOMPARE(read.batesStart, 1);
    }

    void storedOptionsReadBack() {
        StampSettings written;
        written.pages = QStringLiteral("1, 3-5");
        written.opacityPercent = 40;
        written.angle = 30;
        written.underneath = true;
        written.edgeDistance = 14.17;
        written.batesStart = 1200;
        written.batesDigits = 6;
        written.existingResult = ExistingResult::Number;
        written.keepModifiedTime = true;
        written.jobs = 3;
        writeStoredMoreOptions(written);
        // The two keys other programs and scripts rely on hold their documented texts.
        QCOMPARE(readSetting(QStringLiteral("Pages"), QString()), QStringLiteral("1,3-5"));
        QCOMPARE(readSetting(QStringLiteral("Existing Result"), QString()),
                 QStringLiteral("Number"));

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
        QCOMPARE(read.jobs, 3);
    }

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
    }
    void unusableStoredValuesFallBack() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        writeSetting(key, text);
        StampSettings read;
        readStoredMoreOptions(read);
        const StampSettings defaults;
        QCOMPARE(read.pages, defaults.pages);
        QCOMPARE(read.opacityPercent, defaults.opacityPercent);
        QVERIFY(!read.angle);
        QCOMPARE(read.underneath, defaults.underneath);
        QCOMPARE(read.edgeDistance, defaults.edgeDistance);
        QCOMPARE(read.existingResult, defaults.existingResult);
        QCOMPARE(read.jobs, defaults.jobs);
    }

    void existingResultTexts() {
        QCOMPARE(existingResultFrom(QStringLiteral("skip")), ExistingResult::Skip);
        QCOMPARE(existingResultFrom(QStringLiteral("Number")), ExistingResult::Number);
        QCOMPARE(existingResultText(ExistingResult::Replace), QStringLiteral("Replace"));
        QVERIFY(!existingResultFrom(QStringLiteral("Rename")));
    }
};

QTEST_GUILESS_MAIN(TestMoreOptions)
#include "tst_moreoptions.moc"
