// Several stamps in one run: repeated -add-text/-add-image and stamp files, drawn in one pass
// and written in one update, each stamp with its own options.

#include "CpdfHarness.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace harness;

namespace {

// Runs the stamping tool over a three-page fixture with several stamps in one run, given either as
// repeated options or as a stamp file, and checks the output by extracted text, by rendering and
// with qpdf. initTestCase writes the fixture and a three-stamp file once into a temporary folder
// that lives for the whole run, and each test writes its own output there. Each data-driven test
// gets its rows from the _data slot of the same name and fetches their columns. The helpers here
// read and write whole files and pick out the extracted words that contain a given substring.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On failure the checks here return from this helper only. QTest still records the failure, but
// the calling test carries on past the call.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The words of a page whose text contains `part`.
QList<Word> wordsWith(const QList<Word>& words, const QString& part) {
    // Keeps the words in page order. A word matches if it contains the substring anywhere, so "1"
    // also matches a word such as "10".
    QList<Word> found;
    for (const Word& word : words) {
        if (word.text.contains(part)) {
            found.append(word);
        }
    }
    return found;
}

// The header, the page number and the watermark, as one stamp a line.
const QByteArray kThreeStamps =
    "# a header left, the page number right, a watermark across\n"
    "velatrix-stamps 1\n"
    "\n"
    "-add-text 'Acme Header' -font Helvetica -font-size 10 -topleft 20\n"
    "-add-text \"Page %Page of %EndPage\" -font Helvetica -font-size 10 -topright 20\n"
    "-add-text DRAFT -font Helvetica-Bold -font-size 120 -diagonal -color \"1 0 0\" "
    "-opacity 0.5\n";

} // namespace

// QTemporaryDir removes the folder and everything in it when the test object is destroyed, so no
// fixture or output outlasts the run.
class TestStampList : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // The fixture's file name, space included, comes back as the picture annotation's text in
    // everyStampAnAnnotation.
    QString threePages;

    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    // Runs once before any test. All three pages carry the same "Body text", which later checks
    // look for to show the stamps were added without replacing the content.
    void initTestCase() {
        QVERIFY(dir.isValid());
        FixturePage page;
        page.content = "BT /F1 12 Tf 72 400 Td (Body text) Tj ET";
        threePages = path("three pages.pdf");
        writeFixture(threePages, {page, page, page});
        // Written here and not in a test, so the "stamp file" row and the list fault rows that
        // name three.stamps can count on it being there.
        writeFile(path("three.stamps"), kThreeStamps);
    }

    // A header left, a page number right and a diagonal watermark: one run, one appended
    // update, every stamp on every page where its position puts it.
    void threeStampsInOnePass_data() {
        // Both rows describe the same three stamps, so passing the same checks shows that the
        // stamp file parses to what the repeated options give.
        QTest::addColumn<QStringList>("stamps");
        QTest::newRow("repeated options") << QStringList{
            "-add-text",  "Acme Header", "-font",      "Helvetica", "-font-size",
            "10",         "-topleft",    "20",         "-add-text", "Page %Page of %EndPage",
            "-font",      "Helvetica",   "-font-size", "10",        "-topright",
            "20",         "-add-text",   "DRAFT",      "-font",     "Helvetica-Bold",
            "-font-size", "120",         "-diagonal",  "-color",    "1 0 0",
            "-opacity",   "0.5"};
        QTest::newRow("stamp file") << QStringList{"-stamps", path("three.stamps")};
    }
    void threeStampsInOnePass() {
        QFETCH(QStringList, stamps);
        const QString out = path("three stamps.pdf");
        // Both rows write the same output path. Removing it first means a run that writes nothing
        // cannot pass by reading the previous row's file.
        QFile::remove(out);
        Result r = runCpdf(stamps + QStringList{threePages, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // Stderr must be empty as well as the exit code zero, so a run that succeeds with warnings
        // fails here.
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        // One update after the input's bytes: one more end-of-file marker, and the input
        // unchanged before it.
        const QByteArray input = readAll(threePages), output = readAll(out);
        // An appended update leaves every input byte in place. For example, an input with one
        // %%EOF must give an output that starts with those same bytes and holds two.
        QVERIFY(output.startsWith(input));
        QCOMPARE(output.count("%%EOF"), input.count("%%EOF") + 1);
        const QList<QList<Word>> pages = wordsByPage(out);
        QCOMPARE(pages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QList<Word>& words = pages[i];
            const QList<Word> header = wordsWith(words, "Acme");
            // Exactly one word with "Acme" per page, and its box must start within 40 of the left
            // and top edges, which leaves room for the -topleft offset of 20.
            QVERIFY2(header.size() == 1 && header[0].box.left() < 40 && header[0].box.top() < 40,
                     qPrintable(QString("page %1: header not at the top left").arg(i + 1)));
            // The page number is matched as a substring and can occur more than once, so any one
            // match at the top right is enough. On page 3 the stamp reads "Page 3 of 3", and both
            // "3" words lie past 560 and within 40 of the top.
            const QList<Word> number = wordsWith(words, QString("%1").arg(i + 1));
            bool numberTopRight = false;
            for (const Word& word : number) {
                numberTopRight = numberTopRight || (word.box.right() > 560 && word.box.top() < 40);
            }
            QVERIFY2(numberTopRight,
                     qPrintable(QString("page %1: its number not at the top right").arg(i + 1)));
            // The fixture's own text must still be found under the stamps.
            QVERIFY(!wordsWith(words, "Body").isEmpty());
            // The watermark runs across the middle of the page, in red at half opacity (text
            // extraction splits turned text unpredictably: it is found by its ink).
            const auto red = inkBox(renderPage(out, i + 1, dir.path()), [](QRgb p) {
                return qRed(p) > 200 && qGreen(p) > 60 && qGreen(p) < 200 &&
                       std::abs(qGreen(p) - qBlue(p)) < 30;
            });
            // A 120-point level line would not be over 300 high. An ink box over 200 wide and over
            // 300 high shows that the watermark runs slanted across the page.
            QVERIFY2(red && red->width() > 200 && red->height() > 300,
                     qPrintable(QString("page %1: no diagonal red watermark").arg(i + 1)));
        }
        // qpdf --check exits with 0 only when it finds the file's structure sound.
        Result check = runProgram("qpdf", {"--check", out});
        QVERIFY2(check.exitCode == 0, check.out.constData());
    }

    // Each stamp keeps its own options; options before the first -add-text belong to it.
    void eachStampHasItsOwnOptions_data() {
        // Each row gives the arguments, the texts page 1 must show, the texts page 2 must show,
        // and the texts page 2 must not show.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("page1");
        QTest::addColumn<QStringList>("page2");
        QTest::addColumn<QStringList>("absentFromPage2");
        // "Odd" goes on pages 1 and 3 but not 2, and "Second" only on page 2. This shows that each
        // -pages stays with the stamp before it.
        QTest::newRow("pages per stamp")
            << QStringList{"-add-text", "Odd",    "-pages", "odd",
                           "-add-text", "Second", "-pages", "2"}
            << QStringList{"Odd"} << QStringList{"Second"} << QStringList{"Odd"};
        // The leading -pages 1 belongs to "Leading" alone, so "Everywhere", with no -pages of its
        // own, is on every page.
        QTest::newRow("options before the first stamp")
            << QStringList{"-pages", "1", "-add-text", "Leading", "-add-text", "Everywhere"}
            << QStringList{"Leading", "Everywhere"} << QStringList{"Everywhere"}
            << QStringList{"Leading"};
        // The picture's -pages 1 does not limit the caption before it, which must still be on page
        // 2. The picture itself is not checked by text.
        QTest::newRow("a text and a picture")
            << QStringList{"-add-text", "Caption",   "-bottom", "30",     "-add-image",
                           "LOGO",      "-topright", "20",      "-pages", "1"}
            << QStringList{"Caption"} << QStringList{"Caption"} << QStringList{};
        // Bates numbers count per stamp. A starts at 7 on every page, giving A7 and A8. B starts
        // at 100 on pages 2 and 3, giving B100 on page 2 and B101 only on page 3.
        QTest::newRow("Bates numbers per stamp")
            << QStringList{"-add-text", "A%Bates", "-bates", "7",      "-add-text",
                           "B%Bates",   "-bates",  "100",    "-pages", "2-"}
            << QStringList{"A7"} << QStringList{"A8", "B100"} << QStringList{"B101"};
    }
    void eachStampHasItsOwnOptions() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, page1);
        QFETCH(QStringList, page2);
        QFETCH(QStringList, absentFromPage2);
        const QString logo = path("logo.svg");
        writeFile(logo, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                        "<rect width=\"40\" height=\"20\" fill=\"red\"/></svg>");
        // The whole-argument regex swaps only the "LOGO" placeholder for the real SVG path and
        // leaves any argument that merely contains the word alone.
        args.replaceInStrings(QRegularExpression("^LOGO$"), logo);
        const QString out = path("own options.pdf");
        QFile::remove(out);
        Result r = runCpdf(args + QStringList{threePages, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // value() returns an empty string for a page that is not there. That makes a "contains"
        // check fail and an "absent" check pass.
        const QStringList texts = pageTexts(out);
        for (const QString& text : page1) {
            QVERIFY2(texts.value(0).contains(text), qPrintable(text + " not on page 1"));
        }
        for (const QString& text : page2) {
            QVERIFY2(texts.value(1).contains(text), qPrintable(text + " not on page 2"));
        }
        for (const QString& text : absentFromPage2) {
            QVERIFY2(!texts.value(1).contains(text), qPrintable(text + " on page 2"));
        }
    }

    // One stamp over the content and one underneath: a page that paints itself black hides
    // the one underneath only.
    void overAndUnderneathInOneRun() {
        const QString black = path("black.pdf");
        FixturePage page;
        // Fills the whole 612 by 792 page with opaque black, so anything drawn under the content
        // is covered.
        page.content = "0 g 0 0 612 792 re f";
        writeFixture(black, {page});
        const QString out = path("over and under.pdf");
        // "Under" is red and drawn beneath the content. "Over" is white and drawn on top, 100 from
        // the top.
        Result r = runCpdf({"-add-text", "Under", "-underneath", "-color", "1 0 0", "-font-size",
                            "60", "-add-text", "Over", "-color", "1 1 1", "-font-size", "60",
                            "-top", "100", black, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QImage image = renderPage(out, 1, dir.path());
        // No stamp-red pixel may show, because the black fill covers the underneath stamp.
        QVERIFY(!inkBox(image, isStampRed));
        // The white "Over" text shows on the black page, seen as pixels with both red and green
        // above 200.
        QVERIFY(inkBox(image, [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200; }));
    }

    // Quoting as a shell quotes, paths beside the stamp file whatever the working folder,
    // comments, blank lines and a preset's run options skipped.
    void stampFileQuotingAndPaths() {
        const QString sub = path("presets");
        QVERIFY(QDir().mkpath(sub));
        writeFile(sub + "/mark.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" "
                                     "height=\"20\"><rect width=\"40\" height=\"20\" "
                                     "fill=\"red\"/></svg>");
        // The first line is a run option, which is skipped here as a preset's option. The lines
        // mix CRLF and LF endings and include an indented comment, escaped double quotes inside
        // double quotes, a backslash-escaped apostrophe and space outside quotes, and single
        // quotes that keep a backslash and double quotes literal.
        writeFile(sub + "/quoted.stamps", "--existing replace\n"
                                          "   # an indented comment\r\n"
                                          "-add-text \"He said \\\"hi\\\"\" -topleft 20\r\n"
                                          "-add-text It\\'s\\ fine -topleft 60\n"
                                          "-add-text 'a \"b\" \\c' -topleft 100\n"
                                          "-add-image mark.svg -bottomright 20\n");
        const QString out = path("quoted.pdf");
        // mark.svg is named without a folder in the stamp file, so the picture is found only if
        // the path is resolved beside quoted.stamps.
        Result r = runCpdf({"-stamps", sub + "/quoted.stamps", threePages, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QString text = pageTexts(out).value(0);
        // The unquoted results expected are: He said "hi", It's fine, and a "b" \c, with the
        // backslash kept.
        for (const char* expected : {"He said \"hi\"", "It's fine", "a \"b\" \\c"}) {
            QVERIFY2(text.contains(expected), qPrintable(text));
        }
        // The red rectangle of mark.svg must show on the rendered page 1.
        QVERIFY(inkBox(renderPage(out, 1, dir.path()), isStampRed));
    }

    // A stamp file that cannot be read as one: a bad command line naming the file and the
    // line, and nothing written.
    void stampFileFaults_data() {
        // Each reason is a substring that the single error line must contain. Lines are counted in
        // the stamp file from 1.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unclosed quote") << QByteArray("-add-text 'ok'\n-add-text 'never closed\n")
                                        << "line 2: a single quote is not closed";
        QTest::newRow("unclosed double quote")
            << QByteArray("-add-text \"open\n") << "line 1: a double quote is not closed";
        QTest::newRow("trailing backslash")
            << QByteArray("-add-text x\\\n") << "line 1: the line ends with a backslash";
        QTest::newRow("unknown option")
            << QByteArray("-add-text x -sparkle\n") << "line 1: -sparkle: is not an option";
        // -o is an option of the run, which a stamp line may not carry.
        QTest::newRow("a run option") << QByteArray("-add-text x -o elsewhere.pdf\n")
                                      << "line 1: -o: is not an option of a stamp";
        QTest::newRow("not a stamp")
            << QByteArray("-font Helvetica -add-text x\n") << "line 1: a stamp starts with";
        // Only version 1 is accepted in the header line.
        QTest::newRow("another version")
            << QByteArray("velatrix-stamps 2\n-add-text x\n") << "line 1: version \"2\"";
        QTest::newRow("no stamp") << QByteArray("# only a comment\n\n") << "holds no stamp";
        QTest::newRow("not UTF-8") << QByteArray("-add-text '\xff\xfe'\n") << "not valid UTF-8";
        QTest::newRow("bad value") << QByteArray("-add-text x\n-add-text y -font-size 0\n")
                                   << "line 2: -font-size: needs a positive number";
        // The missing picture is reported by its path resolved beside faulty.stamps, which is the
        // temporary folder.
        QTest::newRow("picture not beside it")
            << QByteArray("-add-image missing.png\n") << "line 1: " + path("missing.png");
        QTest::newRow("text and picture in one line")
            << QByteArray("-add-text x -add-image y.png\n")
            << "line 1: -add-image: a stamp shows either";
    }
    void stampFileFaults() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString file = path("faulty.stamps");
        writeFile(file, content);
        const QString out = path("faulty.pdf");
        Result r = runCpdf({"-stamps", file, threePages, "-o", out});
        // Every fault in a stamp file is a command-line error, which exits with 2.
        QCOMPARE(r.exitCode, 2);
        const QString err = QString::fromUtf8(r.err);
        // The message is exactly one line and starts with the program name and the stamp file's
        // path.
        QVERIFY2(err.startsWith("cpdf: " + file + ": ") && err.count('\n') == 1, qPrintable(err));
        QVERIFY2(err.contains(reason), qPrintable(err));
        // Nothing may be written when the stamp file is rejected.
        QVERIFY(!QFile::exists(out));
    }

    // -as-annotation turns every stamp of the list, text or picture, into an annotation of
    // its own, each with its own text (a picture: its file's name), and leaves the pages'
    // content as it was.
    void everyStampAnAnnotation() {
        const QString out = path("annotated list.pdf");
        // Three stamps: "Head" at the top of all three pages, "Page %Page" at the bottom of pages
        // 2 and 3, and page 2 of the fixture as a picture scaled 0.2 on page 1 only.
        Result r = runCpdf({"-as-annotation",
                            "-add-text",
                            "Head",
                            "-top",
                            "20",
                            "-add-text",
                            "Page %Page",
                            "-bottom",
                            "20",
                            "-pages",
                            "2-",
                            "-add-image",
                            threePages,
                            "-stamp-page",
                            "2",
                            "-scale",
                            "0.2",
                            "-left",
                            "10",
                            "-pages",
                            "1",
                            threePages,
                            "-o",
                            out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // --qdf with object streams disabled writes every object uncompressed, and "-" sends the
        // result to stdout, so the annotation dictionaries can be counted as plain text.
        const QByteArray text =
            runProgram("qpdf", {"--qdf", "--object-streams=disable", out, "-"}).out;
        // A header on 3 pages, a number on 2, the picture on 1.
        QCOMPARE(text.count("/Subtype /Stamp"), 6);
        QCOMPARE(text.count("/Contents (three pages.pdf)"), 1);
        QCOMPARE(text.count("/Contents (Head)"), 3);
        for (const char* number : {"/Contents (Page 2)", "/Contents (Page 3)"}) {
            QCOMPARE(text.count(number), 1);
        }
        QVERIFY(!text.contains("/Contents (Page 1)"));
        // The top stamp is tagged as a header and the bottom one as a footer, each in a
        // marked-content sequence flagged with VxStamp.
        QVERIFY(text.contains("/Subtype /Header /VxStamp true>> BDC"));
        QVERIFY(text.contains("/Subtype /Footer /VxStamp true>> BDC"));
        // Text extraction still finds the annotation text: page 1 has the header but no page
        // number, and page 3 has both.
        const QStringList texts = pageTexts(out);
        QCOMPARE(texts.size(), 3);
        QVERIFY2(texts[0].contains("Head") && !texts[0].contains("Page"), qPrintable(texts[0]));
        QVERIFY2(texts[2].contains("Head") && texts[2].contains("Page 3"), qPrintable(texts[2]));
    }

    // The run has nothing to do only where no stamp of the list chooses any page: then no
    // output is written.
    void pagesChosenByAnyStamp_data() {
        QTest::addColumn<QStringList>("stamps");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("texts"); // each page's stamp text, where stamped
        // A asks for page 5 and B for pages 7 on, and the fixture has 3 pages. No page is chosen,
        // so the run exits with 6 and writes nothing.
        QTest::newRow("no stamp chooses a page")
            << QStringList{"-add-text", "A", "-pages", "5", "-add-text", "B", "-pages", "7-"} << 6
            << QStringList{};
        QTest::newRow("the second stamp chooses a page")
            << QStringList{"-add-text", "A", "-pages", "5", "-add-text", "B", "-pages", "2"} << 0
            << QStringList{"", "B", ""};
        // A picture that chooses no page does not stop the run when the text stamp chooses the
        // last page, page 3.
        QTest::newRow("a picture chooses no page, the text one")
            << QStringList{"-add-image", threePages,  "-scale", "0.1",    "-pages",
                           "9",          "-add-text", "C",      "-pages", "last"}
            << 0 << QStringList{"", "", "C"};
    }
    void pagesChosenByAnyStamp() {
        QFETCH(QStringList, stamps);
        QFETCH(int, exitCode);
        QFETCH(QStringList, texts);
        const QString out = path("chosen pages.pdf");
        // Removed first so that the "nothing written" check in the failing row cannot see an
        // earlier row's output.
        QFile::remove(out);
        Result r = runCpdf(stamps + QStringList{threePages, "-o", out});
        QCOMPARE(r.exitCode, exitCode);
        if (exitCode != 0) {
            QVERIFY2(r.err.contains("no page matches the -pages of any stamp"), r.err.constData());
            QVERIFY(!QFile::exists(out));
            return;
        }
        const QStringList pages = pageTexts(out);
        QCOMPARE(pages.size(), texts.size());
        for (int i = 0; i < pages.size(); ++i) {
            for (const char* stamp : {"A", "B", "C"}) {
                const bool expected = texts[i] == stamp;
                // The word-boundary pattern stops "B" from matching inside the fixture's "Body
                // text". A page must contain exactly the stamp expected for it and no other.
                QVERIFY2(pages[i].contains(QRegularExpression(QString("\\b%1\\b").arg(stamp))) ==
                             expected,
                         qPrintable(QString("page %1: %2").arg(i + 1).arg(pages[i])));
            }
        }
    }

    void listCommandLineFaults_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("named");
        // Every stamp comes from the file, so -font given before -stamps belongs to no stamp.
        QTest::newRow("an option for no stamp")
            << QStringList{"-font", "Courier", "-stamps", path("three.stamps")} << "-font";
        QTest::newRow("a missing stamp file")
            << QStringList{"-stamps", path("absent.stamps")} << "stamp file does not exist";
        QTest::newRow("a folder as stamp file")
            << QStringList{"-stamps", dir.path()} << "not a regular file";
        // The second stamp gets -top and then -bottom. The error must name -bottom, the later of
        // the two.
        QTest::newRow("a position twice for the second stamp")
            << QStringList{"-add-text", "a", "-add-text", "b", "-top", "5", "-bottom", "5"}
            << "-bottom";
        // -as-annotation given first still conflicts with -underneath on a later stamp of the
        // list.
        QTest::newRow("annotations with a later stamp underneath")
            << QStringList{"-as-annotation", "-add-text", "a", "-add-text", "b", "-underneath"}
            << "-as-annotation: cannot be combined with -underneath";
    }
    // Each fault is a command-line error with exit code 2, its message must name the offending
    // option or cause, and no output may be written.
    void listCommandLineFaults() {
        QFETCH(QStringList, args);
        QFETCH(QString, named);
        const QString out = path("faulty list.pdf");
        Result r = runCpdf(args + QStringList{threePages, "-o", out});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(named.toUtf8()), r.err.constData());
        QVERIFY(!QFile::exists(out));
    }
};

// Builds main around a QCoreApplication without a GUI. The .moc include that follows is needed
// because this Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestStampList)
#include "tst_stamplist.moc"
