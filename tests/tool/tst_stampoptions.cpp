// The stamp options beyond text and place: the pages chosen, Bates numbers, opacity, drawing
// under the content and turning the text, through the real build/cpdf, checked by the text
// poppler finds and by rendering.

#include "CpdfHarness.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace harness;

// Checks the stamp options that choose pages, set Bates numbers and their padding, set opacity,
// draw under the page content and turn the text, by running the tool on small fixtures and reading
// back the page text or rendering page 1. initTestCase writes a five-page fixture, each page
// saying "Body N", and a blank one-page fixture into a temporary folder kept for the run. Each
// data-driven test fetches its columns from the _data slot of the same name. Rejected runs are
// checked by exit code, 2 for a bad command line and 6 when no page matches, and by a substring of
// stderr.
class TestStampOptions : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString fivePages; // pages 1 to 5, each saying "Body N"
    QString blank;     // one white page with nothing on it

    QString path(const QString& name) const { return dir.filePath(name); }

    // The pixels of the rendered page close to the colour.
    static int pixelsNear(const QImage& image, int r, int g, int b, int tolerance) {
        // Counts the pixels whose three channels each lie within tolerance of the colour. With
        // tolerance 12 around (255, 128, 128), for example, (250, 120, 139) counts, but (255, 100,
        // 128) does not.
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (std::abs(qRed(p) - r) <= tolerance && std::abs(qGreen(p) - g) <= tolerance &&
                    std::abs(qBlue(p) - b) <= tolerance) {
                    ++count;
                }
            }
        }
        return count;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        fivePages = path("five.pdf");
        QList<FixturePage> pages;
        for (int i = 1; i <= 5; ++i) {
            FixturePage page;
            // A different body text on each page lets every test check that the pages keep their
            // order and their content.
            page.content = "BT /F1 12 Tf 72 400 Td (Body " + QByteArray::number(i) + ") Tj ET";
            pages.append(page);
        }
        writeFixture(fivePages, pages);
        blank = path("blank.pdf");
        // A default FixturePage has no content, which gives the blank white page.
        writeFixture(blank, {FixturePage{}});
    }

    // Which pages get the stamp, and the Bates number each shows; "" for a page left alone.
    void pagesAndBatesNumbers_data() {
        // Each row gives the extra options, the stamp text expected on each page ("" for none),
        // and the line expected on stdout.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("stamps");
        QTest::addColumn<QByteArray>("nextBates");
        QTest::newRow("all, from 1")
            << QStringList{} << QStringList{"S1-1", "S2-2", "S3-3", "S4-4", "S5-5"}
            << QByteArray("next-bates 6");
        QTest::newRow("first") << QStringList{"-pages", "first"}
                               << QStringList{"S1-1", "", "", "", ""} << QByteArray("next-bates 2");
        // Bates numbering starts at the first stamped page, so page 5 shows 1 when it is the only
        // page stamped.
        QTest::newRow("last") << QStringList{"-pages", "last"}
                              << QStringList{"", "", "", "", "S5-1"} << QByteArray("next-bates 2");
        // Pages 1, 3 and 5 get numbers 1 to 3, padded to four digits. The next number reported is
        // 4.
        QTest::newRow("odd, padded")
            << QStringList{"-pages", "odd", "-bates-digits", "4"}
            << QStringList{"S1-0001", "", "S3-0002", "", "S5-0003"} << QByteArray("next-bates 4");
        QTest::newRow("even, from 99")
            << QStringList{"-pages", "even", "-bates", "99"}
            << QStringList{"", "S2-99", "", "S4-100", ""} << QByteArray("next-bates 101");
        // "1,3-4,5-" chooses pages 1, 3, 4 and 5, numbered 000 to 003 from a start of 0.
        QTest::newRow("list and open range")
            << QStringList{"-pages", "1,3-4,5-", "-bates", "0", "-bates-digits", "3"}
            << QStringList{"S1-000", "", "S3-001", "S4-002", "S5-003"}
            << QByteArray("next-bates 4");
        // Page numbers past the fifth page are dropped, and the run goes ahead because page 2
        // still matches.
        QTest::newRow("numbers beyond the document ignored")
            << QStringList{"-pages", "2,9,40-"} << QStringList{"", "S2-1", "", "", ""}
            << QByteArray("next-bates 2");
        // -bates-digits sets a minimum width only: 123456 keeps all six digits with a padding of
        // 2.
        QTest::newRow("more digits than padding")
            << QStringList{"-bates", "123456", "-bates-digits", "2", "-pages", "1"}
            << QStringList{"S1-123456", "", "", "", ""} << QByteArray("next-bates 123457");
    }
    void pagesAndBatesNumbers() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, stamps);
        QFETCH(QByteArray, nextBates);
        const QString out = path("chosen.pdf");
        Result r = runCpdf(QStringList{"-add-text", "S%Page-%Bates", "-top", "40"} + options +
                           QStringList{fivePages, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // The stdout line gives the Bates number after the last one used. For example, even pages
        // from 99 use 99 and 100 and report 101.
        QCOMPARE(r.out.trimmed(), nextBates);
        const QStringList texts = pageTexts(out);
        QCOMPARE(texts.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QVERIFY(texts[i].contains(QString("Body %1").arg(i + 1)));
            if (stamps[i].isEmpty()) {
                // The body text "Body N" has no capital S, so any S on the page would come from a
                // stamp.
                QVERIFY2(!texts[i].contains("S"), qPrintable(texts[i]));
            } else {
                // The stamp must end a line or the text. This stops a shorter expected number from
                // matching inside a longer one, such as "S4-10" inside "S4-100".
                QVERIFY2(texts[i].contains(stamps[i] + "\n") || texts[i].endsWith(stamps[i]),
                         qPrintable(texts[i] + " / " + stamps[i]));
            }
        }
    }

    // No %Bates, no line on stdout; %%Bates is the literal text.
    void nextBatesOnlyWhenUsed() {
        const QString out = path("literal.pdf");
        // %Page expands to the page number, while %%Bates gives a literal %Bates and does not
        // count as using Bates numbers.
        Result r = runCpdf({"-add-text", "Page %Page %%Bates", blank, "-o", out});
        QCOMPARE(r.exitCode, 0);
        // Without %Bates nothing is printed on stdout, not even the next-bates line.
        QVERIFY(r.out.isEmpty());
        QVERIFY(pageTexts(out).value(0).contains("Page 1 %Bates"));
    }

    void pageChoiceErrors_data() {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("message");
        // A well-formed choice that matches no page exits with 6. Malformed or out-of-range
        // choices are command-line errors with 2.
        QTest::newRow("beyond the document") << "7" << 6 << QByteArray("no page matches -pages 7");
        QTest::newRow("open range beyond") << "6-" << 6 << QByteArray("no page matches -pages 6-");
        QTest::newRow("too large")
            << "99999999999" << 2 << QByteArray("page 99999999999 is too large");
        QTest::newRow("too large, in a range")
            << "2-99999999999999999999" << 2 << QByteArray("is too large");
        QTest::newRow("a range of three") << "1-2-3" << 2 << QByteArray("\"1-2-3\" is malformed");
        QTest::newRow("not a number") << "1,x3" << 2 << QByteArray("\"x3\" is malformed");
        // For these rows only the option's name is required in the message.
        QTest::newRow("page 0") << "0" << 2 << QByteArray("-pages");
        QTest::newRow("backwards") << "4-2" << 2 << QByteArray("backwards");
        QTest::newRow("word") << "some" << 2 << QByteArray("-pages");
        QTest::newRow("empty item") << "1,,2" << 2 << QByteArray("-pages");
        QTest::newRow("negative") << "-3" << 2 << QByteArray("-pages");
    }
    void pageChoiceErrors() {
        QFETCH(QString, spec);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, message);
        const QString out = path("none.pdf");
        QFile::remove(out);
        Result r = runCpdf({"-add-text", "x", "-pages", spec, fivePages, "-o", out});
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), r.err.constData());
        // No output may be written for any rejected page choice.
        QVERIFY(!QFile::exists(out));
    }

    void optionValueErrors_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("opacity 0") << QStringList{"-opacity", "0"} << QByteArray("-opacity");
        QTest::newRow("opacity above 1")
            << QStringList{"-opacity", "1.5"} << QByteArray("-opacity");
        // Written with four decimals, these would be 0: an invisible stamp.
        QTest::newRow("opacity rounding to 0")
            << QStringList{"-opacity", "0.00004"} << QByteArray("-opacity: is too small");
        QTest::newRow("opacity far below the smallest")
            << QStringList{"-opacity", "0.0000000001"} << QByteArray("-opacity: is too small");
        QTest::newRow("rotate not a number")
            << QStringList{"-rotate", "left"} << QByteArray("-rotate");
        QTest::newRow("bates negative") << QStringList{"-bates", "-1"} << QByteArray("-bates");
        QTest::newRow("bates digits too many")
            << QStringList{"-bates-digits", "21"} << QByteArray("-bates-digits");
        QTest::newRow("underneath twice")
            << QStringList{"-underneath", "-underneath"} << QByteArray("more than once");
    }
    void optionValueErrors() {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, message);
        // Every row stamps the blank fixture. Only the exit code and the message are checked.
        Result r = runCpdf(QStringList{"-add-text", "x"} + options +
                           QStringList{blank, "-o", path("bad.pdf")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), r.err.constData());
    }

    // 50% red over white renders as about (255, 128, 128); at full opacity pure red.
    void opacityBlendsWithThePage_data() {
        // green is the value expected for both the green and the blue channel of the stamp's
        // pixels.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("green");
        // Half of red over white gives about 128 in green and in blue.
        QTest::newRow("half") << QStringList{"-opacity", "0.5"} << 128;
        QTest::newRow("full") << QStringList{} << 0;
    }
    void opacityBlendsWithThePage() {
        QFETCH(QStringList, options);
        QFETCH(int, green);
        const QString out = path("opacity.pdf");
        // Bold "MMM" at 200 points covers enough of the page to yield more than 5000 matching
        // pixels.
        Result r = runCpdf(QStringList{"-add-text", "MMM", "-font", "Helvetica-Bold", "-font-size",
                                       "200", "-color", "1 0 0"} +
                           options + QStringList{blank, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QImage image = renderPage(out, 1, dir.path());
        QVERIFY(pixelsNear(image, 255, green, green, 12) > 5000);
        if (green > 0) {
            // At half opacity no pixel may come out as the pure red of a fully opaque stamp.
            QCOMPARE(pixelsNear(image, 255, 0, 0, 12), 0); // nothing of it fully opaque
        }
    }

    // Under an opaque white rectangle the stamp does not show, yet it is in the page's text;
    // over it, it shows.
    void underneathIsCoveredByTheContent_data() {
        QTest::addColumn<bool>("underneath");
        QTest::newRow("underneath") << true;
        QTest::newRow("over") << false;
    }
    void underneathIsCoveredByTheContent() {
        QFETCH(bool, underneath);
        const QString covered = path("covered.pdf");
        FixturePage page;
        // An opaque white rectangle over the whole page, enough to hide a stamp drawn beneath the
        // content.
        page.content = "q 1 1 1 rg 0 0 612 792 re f Q";
        writeFixture(covered, {page});
        const QString out = path("under.pdf");
        QStringList args{"-add-text", "Hidden", "-font-size", "60", "-color", "1 0 0"};
        if (underneath) {
            args << "-underneath";
        }
        Result r = runCpdf(args + QStringList{covered, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // The red ink shows only when the stamp is drawn over the content. In both cases the stamp
        // is still in the page's text.
        QCOMPARE(inkBox(renderPage(out, 1, dir.path()), isStampRed).has_value(), !underneath);
        QVERIFY(pageTexts(out).value(0).contains("Hidden"));
    }

    // The text turned about its anchor: upright it is wide, at 90 degrees tall; the turned
    // text stays inside the page.
    void rotateTurnsTheText_data() {
        // The rows give a position option, the -rotate angle, and whether the ink must come out
        // taller than it is wide.
        QTest::addColumn<QStringList>("position");
        QTest::addColumn<QString>("degrees");
        QTest::addColumn<bool>("tall");
        QTest::newRow("centre upright") << QStringList{"-center"} << "0" << false;
        QTest::newRow("centre turned 90") << QStringList{"-center"} << "90" << true;
        QTest::newRow("top left turned 90") << QStringList{"-topleft", "20"} << "90" << true;
        QTest::newRow("bottom right turned -90")
            << QStringList{"-bottomright", "20"} << "-90" << true;
        QTest::newRow("diagonal made level") << QStringList{"-diagonal"} << "0" << false;
        // With -diagonal, the angle given by -rotate decides the result: 0 makes the text level
        // and 270 makes it upright.
        QTest::newRow("diagonal made upright") << QStringList{"-diagonal"} << "270" << true;
    }
    void rotateTurnsTheText() {
        QFETCH(QStringList, position);
        QFETCH(QString, degrees);
        QFETCH(bool, tall);
        const QString out = path("turned.pdf");
        // Eight H's at 40 points make a line much wider than it is tall, so turning it by 90
        // degrees clearly flips the ink box's shape.
        Result r = runCpdf(QStringList{"-add-text", "HHHHHHHH", "-font-size", "40", "-color",
                                       "1 0 0", "-rotate", degrees} +
                           position + QStringList{blank, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // Turning the text must not produce any warning, even close to the page's edges.
        QVERIFY(r.err.isEmpty());
        std::optional<QRectF> ink = inkBox(renderPage(out, 1, dir.path()), isStampRed);
        QVERIFY(ink);
        QCOMPARE(ink->height() > ink->width(), tall);
        // The ink box must stay within the page's 612 by 792 bounds, so the turned text is not
        // pushed off the page at any anchor.
        QVERIFY(ink->left() >= 0 && ink->bottom() <= 792 && ink->right() <= 612 && ink->top() >= 0);
    }
};

// Builds main around a QCoreApplication without a GUI. The .moc include is needed for this
// Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestStampOptions)
#include "tst_stampoptions.moc"
