/*
 * Exercises the stamp-text helpers with Qt Test: isValidStampTime is checked against typed times
 * and dates under explicit locales, and composeStampText is checked for each stamp kind, for
 * file-property stamps read from files whose times MakeFileWithTimes sets, and for the errors it
 * reports. Each data-driven slot pairs with a _data slot that fills rows, and QTest runs the body
 * once per row. The body fetches columns by name and type, so the addColumn types must match the
 * QFETCH lines. initTestCase sets a default locale that no row uses, so a pass shows the passed
 * locale is the one applied. Test files live in a QTemporaryDir that is removed at the end of each
 * row.
 */
#include "core/stamping/FileDates.h"
#include "core/stamping/StampText.h"

#include "FileTimes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds settings for a file-property stamp; the rows pass 0, 1 and 2 as source for the created,
// last-written and last-read time, and the layout is matched by its exact name. All other fields
// keep their StampSettings defaults.
StampSettings FilePropertySettings(int source, const QString& layout) {
    StampSettings settings;
    settings.stampKind = StampKind::FileProperty;
    settings.fileDateSource = source;
    settings.fileDateLayout = layout;
    return settings;
}

} // namespace

// QTest runs the private slots in declaration order, with initTestCase first, and runs each
// data-driven slot once per row of its _data slot.
class TestStampText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Qt's default locale is deliberately none of the rows' locales: the code must use the
        // locale it is given, never Qt's default.
        QLocale::setDefault(QLocale(QStringLiteral("fi_FI")));
    }

    // Each row gives a locale name, the text as typed, and whether isValidStampTime must accept
    // it. Taken together the rows show the rules: hours 0 to 23, two-digit minutes and seconds, at
    // most three fields, AM/PM accepted even under a 24-hour locale but never after an hour above
    // 12, blanks at the ends ignored, and dates only in the locale's own short order with real
    // days. A date may be followed by a time, but not preceded by one.
    void timeTest_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Ordinary times, as the time boxes are filled and as people type them.
        QTest::newRow("24-hour, three fields") << "en_US"
                                               << "14:05:09" << true;
        QTest::newRow("two fields, one-digit hour") << "en_US"
                                                    << "9:30" << true;
        QTest::newRow("leading zero") << "en_US"
                                      << "09:30" << true;
        QTest::newRow("midnight") << "en_US"
                                  << "00:00:00" << true;
        QTest::newRow("12-hour with PM") << "en_US"
                                         << "3:04:05 PM" << true;
        QTest::newRow("12-hour, lower-case am, two fields") << "en_US"
                                                            << "3:04 am" << true;
        QTest::newRow("AM/PM under a 24-hour locale") << "de_DE"
                                                      << "3:04:05 PM" << true;
        QTest::newRow("blanks at the ends") << "en_US"
                                            << "  14:05:09 " << true;
        // What must fail.
        QTest::newRow("four fields, the boxes' initial text") << "en_US"
                                                              << "00:00:00:00" << false;
        QTest::newRow("hour 25") << "en_US"
                                 << "25:00:00" << false;
        QTest::newRow("hour 24") << "en_US"
                                 << "24:00:00" << false;
        QTest::newRow("second 60") << "en_US"
                                   << "14:05:60" << false;
        QTest::newRow("one-digit minute") << "en_US"
                                          << "14:5" << false;
        QTest::newRow("24-hour with PM") << "en_US"
                                         << "15:04 PM" << false;
        QTest::newRow("empty") << "en_US"
                               << "" << false;
        QTest::newRow("blanks only") << "en_US"
                                     << "   " << false;
        QTest::newRow("letters") << "en_US"
                                 << "noon" << false;
        QTest::newRow("a bare number") << "en_US"
                                       << "1405" << false;
        // Dates in the locale's short form, with a two- or four-digit year.
        QTest::newRow("en_US date") << "en_US"
                                    << "8/31/2021" << true;
        QTest::newRow("en_US date, two-digit year") << "en_US"
                                                    << "8/31/21" << true;
        QTest::newRow("en_US rejects day first") << "en_US"
                                                 << "31/8/2021" << false;
        QTest::newRow("de_DE date") << "de_DE"
                                    << "31.08.2021" << true;
        QTest::newRow("de_DE rejects en_US date") << "de_DE"
                                                  << "8/31/2021" << false;
        QTest::newRow("en_GB date") << "en_GB"
                                    << "31/08/2021" << true;
        QTest::newRow("ja_JP date") << "ja_JP"
                                    << "2021/08/31" << true;
        QTest::newRow("no 31 February") << "en_US"
                                        << "2/31/2021" << false;
        // A date and a time together.
        QTest::newRow("en_US date and 12-hour time") << "en_US"
                                                     << "8/31/2021 3:04:05 PM" << true;
        QTest::newRow("de_DE date and time") << "de_DE"
                                             << "31.08.2021 15:04:05" << true;
        QTest::newRow("date and bad time") << "en_US"
                                           << "8/31/2021 25:00" << false;
        QTest::newRow("time then date") << "en_US"
                                        << "15:04:05 8/31/2021" << false;
    }
    // QLocale is built from the row's name, so every check uses that locale rather than the fi_FI
    // default set in initTestCase.
    void timeTest() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isValidStampTime(text, QLocale(locale)), valid);
    }

    // The form the run calls uses the user's locale; this machine has no time locale set.
    void timeTestWithUserLocale() {
        // Uses the overload without a locale; both texts are ones that timeTest also judges this
        // way under en_US, so the expected results don't depend on how the machine's locale is
        // set.
        QVERIFY(isValidStampTime(QStringLiteral("14:05:09")));
        QVERIFY(!isValidStampTime(QStringLiteral("00:00:00:00")));
    }

    // Date stamps only the locale's short date; DateAndTime stamps that date, one blank, then the
    // time text exactly as typed, neither reformatted nor trimmed. The C locale row gives a
    // zero-padded, month-first date, so 31 August 2021 becomes 08/31/2021.
    void dateKinds_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("expected");
        // Kinds go into the table as int and are cast back to StampKind in dateKinds.
        const int dateKind = int(StampKind::Date);
        const int dateAndTime = int(StampKind::DateAndTime);
        const QDate aug31(2021, 8, 31);
        QTest::newRow("date, en_US") << "en_US" << dateKind << aug31 << ""
                                     << "8/31/2021";
        QTest::newRow("date, de_DE") << "de_DE" << dateKind << aug31 << ""
                                     << "31.08.2021";
        QTest::newRow("date, en_GB") << "en_GB" << dateKind << aug31 << ""
                                     << "31/08/2021";
        QTest::newRow("date, ja_JP") << "ja_JP" << dateKind << aug31 << ""
                                     << "2021/08/31";
        QTest::newRow("date, no locale set") << "C" << dateKind << aug31 << ""
                                             << "08/31/2021";
        QTest::newRow("date and time, en_US")
            << "en_US" << dateAndTime << QDate(2022, 3, 1) << "08:00:00"
            << "3/1/2022 08:00:00";
        QTest::newRow("date and time, hu_HU date with blanks")
            << "hu_HU" << dateAndTime << QDate(2022, 3, 1) << "08:00:00"
            << "2022. 03. 01. 08:00:00";
        QTest::newRow("date and time, ko_KR, AM/PM time as typed")
            << "ko_KR" << dateAndTime << QDate(2022, 3, 1) << "3:04:05 PM"
            << "2022. 3. 1. 3:04:05 PM";
        // The typed time " 8:00 " keeps both of its blanks, so the result has two blanks between
        // the date and the 8 and one at the end.
        QTest::newRow("time as typed, blanks kept")
            << "de_DE" << dateAndTime << QDate(2022, 3, 1) << " 8:00 "
            << "01.03.2022  8:00 ";
    }
    void dateKinds() {
        QFETCH(QString, locale);
        QFETCH(int, kind);
        QFETCH(QDate, date);
        QFETCH(QString, time);
        QFETCH(QString, expected);
        // Both date fields get the row's date so either kind finds its own; stampTime holds a text
        // that fails validation, so a pass shows these kinds don't read it.
        StampSettings settings;
        settings.stampKind = StampKind(kind);
        settings.stampDate = date;
        settings.dateTimeDate = date;
        settings.dateTimeTime = time;
        settings.stampTime = QStringLiteral("99:99"); // belongs to another kind
        const StampTextResult result =
            composeStampText(settings, QStringLiteral("/nowhere/a.pdf"), QLocale(locale));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.text, expected);
    }

    // Time and CustomText stamps return the typed text verbatim: no trimming, no escaping of
    // quotes, no expansion of %Page, and an empty custom text is still a success.
    void typedTextsPassUnchanged_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const int time = int(StampKind::Time);
        const int custom = int(StampKind::CustomText);
        QTest::newRow("time") << time << "14:05:09";
        QTest::newRow("time with blanks at the ends") << time << " 9:30 ";
        QTest::newRow("time that is a date") << time << "8/31/2021";
        QTest::newRow("custom empty") << custom << "";
        QTest::newRow("custom with blanks at the ends") << custom << "  Draft  ";
        QTest::newRow("custom with double quotes") << custom << "say \"hi\"";
        QTest::newRow("custom with a line break") << custom << "CONFIDENTIAL\nPage %Page";
        QTest::newRow("custom non-Latin") << custom << "Größe Ελλάδα 中文";
    }
    void typedTextsPassUnchanged() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        // Both text fields take the row's text, so one body serves either kind.
        StampSettings settings;
        settings.stampKind = StampKind(kind);
        settings.stampTime = text;
        settings.customText = text;
        const StampTextResult result =
            composeStampText(settings, QStringLiteral("/nowhere/a.pdf"), QLocale("en_US"));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.text, text);
    }

    // Every layout in locales whose date or time holds blanks, dots, AM/PM before or after the
    // time: the date part and the time part each come whole, in the layout's order.
    void fileProperty_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("expected");
        // The file was last written on 31 August 2021 at 15:04:05 (local time).
        struct Parts {
            const char* locale;
            QString date;
            QString time;
        };
        // Each entry gives a locale and the date and time parts that locale's short formats
        // produce for the last-write time; the loop joins them for each of the four layouts.
        const QList<Parts> parts{
            {"de_DE", "31.08.2021", "15:04:05"},       {"en_US", "8/31/2021", "3:04:05 PM"},
            {"en_AU", "31/8/2021", "3:04:05 PM"},      {"en_CA", "2021-08-31", "3:04:05 P.M."},
            {"en_IN", "31/08/2021", "3:04:05 PM"},     {"hi_IN", "31/8/2021", "3:04:05 PM"},
            {"hu_HU", "2021. 08. 31.", "15:04:05"},    {"fr_CA", "2021-08-31", "15 h 04:05"},
            {"ko_KR", "2021. 8. 31.", "오후 3:04:05"}, {"sk_SK", "31. 8. 2021", "15:04:05"},
            {"hr_HR", "31. 08. 2021.", "15:04:05"},    {"sl_SI", "31. 08. 2021", "15:04:05"},
            {"bg_BG", "31.08.2021 г.", "15:04:05 ч."}, {"el_GR", "31/8/2021", "3:04:05 Μ.Μ."},
            {"zh_TW", "2021/8/31", "下午3:04:05"},     {"ja_JP", "2021/08/31", "15:04:05"},
        };
        for (const Parts& p : parts) {
            const auto row = [&](const char* layout, const QString& expected) {
                // Row names read "locale, layout"; source 1 picks the last-write time. Joined
                // layouts put exactly one blank between the two parts, in the layout's order.
                QTest::addRow("%s, %s", p.locale, layout) << p.locale << 1 << layout << expected;
            };
            row("Datestamp", p.date);
            row("Timestamp", p.time);
            row("Datestamp And Timestamp", p.date + ' ' + p.time);
            row("Timestamp And Datestamp", p.time + ' ' + p.date);
        }
        // Last read on 1 September 2021 at 10:20:30.
        QTest::newRow("en_US accessed") << "en_US" << 2 << "Timestamp And Datestamp"
                                        << "10:20:30 AM 9/1/2021";
        // Source 2 reads the last-read time passed as the second argument of MakeFileWithTimes;
        // en_GB zero-pads day and month, so 1 September becomes 01/09/2021.
        QTest::newRow("en_GB accessed") << "en_GB" << 2 << "Datestamp"
                                        << "01/09/2021";
    }
    void fileProperty() {
        QFETCH(QString, locale);
        QFETCH(int, source);
        QFETCH(QString, layout);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The name holds a non-ASCII letter and a blank, so the file's times must still be found
        // through such a path.
        const QString path = dir.filePath(QStringLiteral("Bericht März.pdf"));
        // The first time is the last write and the second the last read, both in local time.
        QVERIFY(MakeFileWithTimes(path, QDateTime(QDate(2021, 8, 31), QTime(15, 4, 5)),
                                  QDateTime(QDate(2021, 9, 1), QTime(10, 20, 30))));
        // Not const, because showMilliseconds is changed below and the same settings are composed
        // again.
        StampSettings settings = FilePropertySettings(source, layout);
        const StampTextResult result = composeStampText(settings, path, QLocale(locale));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.text, expected);
        // "Show Milliseconds" is stored only; it never changes a stamp.
        settings.showMilliseconds = true;
        QCOMPARE(composeStampText(settings, path, QLocale(locale)).text, expected);
    }

    // A file written at exactly midnight shows the date alone as its file date, yet a layout
    // with the time must still stamp a time rather than fail the file.
    void filePropertyAtMidnight_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("expected");
        QTest::newRow("de_DE date") << "de_DE"
                                    << "Datestamp"
                                    << "31.08.2021";
        QTest::newRow("de_DE time") << "de_DE"
                                    << "Timestamp"
                                    << "00:00:00";
        QTest::newRow("en_US time and date, AM kept") << "en_US"
                                                      << "Timestamp And Datestamp"
                                                      << "12:00:00 AM 8/31/2021";
        QTest::newRow("zh_TW date and time, AM before the time") << "zh_TW"
                                                                 << "Datestamp And Timestamp"
                                                                 << "2021/8/31 上午12:00:00";
    }
    void filePropertyAtMidnight() {
        QFETCH(QString, locale);
        QFETCH(QString, layout);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("midnight.pdf"));
        // QTime(0, 0) is exactly midnight, the case where the date and time parts must still both
        // be produced.
        const QDateTime midnight(QDate(2021, 8, 31), QTime(0, 0));
        QVERIFY(MakeFileWithTimes(path, midnight, midnight));
        // Checks first that the file really reads back as midnight, so a wrong stamp can't come
        // from file times that were set off.
        QCOMPARE(fileLocalTime(path, FileDateKind::Modified), std::optional<QDateTime>(midnight));
        const StampTextResult result =
            composeStampText(FilePropertySettings(1, layout), path, QLocale(locale));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.text, expected);
    }

    // The creation time is the moment the file is made, not a value MakeFileWithTimes sets, so the
    // expected date is bracketed by today's date before and after making the file; the two differ
    // only if the run crosses midnight.
    void filePropertyCreated() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.pdf"));
        const QDate before = QDate::currentDate();
        QVERIFY(MakeFileWithTimes(path, QDateTime(QDate(2021, 8, 31), QTime(15, 4, 5)),
                                  QDateTime(QDate(2021, 8, 31), QTime(15, 4, 5))));
        const QDate after = QDate::currentDate();
        // Where fileLocalTime finds no creation time there is nothing for source 0 to read, so the
        // test is skipped rather than failed.
        if (!fileLocalTime(path, FileDateKind::Created))
            QSKIP("This file system records no creation (birth) time for files.");
        const StampTextResult result =
            composeStampText(FilePropertySettings(0, QStringLiteral("Datestamp")), path,
                             QLocale(QStringLiteral("de_DE")));
        // dd.MM.yyyy matches the de_DE short date seen in the other rows, such as 31.08.2021.
        QVERIFY2(result.ok, qPrintable(result.error));
        // Just made, so created today, not on the date set as its last write.
        QVERIFY2(result.text == before.toString(QStringLiteral("dd.MM.yyyy")) ||
                     result.text == after.toString(QStringLiteral("dd.MM.yyyy")),
                 qPrintable(result.text));
    }

    // Each row names a kind (-1 for none), a source and a layout, whether the file should exist,
    // and a piece of text the error must contain.
    void failures_data() {
        QTest::addColumn<int>("kind"); // -1: none chosen
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("fragment");
        const int fileProperty = int(StampKind::FileProperty);
        QTest::newRow("no kind chosen") << -1 << 1 << "Datestamp" << true << "No kind of stamp";
        QTest::newRow("file gone") << fileProperty << 1 << "Datestamp" << false << "does not exist";
        // Sources outside 0 to 2 fail whether above or below, with a message naming the three
        // accepted ones.
        QTest::newRow("unknown date source") << fileProperty << 3 << "Datestamp" << true
                                             << "Date Created, Date Modified and Date Accessed";
        QTest::newRow("negative date source") << fileProperty << -1 << "Datestamp" << true
                                              << "Date Created, Date Modified and Date Accessed";
        // Layouts are compared exactly, letter case included.
        QTest::newRow("layout in lower case")
            << fileProperty << 1 << "datestamp" << true << "layout \"datestamp\"";
        QTest::newRow("empty layout") << fileProperty << 1 << "" << true << "layout \"\"";
        // Date kinds fail when the date fields are left unset, as FilePropertySettings leaves
        // them; source and layout play no part in these rows.
        QTest::newRow("date not set") << int(StampKind::Date) << 1 << "" << true << "No stamp date";
        QTest::newRow("second date not set")
            << int(StampKind::DateAndTime) << 1 << "" << true << "No stamp date";
    }
    void failures() {
        QFETCH(int, kind);
        QFETCH(int, source);
        QFETCH(QString, layout);
        QFETCH(bool, fileExists);
        QFETCH(QString, fragment);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.pdf"));
        if (fileExists)
            QVERIFY(MakeFileWithTimes(path, QDateTime::currentDateTime(),
                                      QDateTime::currentDateTime()));
        StampSettings settings = FilePropertySettings(source, layout);
        // stampKind is optional; clearing it first makes -1 mean no kind at all rather than the
        // FileProperty kind the helper set.
        settings.stampKind.reset();
        if (kind >= 0)
            settings.stampKind = StampKind(kind);
        const StampTextResult result = composeStampText(settings, path, QLocale("en_US"));
        // On each failure ok is false, the text is empty and the error holds the row's fragment.
        QVERIFY(!result.ok);
        QVERIFY(result.text.isEmpty());
        QVERIFY2(result.error.contains(fragment), qPrintable(result.error));
    }
};

// Builds a main that runs the slots without a GUI application; the moc include supplies the
// meta-object code for the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TestStampText)
#include "tst_stamptext.moc"
