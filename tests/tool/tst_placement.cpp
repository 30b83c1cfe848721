// Where the stamp lands, measured on the rendered page as a viewer shows it.

#include "CpdfHarness.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace harness;

namespace {

// "HHHH" in Helvetica at 20 points: advance 4 x 722, ink from 83 to 3 x 722 + 644 across and
// from the baseline to 729 up (1/1000 of the size). Its ink box has ink in every corner, so the
// box of the rendered pixels is the rotated ink box.
constexpr double kSize = 20;
// The advance, 4 x 722 x 20 / 1000 = 57.76 points, is the width the tool places by. The start
// positions below subtract it or halve it.
constexpr double kAdvance = 4 * 722 * kSize / 1000;
// The ink starts 1.66 points after the text origin and ends at 56.2, short of the 57.76 advance.
// The ink is 14.58 points tall above the baseline.
constexpr double kInkLeft = 83 * kSize / 1000;
constexpr double kInkRight = (3 * 722 + 644) * kSize / 1000;
constexpr double kInkTop = 729 * kSize / 1000;
// Each of the four rendered edges may differ from the expected one by up to 2 points.
// stampStaysOnThePage also uses this as the largest gap it allows between the ink and the edge it
// moved to.
constexpr double kTolerance = 2.0;

// A fixture page paired with the size it shows after cropping and rotation; expectedInk works from
// width and height alone.
struct Shape {
    const char* name;
    FixturePage page;
    double width; // as the viewer shows it
    double height;
};

// Both initTestCase and everyShapeAndPosition call this, and each reads entry i as page i + 1. The
// list must therefore keep the same order on every call.
QList<Shape> shapes() {
    QList<Shape> list;
    auto add = [&](const char* name, Rect media, std::optional<Rect> crop, int rotate,
                   bool inherited) {
        FixturePage page;
        page.mediaBox = media;
        page.cropBox = crop;
        page.rotate = rotate;
        page.rotateInherited = inherited;
        // Only the size of the shown box matters, not its origin, because expected boxes are
        // measured from the shown page's corner. The crop {100, 150, 500, 650} gives 400 x 500.
        Rect shown = crop.value_or(media);
        double w = shown.urx - shown.llx, h = shown.ury - shown.lly;
        // A 90 or 270 rotation turns the page on its side. 270 % 180 is 90, so it also swaps, and
        // Letter at 90 shows 792 wide and 612 high.
        if (rotate % 180 != 0) {
            std::swap(w, h);
        }
        list.append({name, page, w, h});
    };
    add("Letter", {0, 0, 612, 792}, std::nullopt, 0, false);
    add("A4 landscape", {0, 0, 842, 595}, std::nullopt, 0, false);
    add("crop box inside media box", {0, 0, 612, 792}, Rect{100, 150, 500, 650}, 0, false);
    add("media box with non-zero origin", {200, -300, 812, 492}, std::nullopt, 0, false);
    add("rotate 90", {0, 0, 612, 792}, std::nullopt, 90, false);
    add("rotate 180", {0, 0, 595, 842}, std::nullopt, 180, false);
    add("rotate 270 inherited", {0, 0, 612, 792}, std::nullopt, 270, true);
    // The crop is 500 x 670 and the page is rotated 90, so it shows 670 x 500. The media box is
    // not used for the size.
    add("cropped and rotated 90", {-50, -20, 600, 780}, Rect{0, 30, 500, 700}, 90, false);
    add("cropped and rotated 270 inherited", {10, 10, 700, 600}, Rect{60, 40, 660, 500}, 270, true);
    return list;
}

// y grows upwards here, as in PDF user space, so bottom is below top.
struct Edges {
    double left, bottom, right, top;
};

// The expected ink box on a W x H upright page: the rules of the position options, written
// out independently of the tool.
Edges expectedInk(const QString& position, double x, double y, double w, double h) {
    // Centred positions put the middle of the ink, 7.29 points up, on the reference line, not the
    // baseline.
    const double middle = kInkTop / 2;
    if (position == "-diagonal" || position == "-reverse-diagonal") {
        // The text runs along the page diagonal, turned about the page centre. On 612 x 792 this
        // is atan2(792, 612), about 52.3 degrees; -reverse-diagonal turns the other way.
        double angle = std::atan2(h, w) * (position == "-diagonal" ? 1 : -1);
        double c = std::cos(angle), s = std::sin(angle);
        // The box starts inverted so that the first corner sets all four edges.
        Edges e{1e9, 1e9, -1e9, -1e9};
        // The corners of the ink box are taken relative to the middle of the advance and the
        // middle of the ink height. Each is rotated, then moved to the page centre.
        for (double px : {-kAdvance / 2 + kInkLeft, -kAdvance / 2 + kInkRight}) {
            for (double py : {-middle, middle}) {
                double u = w / 2 + c * px - s * py, v = h / 2 + s * px + c * py;
                e = {std::min(e.left, u), std::min(e.bottom, v), std::max(e.right, u),
                     std::max(e.top, v)};
            }
        }
        return e;
    }
    double start = 0, baseline = 0;
    // Left-anchored positions start the advance x from the left edge. Right-anchored ones end it x
    // from the right: Letter at -topright 50 gives start 612 - 50 - 57.76 = 504.24.
    if (position == "-topleft" || position == "-left" || position == "-bottomleft") {
        start = x;
    } else if (position == "-topright" || position == "-right" || position == "-bottomright") {
        start = w - x - kAdvance;
    } else if (position == "-top" || position == "-bottom") {
        start = w / 2 + x - kAdvance / 2;
    } else {
        // Only -center reaches here among the rows used, because the diagonals return above.
        start = w / 2 - kAdvance / 2;
    }
    // Here "-top" matches -top, -topleft and -topright. With -top 50 on Letter the baseline is 742
    // and the ink runs from 742 to 756.58.
    if (position.startsWith("-top")) {
        baseline = h - y;
    } else if (position.startsWith("-bottom")) {
        baseline = y;
    } else if (position == "-left" || position == "-right") {
        // -left and -right centre the ink vertically and shift it up by y. "-right 15 -60" moves
        // it 60 points down.
        baseline = h / 2 + y - middle;
    } else {
        baseline = h / 2 - middle;
    }
    // The ink bottom is the baseline itself, since H has no descender.
    return {start + kInkLeft, baseline, start + kInkRight, baseline + kInkTop};
}

} // namespace

// Each test runs the tool through the harness, renders the result and measures it. All files go in
// dir, which QTemporaryDir deletes when the test object is destroyed.
class TestPlacement : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Path of the shapes fixture, which initTestCase writes before any test runs.
    QString fixture;

    // Stamps in Helvetica 20 with a red fill, so the stamp can be told apart from the blue ink
    // that fixtures draw. Returns an empty string, after printing the tool's stderr, when the tool
    // exits non-zero; callers QVERIFY the result.
    QString stamp(const QString& input, const QStringList& position, const QString& text = "HHHH") {
        const QString output = dir.filePath("stamped.pdf");
        // Clearing the old output means a run that writes nothing cannot leave an earlier stamp to
        // be measured.
        QFile::remove(output);
        QStringList args{"-add-text", text};
        args << position << "-font"
             << "Helvetica"
             << "-font-size"
             << "20"
             << "-color"
             << "1 0 0" << input << "-o" << output;
        Result r = runCpdf(args);
        if (r.exitCode != 0) {
            qWarning() << r.err;
            return {};
        }
        return output;
    }

    // One decimal is enough to read failures against a tolerance of 2 points.
    static QString describe(const Edges& e) {
        return QString("[%1 %2 %3 %4]")
            .arg(e.left, 0, 'f', 1)
            .arg(e.bottom, 0, 'f', 1)
            .arg(e.right, 0, 'f', 1)
            .arg(e.top, 0, 'f', 1);
    }

    // Compares the red ink on a rendered page with the expected box; an empty string when it
    // matches.
    QString mismatch(const QString& pdf, int page, const Edges& want) {
        // Each call renders the page again into dir.
        QImage image = renderPage(pdf, page, dir.path());
        if (image.isNull()) {
            return "page did not render";
        }
        auto box = inkBox(image, isStampRed);
        if (!box) {
            return "no stamp found, expected " + describe(want);
        }
        // Edges keep y growing upwards, so QRectF's smaller y, top(), is the stamp's lower edge
        // and is stored as bottom.
        Edges got{box->left(), box->top(), box->right(), box->bottom()}; // QRectF: top < bottom
        // Each edge is checked on its own. A miss on any one reports both whole boxes.
        if (std::fabs(got.left - want.left) > kTolerance ||
            std::fabs(got.right - want.right) > kTolerance ||
            std::fabs(got.bottom - want.bottom) > kTolerance ||
            std::fabs(got.top - want.top) > kTolerance) {
            return "stamp at " + describe(got) + ", expected " + describe(want);
        }
        return {};
    }

private slots:
    // Writes one fixture with one page per shape, in shapes() order. QTest runs this once before
    // the data-driven slots.
    void initTestCase() {
        QVERIFY(dir.isValid());
        fixture = dir.filePath("shapes.pdf");
        QList<FixturePage> pages;
        for (const Shape& s : shapes()) {
            pages.append(s.page);
        }
        writeFixture(fixture, pages);
    }

    // distance is the text passed to the tool. x and y are what it should mean for expectedInk. A
    // single number sets the distance on the axis the position anchors to, and corners use it for
    // both.
    void everyShapeAndPosition_data() {
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("distance");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        for (const char* p : {"-top", "-bottom"}) {
            QTest::newRow(p) << p << "50" << 0.0 << 50.0;
        }
        for (const char* p : {"-left", "-right"}) {
            QTest::newRow(p) << p << "50" << 50.0 << 0.0;
        }
        for (const char* p : {"-topleft", "-topright", "-bottomleft", "-bottomright"}) {
            QTest::newRow(p) << p << "50" << 50.0 << 50.0;
        }
        // These positions take no distance.
        for (const char* p : {"-diagonal", "-reverse-diagonal", "-center"}) {
            QTest::newRow(p) << p << "" << 0.0 << 0.0;
        }
        // The two-number form gives x then y.
        QTest::newRow("-topleft X Y") << "-topleft"
                                      << "20 40" << 20.0 << 40.0;
        QTest::newRow("-top X Y") << "-top"
                                  << "30 25" << 30.0 << 25.0;
        QTest::newRow("-right X Y") << "-right"
                                    << "15 -60" << 15.0 << -60.0;
        QTest::newRow("-bottomright X Y") << "-bottomright"
                                          << "15 35.5" << 15.0 << 35.5;
        QTest::newRow("-bottom fraction") << "-bottom"
                                          << "72.5" << 0.0 << 72.5;
    }
    // One run stamps every shape page at once. Mismatches are collected across all shapes so that
    // a failure lists every shape that is off.
    void everyShapeAndPosition() {
        QFETCH(QString, position);
        QFETCH(QString, distance);
        QFETCH(double, x);
        QFETCH(double, y);
        QStringList option{position};
        if (!distance.isEmpty()) {
            option << distance;
        }
        const QString out = stamp(fixture, option);
        QVERIFY(!out.isEmpty());
        QStringList failures;
        const QList<Shape> list = shapes();
        for (int i = 0; i < list.size(); ++i) {
            const Shape& s = list[i];
            // Pages are numbered from 1 and list indices from 0.
            QString problem = mismatch(out, i + 1, expectedInk(position, x, y, s.width, s.height));
            if (!problem.isEmpty()) {
                failures << QString("%1: %2").arg(s.name, problem);
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n")));
    }

    // Whatever graphics state the page's own content leaves behind, the stamp keeps its place,
    // size and colour, and the content still draws.
    void stampIsIsolatedFromPageContent_data() {
        // content is the page's raw content stream. inheritedResources and extraFont set the
        // matching FixturePage fields.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("inheritedResources");
        QTest::addColumn<QByteArray>("extraFont");
        QTest::newRow("scaled CTM and fill colour")
            << QByteArray("2 0 0 2 0 0 cm 0 0 1 rg 10 10 40 40 re f") << false << QByteArray();
        QTest::newRow("translated and rotated CTM")
            << QByteArray("0 1 -1 0 500 100 cm 0 0 1 rg 10 10 40 40 re f") << false << QByteArray();
        QTest::newRow("clipping path")
            << QByteArray("0 0 1 rg 10 10 40 40 re W n 0 0 612 792 re f") << false << QByteArray();
        QTest::newRow("ends inside a text object with its text state")
            << QByteArray(
                   "0 0 1 rg BT /F1 24 Tf 3 Tr 30 Tc 40 Tw 50 Tz 15 Ts 60 TL 100 100 Td (open) Tj")
            << false << QByteArray();
        QTest::newRow("ends inside a text object, clip mode")
            << QByteArray("0 0 1 rg 10 10 40 40 re f BT /F1 24 Tf 7 Tr 100 100 Td (clip) Tj")
            << false << QByteArray();
        QTest::newRow("unmatched save after a scale")
            << QByteArray("q 3 0 0 3 0 0 cm 0 0 1 rg 10 10 40 40 re f") << false << QByteArray();
        // Saves and restores left unbalanced after the state has changed: the stamp is
        // drawn after restoring as many states as the content left open.
        QTest::newRow("scale, then a save never restored")
            << QByteArray("2 0 0 2 0 0 cm q 0 0 1 rg 10 10 40 40 re f") << false << QByteArray();
        QTest::newRow("restore without a save, then a scale")
            << QByteArray("Q 2 0 0 2 0 0 cm 0 0 1 rg 10 10 40 40 re f") << false << QByteArray();
        QTest::newRow("extra restore after a scale, then another scale")
            << QByteArray("q 2 0 0 2 0 0 cm Q Q 3 0 0 3 0 0 cm q q Q 0 0 1 rg 10 10 40 40 re f")
            << false << QByteArray();
        // Bytes that look like q and Q but are not operators must not count.
        QTest::newRow("q and Q inside strings, names and dictionaries")
            << QByteArray("2 0 0 2 0 0 cm q /Span <</Q (Q) /ActualText (q\\\\)>> BDC BT /F1 12 "
                          "Tf 20 20 Td (Q Q \\) Q \\( (q) Q) Tj [(Q) -100 (q)] TJ <51 20 51> "
                          "Tj ET EMC 0 0 1 rg 10 10 40 40 re f")
            << false << QByteArray();
        QTest::newRow("q and Q inside comments")
            << QByteArray("2 0 0 2 0 0 cm q % Q Q Q\r0 0 1 rg % Q\n10 10 40 40 re f % Q") << false
            << QByteArray();
        // Everything between ID and the final EI is image data, including bytes that read as Q, q
        // or EIQ.
        QTest::newRow("q and Q inside inline image data")
            << QByteArray("2 0 0 2 0 0 cm q 0 0 1 rg 10 10 40 40 re f q 20 0 0 20 100 100 cm "
                          "BI /W 8 /H 1 /BPC 8 /CS /G ID Q Q EIQ\nEI Q")
            << false << QByteArray();
        // The page draws with a font of that name, scaled 3 times at 40 points. The stamp must
        // still come out at 20 points in its own place.
        QTest::newRow("font resource named like the stamp's")
            << QByteArray("0 0 1 rg 10 10 40 40 re f BT /VxStamp 40 Tf 3 0 0 3 0 0 Tm (x) Tj ET")
            << false << QByteArray("/VxStamp");
        QTest::newRow("inherited resources")
            << QByteArray("0 0 1 rg 10 10 40 40 re f BT /F1 10 Tf 100 100 Td (own) Tj ET") << true
            << QByteArray();
    }
    // The expected box assumes the fixture page is 612 x 792. A stamp at -top 50 must land there
    // whatever state the content leaves.
    void stampIsIsolatedFromPageContent() {
        QFETCH(QByteArray, content);
        QFETCH(bool, inheritedResources);
        QFETCH(QByteArray, extraFont);
        FixturePage page;
        page.content = content;
        page.resourcesInherited = inheritedResources;
        page.extraFontName = extraFont;
        const QString input = dir.filePath("isolation.pdf");
        writeFixture(input, {page});
        const QString out = stamp(input, {"-top", "50"});
        QVERIFY(!out.isEmpty());
        const QString problem = mismatch(out, 1, expectedInk("-top", 0, 50, 612, 792));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QImage image = renderPage(out, 1, dir.path());
        auto blue = inkBox(
            image, [](QRgb p) { return qBlue(p) > 160 && qRed(p) < 100 && qGreen(p) < 100; });
        // Every row but one fills a blue rectangle. The exception draws its text in render mode 3,
        // which PDF paints as invisible.
        if (content.contains(" re f")) {
            QVERIFY2(blue.has_value(), "the page's own drawing is gone");
        }
        // The stamped file must also pass qpdf's structural check.
        QCOMPARE(runProgram("qpdf", {"--check", out}).exitCode, 0);
    }

    // Saves and restores are counted over all of a page's content streams together, and a
    // content stream shared by several pages serves each of them. Each page is a list of its
    // content streams; an empty list shares the streams of the page before.
    void unbalancedSavesAcrossStreamsAndPages_data() {
        QTest::addColumn<QList<QByteArrayList>>("pages");
        QTest::newRow("saves in one stream, a restore in the next")
            << QList<QByteArrayList>{{"2 0 0 2 0 0 cm q q", "Q 0 0 1 rg 10 10 40 40 re f"}};
        QTest::newRow("a restore without a save in a later stream") << QList<QByteArrayList>{
            {"q 0 0 1 rg 10 10 40 40 re f Q", "Q 2 0 0 2 0 0 cm", "q 3 0 0 3 0 0 cm"}};
        QTest::newRow("shared content streams with different balances")
            << QList<QByteArrayList>{{"Q 2 0 0 2 0 0 cm 0 0 1 rg 10 10 40 40 re f"},
                                     {},
                                     {"2 0 0 2 0 0 cm q 0 0 1 rg 10 10 40 40 re f"},
                                     {},
                                     {"0 0 1 rg 10 10 40 40 re f"}};
    }
    void unbalancedSavesAcrossStreamsAndPages() {
        QFETCH(QList<QByteArrayList>, pages);
        QList<FixturePage> fixture;
        for (const QByteArrayList& streams : pages) {
            FixturePage page;
            // The first stream goes in content and the rest in moreContent, in order.
            page.sharesContent = streams.isEmpty();
            if (!streams.isEmpty()) {
                page.content = streams.first();
                page.moreContent = streams.mid(1);
            }
            fixture.append(page);
        }
        const QString input = dir.filePath("streams.pdf");
        writeFixture(input, fixture);
        const QString out = stamp(input, {"-top", "50"});
        QVERIFY(!out.isEmpty());
        QStringList failures;
        // Every page, including those that share streams, must show the stamp at the same place
        // and keep its own blue square.
        for (int i = 0; i < fixture.size(); ++i) {
            const QString problem = mismatch(out, i + 1, expectedInk("-top", 0, 50, 612, 792));
            if (!problem.isEmpty()) {
                failures << QString("page %1: %2").arg(i + 1).arg(problem);
            }
            auto blue = inkBox(renderPage(out, i + 1, dir.path()), [](QRgb p) {
                return qBlue(p) > 160 && qRed(p) < 100 && qGreen(p) < 100;
            });
            if (!blue) {
                failures << QString("page %1: the page's own drawing is gone").arg(i + 1);
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n")));
        QCOMPARE(runProgram("qpdf", {"--check", out}).exitCode, 0);
    }

    // Several lines: top positions grow downwards from the first baseline, bottom positions
    // upwards from the last, the rest stay centred; lines are justified towards the anchor.
    void multipleLines_data() {
        // separator is put between the two lines; "\\n" is a typed backslash and n, which the tool
        // must treat as a line break. justified names the edges of the two lines that must line
        // up.
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("justified");
        QTest::newRow("-top") << "-top"
                              << "\n"
                              << "centre";
        QTest::newRow("-topleft, typed \\n") << "-topleft"
                                             << "\\n"
                                             << "left";
        QTest::newRow("-topright") << "-topright"
                                   << "\n"
                                   << "right";
        QTest::newRow("-bottom, CR LF") << "-bottom"
                                        << "\r\n"
                                        << "centre";
        QTest::newRow("-bottomleft") << "-bottomleft"
                                     << "\n"
                                     << "left";
        QTest::newRow("-bottomright") << "-bottomright"
                                      << "\n"
                                      << "right";
        QTest::newRow("-left") << "-left"
                               << "\n"
                               << "left";
        QTest::newRow("-right") << "-right"
                                << "\n"
                                << "right";
        QTest::newRow("-center") << "-center"
                                 << "\n"
                                 << "centre";
    }
    void multipleLines() {
        QFETCH(QString, position);
        QFETCH(QString, separator);
        QFETCH(QString, justified);
        FixturePage page;
        const QString input = dir.filePath("blank.pdf");
        writeFixture(input, {page});
        QStringList option{position};
        // -center takes no distance; all other rows use 50.
        if (position != "-center") {
            option << "50";
        }
        // The spacing between baselines the test expects: 1.2 x 20 = 24 points.
        const double spacing = 1.2 * kSize;

        QString single = stamp(input, option, "AAAA");
        QVERIFY(!single.isEmpty());
        // The first word of the first page. A missing word yields an empty default, which the
        // QCOMPARE then rejects.
        auto reference = wordsByPage(single).value(0).value(0);
        QCOMPARE(reference.text, QString("AAAA"));

        QString twoLines = stamp(input, option, "AAAA" + separator + "B");
        QVERIFY(!twoLines.isEmpty());
        auto words = wordsByPage(twoLines).value(0);
        QCOMPARE(words.size(), 2);
        // Extraction order is not relied on; the words are told apart by their text.
        const Word& first = words[0].text == "AAAA" ? words[0] : words[1];
        const Word& second = words[0].text == "AAAA" ? words[1] : words[0];
        QCOMPARE(second.text, QString("B"));

        // pdftotext measures y downwards.
        double firstShift = first.box.top() - reference.box.top();
        // A top-anchored first line stays where the single line was. A bottom-anchored one rises a
        // full 24 points, so the second line takes the old place, and centred ones rise 12.
        double expectedShift = position.startsWith("-top")      ? 0
                               : position.startsWith("-bottom") ? -spacing
                                                                : -spacing / 2;
        QVERIFY2(
            std::fabs(firstShift - expectedShift) < 0.5,
            qPrintable(
                QString("first line moved by %1, expected %2").arg(firstShift).arg(expectedShift)));
        // The second line's top must be one spacing, 24 points, further down than the first's.
        QVERIFY2(std::fabs(second.box.top() - first.box.top() - spacing) < 0.5,
                 "second line not one line below");
        if (justified == "left") {
            QVERIFY(std::fabs(first.box.left() - second.box.left()) < 0.5);
        } else if (justified == "right") {
            QVERIFY(std::fabs(first.box.right() - second.box.right()) < 0.5);
        } else {
            QVERIFY(std::fabs(first.box.center().x() - second.box.center().x()) < 0.5);
        }
    }

    // Distances are measured to the baseline, so a large text near an edge would cross it: it
    // moves inwards just enough to keep all its ink on the visible page.
    void stampStaysOnThePage_data() {
        // Each row gives the position option, the text, the font size and the edge the ink should
        // end up touching.
        QTest::addColumn<QStringList>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("edge"); // the edge the ink reaches after moving
        QTest::newRow("72 pt at -topleft 50") << QStringList{"-topleft", "50"} << "HHHH"
                                              << "72"
                                              << "top";
        QTest::newRow("descenders at -bottomleft 5") << QStringList{"-bottomleft", "5"} << "gjpq"
                                                     << "48"
                                                     << "bottom";
        QTest::newRow("-topright with a negative distance")
            << QStringList{"-topright", "-30"} << "HHHH"
            << "20"
            << "right";
        QTest::newRow("-left beyond the page") << QStringList{"-left", "700"} << "HHHH"
                                               << "20"
                                               << "right";
        QTest::newRow("two lines at -top 10") << QStringList{"-top", "10"} << "HHHH\nHH"
                                              << "30"
                                              << "top";
    }
    // Builds its own arguments because text and size vary, which stamp() does not allow.
    void stampStaysOnThePage() {
        QFETCH(QStringList, position);
        QFETCH(QString, text);
        QFETCH(QString, size);
        QFETCH(QString, edge);
        FixturePage page;
        const QString input = dir.filePath("edge.pdf"), output = dir.filePath("edge out.pdf");
        writeFixture(input, {page});
        QStringList args{"-add-text", text};
        args << position << "-font"
             << "Helvetica"
             << "-font-size" << size << "-color"
             << "1 0 0" << input << "-o" << output;
        Result r = runCpdf(args);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // Moving the stamp inwards must succeed silently, with nothing printed on stderr.
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        auto box = inkBox(renderPage(output, 1, dir.path()), isStampRed);
        QVERIFY(box.has_value());
        const Edges got{box->left(), box->top(), box->right(), box->bottom()};
        const QString where = describe(got);
        // All ink must lie within the 612 x 792 page.
        QVERIFY2(got.left >= 0 && got.bottom >= 0 && got.right <= 612 && got.top <= 792,
                 qPrintable(where));
        // The gap between the ink and the named edge must be under the tolerance, so the stamp
        // moved only until it reached the edge. For -left 700 the advance ends at 612, the ink at
        // 610.4, and the gap of 1.6 passes.
        const double reached = edge == "top"      ? 792 - got.top
                               : edge == "bottom" ? got.bottom
                                                  : 612 - got.right;
        // Moved no further than needed. Across, it is the advance that is kept inside the page:
        // the last glyph's ink ends a little before it (H: 1.6 points at this size).
        const double slack = edge == "right" ? 1.6 : 0;
        QVERIFY2(reached < kTolerance + slack, qPrintable(where));
    }
};

// Runs the test slots without a GUI application object.
QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
