// The stamp text rules, called directly on the stamper library: codes with a fixed clock,
// roman numerals, line splitting and content-stream numbers.

#include "Layout.h"
#include "StampText.h"

#include <QTest>

#include <cmath>

#include <clocale>

// Calls the stamper library's text functions directly, with no tool process, so each rule is
// checked against fixed inputs rather than against the clock or a file.
class TestStampText : public QObject {
    Q_OBJECT

    static cpdf::PageTextContext context(int page, int count) {
        // Every expansion reads this context. The page numbers are the caller's. The file name
        // holds a percent sign and non-ASCII letters. A fixed broken-down time makes the date
        // codes give the same text on each run.
        cpdf::PageTextContext c;
        c.page = page;
        c.pageCount = count;
        c.fileName = "Größe 100%.pdf";
        // Tuesday 7 March 2023, 14:05:09
        c.now.tm_year = 123;
        // struct tm counts years from 1900 and months from 0, so tm_year 123 is 2023 and tm_mon 2
        // is March.
        c.now.tm_mon = 2;
        c.now.tm_mday = 7;
        c.now.tm_hour = 14;
        c.now.tm_min = 5;
        c.now.tm_sec = 9;
        // tm_wday counts Sunday as 0, so 2 is Tuesday. tm_yday counts from 0 on 1 January: 31 + 28
        // + 6 = 65 for 7 March, which %j prints one-based as 066.
        c.now.tm_wday = 2;
        c.now.tm_yday = 65;
        return c;
    }

private slots:
    void codes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("page of pages") << "Page %Page of %EndPage"
                                       << "Page 12 of 40";
        QTest::newRow("roman") << "%roman / %Roman"
                               << "xii / XII";
        QTest::newRow("file name is not scanned again")
            << "%filename" << QString::fromUtf8("Größe 100%.pdf");
        // %% gives one literal percent and consumes both signs, so the Page after it stays plain
        // text. In %%%Page the first two signs give a percent and the third starts %Page.
        QTest::newRow("double percent") << "%%Page %%%Page"
                                        << "%Page %12";
        // Codes match whole and by case. %P, %E and %Pag are only parts of longer codes, %x is
        // unknown, and a lone percent at the end has nothing after it, so all of them stay.
        QTest::newRow("unknown codes stay") << "%x %P %E %Pag %"
                                            << "%x %P %E %Pag %";
        // %e pads the day with a blank to two places, which is why two blanks stand before the 7.
        QTest::newRow("date") << "%Y-%m-%d %e|%j"
                              << "2023-03-07  7|066";
        QTest::newRow("time") << "%H:%M:%S %I %p %T"
                              << "14:05:09 02 PM 14:05:09";
        QTest::newRow("names in English") << "%a %A %b %B"
                                          << "Tue Tuesday Mar March";
        QTest::newRow("weekday numbers") << "%u %w"
                                         << "2 2";
        QTest::newRow("no codes") << "plain text"
                                  << "plain text";
    }
    void codes() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(cpdf::expandCodes(text.toStdString(), context(12, 40))),
                 expected);
    }

    void romanNumerals_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("4") << 4 << "IV";
        QTest::newRow("9") << 9 << "IX";
        QTest::newRow("14") << 14 << "XIV";
        QTest::newRow("40") << 40 << "XL";
        QTest::newRow("90") << 90 << "XC";
        QTest::newRow("400") << 400 << "CD";
        // Traced by the largest value that fits: M (1000), CM (900), XC (90), IV (4).
        QTest::newRow("1994") << 1994 << "MCMXCIV";
        QTest::newRow("3999") << 3999 << "MMMCMXCIX";
        QTest::newRow("4001") << 4001 << "MMMMI";
    }
    void romanNumerals() {
        QFETCH(int, value);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(cpdf::romanNumeral(value, true)), expected);
        // Each row checks both cases: the lower-case form is the upper-case one lowered.
        QCOMPARE(QString::fromStdString(cpdf::romanNumeral(value, false)), expected.toLower());
    }

    void lineBreaks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("single") << "one" << QStringList{"one"};
        QTest::newRow("LF") << "a\nb" << QStringList{"a", "b"};
        QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("CR") << "a\rb" << QStringList{"a", "b"};
        // A backslash followed by n, typed as two characters, splits like a real line feed, so a
        // break can be given on a command line.
        QTest::newRow("typed backslash n") << "a\\nb" << QStringList{"a", "b"};
        QTest::newRow("empty line kept") << "a\n\nb" << QStringList{"a", "", "b"};
        QTest::newRow("other backslashes stay") << "C:\\temp\\x" << QStringList{"C:\\temp\\x"};
    }
    void lineBreaks() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QStringList got;
        for (const std::string& line : cpdf::splitLines(text.toStdString())) {
            got << QString::fromStdString(line);
        }
        QCOMPARE(got, lines);
    }

    // Content-stream numbers never follow the user's locale.
    void numbersAreWrittenInTheCLocale() {
        // A null name only asks for the current locale. The result is copied because a later
        // setlocale call may overwrite the string it points to.
        const char* previous = std::setlocale(LC_ALL, nullptr);
        const std::string saved = previous ? previous : "C";
        bool switched = false;
        // The first installed locale with a decimal comma is used. If none is installed, the C
        // locale stays and the checks still run.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
            if (std::setlocale(LC_ALL, name)) {
                switched = true;
                break;
            }
        }
        QCOMPARE(QString::fromStdString(cpdf::formatNumber(7.5)), QString("7.5"));
        QCOMPARE(QString::fromStdString(cpdf::formatNumber(-1234.125)), QString("-1234.125"));
        // Small numbers (a page with a large /UserUnit scales the stamp down) keep six
        // significant digits; nothing that is not a finite number is ever written.
        QCOMPARE(QString::fromStdString(cpdf::formatNumber(1.0 / 3)), QString("0.333333"));
        // Six significant digits are kept, not six decimal places: 1/75000 is 0.0000133333, where
        // six places would give 0.000013.
        QCOMPARE(QString::fromStdString(cpdf::formatNumber(1.0 / 75000)), QString("0.0000133333"));
        QCOMPARE(QString::fromStdString(cpdf::formatNumber(-0.000001)), QString("-0.000001"));
        QCOMPARE(QString::fromStdString(cpdf::formatNumber(1e-13)), QString("0"));
        QCOMPARE(QString::fromStdString(cpdf::formatNumber(1e9)), QString("1000000000"));
        // Infinities and NaN come out as 0, so inf or nan never reaches a content stream.
        QCOMPARE(QString::fromStdString(cpdf::formatNumber(HUGE_VAL)), QString("0"));
        QCOMPARE(QString::fromStdString(cpdf::formatNumber(-HUGE_VAL)), QString("0"));
        QCOMPARE(QString::fromStdString(cpdf::formatNumber(std::nan(""))), QString("0"));
        std::setlocale(LC_ALL, saved.c_str());
        if (!switched) {
            qInfo("no locale with a decimal comma is installed; checked in the C locale only");
        }
    }
};

// Builds main on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestStampText)
#include "tst_stamptext.moc"
