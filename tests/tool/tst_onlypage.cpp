// cpdf -only-page N: a document of page N alone, stamped exactly as the whole run stamps that
// page (same pixels, same codes, Bates numbers counted over the pages -pages chooses), and the
// command lines it refuses.

#include "CommandLine.h"
#include "CpdfHarness.h"
#include "Stamper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sstream>
#include <string>
#include <vector>

using namespace harness;

// Each test runs cpdf on fixtures that initTestCase writes once into a temporary directory. It
// then either compares a -only-page run with the whole run on the same input, or checks that a
// command line is refused with the expected exit code and message.
class TestOnlyPage : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Page 3 has its own 400 x 300 media box, and page 4 has a /Rotate of 90 and a save left open
    // with a scale; both are set in initTestCase.
    QString fivePages;     // each page with its own body text "Body N"
    // Its two pages carry no /MediaBox, /Rotate or /Resources of their own, so everything they
    // need comes from the /Pages node.
    QString inheritedTree; // boxes, rotation and resources inherited from the page tree
    QString certified;     // certified with no changes allowed: the run warns
    QString pdfa;          // claims PDF/A-2: the stamp's font is embedded

    QString path(const QString& name) const { return dir.filePath(name); }

    // Gives an empty array when the file cannot be opened, so a contains() check on it then finds
    // nothing.
    static QByteArray fileBytes(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The first stamp is always red 20 point Helvetica, 30 from the top right. The options in more
    // follow it, so they can change that stamp or, after another -add-text, begin the next one;
    // the input and output come last.
    static QStringList stampArgs(const QString& text, const QStringList& more, const QString& input,
                                 const QString& output) {
        return QStringList{"-add-text", text,         "-topright", "30",     "-font",
                           "Helvetica", "-font-size", "20",        "-color", "1 0 0"} +
               more + QStringList{input, "-o", output};
    }

    // One call as a long-lived tool process makes it: in this process, after earlier calls.
    static QString stampHere(const QStringList& args) {
        std::vector<std::string> arguments;
        for (const QString& arg : args)
            arguments.push_back(arg.toStdString());
        // Collects what the Stamper reports while it runs. The result is either a Failure's text
        // or these messages, so an empty string means the call neither failed nor warned.
        std::ostringstream messages;
        try {
            // Parsing and stamping happen in the test's own process, so anything the library keeps
            // from one call to the next is carried into this one.
            cpdf::Stamper stamper(cpdf::parseCommandLine(arguments).options, messages);
            stamper.run();
        } catch (const cpdf::Failure& failure) {
            // A Failure's text is returned as it stands, with no file name in front of it.
            return QString::fromStdString(failure.what());
        }
        return QString::fromStdString(messages.str());
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        fivePages = path("five pages.pdf");
        QList<FixturePage> pages;
        // Five pages, so that odd, even, lists and ranges under -pages each choose a different
        // set.
        for (int n = 1; n <= 5; ++n) {
            FixturePage page;
            // "Body N" lets onlyPageIsTheRunsPage check that no other page's text reaches the
            // one-page output.
            page.content = "BT /F1 14 Tf 72 400 Td (Body " + QByteArray::number(n) + ") Tj ET";
            // A page that leaves a save open and a scale behind: the stamp must not inherit it.
            if (n == 4)
                page.content = "q 2 0 0 2 0 0 cm " + page.content;
            pages.append(page);
        }
        pages[2].mediaBox = {0, 0, 400, 300};
        pages[3].rotate = 90;
        writeFixture(fivePages, pages);

        inheritedTree = path("inherited.pdf");
        // The references show each object numbered by its place in the list. The /Pages node,
        // object 2, holds the rotation, the media box and font F1 (object 6); both pages, objects
        // 3 and 5, inherit them, and each page draws its own square and word.
        writeRawPdf(
            inheritedTree,
            {"<< /Type /Catalog /Pages 2 0 R >>",
             "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /Rotate 90 "
             "/MediaBox [0 0 300 400] /Resources << /Font << /F1 6 0 R >> >> >>",
             "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
             rawStream("", "0 0 1 rg 10 10 40 40 re f BT /F1 12 Tf 20 200 Td (One) Tj ET"),
             "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>",
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
             rawStream("", "0 1 0 rg 10 10 80 80 re f BT /F1 12 Tf 20 200 Td (Two) Tj ET")});

        // Shared by the certified and PDF/A fixtures: one 300 x 300 page dictionary serves both
        // kids, so both pages draw the same blue square from object 4.
        const QByteArray tree = "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>";
        const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] "
                                "/Contents 4 0 R >>";
        const QByteArray content = rawStream("", "0 0 1 rg 10 10 40 40 re f");
        certified = path("certified.pdf");
        writeRawPdf(certified,
                    {"<< /Type /Catalog /Pages 2 0 R /Perms << /DocMDP << /Type /Sig /Reference "
                     "[<< /TransformMethod /DocMDP /TransformParams << /P 1 >> >>] >> >> >>",
                     tree, page, content, page});
        // The catalog's /Metadata points at object 6, the XMP packet that claims PDF/A part 2.
        pdfa = path("pdfa.pdf");
        writeRawPdf(pdfa,
                    {"<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>", tree, page, content, page,
                     rawStream("/Type /Metadata /Subtype /XML",
                               "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                               "<rdf:Description rdf:about=\"\" "
                               "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">"
                               "<pdfaid:part>2</pdfaid:part><pdfaid:conformance>B</"
                               "pdfaid:conformance></rdf:Description></rdf:RDF></x:xmpmeta>\n"
                               "<?xpacket end=\"w\"?>")});
    }

    // The one page is the page the whole run makes, pixel for pixel, with the codes of that
    // page in the whole document.
    void onlyPageIsTheRunsPage_data() {
        QTest::addColumn<QString>("input"); // a fixture: "five", "inherited", "certified", "pdfa"
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("more");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("expected"); // in the page's text
        // %EndPage still counts the whole document: page 2 of the five gives "2 of 5", though the
        // output has one page.
        QTest::newRow("page of pages") << "five"
                                       << "%Page of %EndPage" << QStringList{} << 2 << "2 of 5";
        // Page 3, with its own 400 x 300 media box, gives iii and III.
        QTest::newRow("roman numerals, another page size")
            << "five"
            << "%roman-%Roman" << QStringList{} << 3 << "iii-III";
        QTest::newRow("rotated page with a save left open")
            << "five"
            << "p%Page" << QStringList{"-opacity", "0.5"} << 4 << "p4";
        // -pages odd chooses pages 1, 3 and 5, which are numbered 7, 8 and 9 from a start of 7.
        // Page 5 therefore shows 9, padded to four digits: B0009.
        QTest::newRow("Bates counts the chosen pages before")
            << "five"
            << "B%Bates" << QStringList{"-pages", "odd", "-bates", "7", "-bates-digits", "4"} << 5
            << "B0009";
        // Page 4 gets 101 from a start of 100, so page 2 is counted first: Bates numbers follow
        // page order, not the order of the list.
        QTest::newRow("Bates of a list of pages")
            << "five"
            << "B%Bates" << QStringList{"-pages", "4,2", "-bates", "100"} << 4 << "B101";
        // The second stamp's -pages 2- chooses pages 2 to 5, numbered from 50, so page 5 is its
        // fourth page and shows C53. The first stamp's count from 7 plays no part in it.
        QTest::newRow("stamp list: each stamp's Bates counts its own pages")
            << "five"
            << "A%Bates"
            << QStringList{"-pages", "odd", "-bates",  "7",  "-add-text", "C%Bates", "-pages", "2-",
                           "-bates", "50",  "-bottom", "20", "-font",     "Courier"}
            << 5 << "C53";
        // Page 4 is chosen by the second stamp alone. It is that stamp's second even page, counted
        // from 3, so it shows C4.
        QTest::newRow("stamp list: a page only the second stamp chooses")
            << "five"
            << "A%Page" << QStringList{"-pages",  "1",    "-add-text", "C%Bates of %EndPage",
                                       "-pages",  "even", "-bates",    "3",
                                       "-bottom", "20",   "-opacity",  "0.4"}
            << 4 << "C4 of 5";
        QTest::newRow("last page")
            << "five"
            << "%Page" << QStringList{"-pages", "last", "-underneath"} << 5 << "5";
        QTest::newRow("inherited boxes, rotation and resources")
            << "inherited"
            << "%Page/%EndPage" << QStringList{"-rotate", "30"} << 2 << "2/2";
        // Both runs must print the same warning; stderr is compared below.
        QTest::newRow("certified document: the same warning")
            << "certified"
            << "%Page" << QStringList{} << 2 << "2";
        QTest::newRow("PDF/A document: the same embedded font")
            << "pdfa"
            << "PDF/A %Page" << QStringList{} << 2 << "PDF/A 2";
    }
    void onlyPageIsTheRunsPage() {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QStringList, more);
        QFETCH(int, page);
        QFETCH(QString, expected);
        // Any key other than the first three selects the PDF/A fixture.
        const QString in = input == "five"        ? fivePages
                           : input == "inherited" ? inheritedTree
                           : input == "certified" ? certified
                                                  : pdfa;
        // Every row writes the same two names, so each run overwrites the previous row's outputs.
        const QString whole = path("whole.pdf"), one = path("one.pdf");
        Result run = runCpdf(stampArgs(text, more, in, whole));
        QVERIFY2(run.exitCode == 0, run.err.constData());
        Result only = runCpdf(
            stampArgs(text, more + QStringList{"-only-page", QString::number(page)}, in, one));
        QVERIFY2(only.exitCode == 0, only.err.constData());
        // Warnings, such as the certified document's, must be the same in both runs, byte for
        // byte.
        QCOMPARE(only.err, run.err);

        QCOMPARE(pageCount(one), 1);
        const QString shown = pageTexts(one).value(0);
        QVERIFY2(shown.contains(expected), qPrintable(shown));
        // Nothing of the other pages comes along.
        for (int other = 1; other <= 5; ++other) {
            if (other != page)
                QVERIFY2(!shown.contains(QString("Body %1").arg(other)), qPrintable(shown));
        }
        // The reference is the chosen page of the whole output, rendered at its own number; the
        // one-page output must match it pixel for pixel as page 1.
        const QImage expectedImage = renderPage(whole, page, dir.path());
        QVERIFY(!expectedImage.isNull());
        QCOMPARE(renderPage(one, 1, dir.path()), expectedImage);
        // The stamp's font is embedded in both or in neither.
        QCOMPARE(fileBytes(one).contains("/FontFile"), fileBytes(whole).contains("/FontFile"));
    }

    // Calls in one process on the same file make what separate processes make, also when the
    // file changes between calls.
    void laterCallsInOneProcessFollowTheFile() {
        // changing.pdf is replaced between calls, so an earlier reading reused by the library
        // would show the wrong page count or text.
        const QString in = path("changing.pdf");
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(in);
        QVERIFY(QFile::copy(fivePages, in));
        const QStringList text{"%Page of %EndPage"};
        const QStringList calls[] = {{"-only-page", "2"}, {"-only-page", "4"}};
        for (const QStringList& call : calls) {
            const QString here = path("here.pdf"), apart = path("apart.pdf");
            QCOMPARE(stampHere(stampArgs(text.first(), call, in, here)), QString());
            Result r = runCpdf(stampArgs(text.first(), call, in, apart));
            QVERIFY2(r.exitCode == 0, r.err.constData());
            // The in-process output and the separate process's output must have the same text and,
            // two lines on, the same pixels.
            QCOMPARE(pageTexts(here), pageTexts(apart));
            QVERIFY(pageTexts(here).value(0).contains(call.last() + " of 5"));
            QCOMPARE(renderPage(here, 1, dir.path()), renderPage(apart, 1, dir.path()));
        }
        // Another document under the same name: its own pages and count.
        QFile::remove(in);
        QVERIFY(QFile::copy(inheritedTree, in));
        const QString after = path("after.pdf");
        QCOMPARE(stampHere(stampArgs(text.first(), {"-only-page", "2"}, in, after)), QString());
        // "2 of 2" and "Two" show the second document's count and page, not those of five
        // pages.pdf.
        QVERIFY2(pageTexts(after).value(0).contains("2 of 2"),
                 qPrintable(pageTexts(after).value(0)));
        QVERIFY(pageTexts(after).value(0).contains("Two"));
        // The document now has 2 pages, so asking for page 4 fails. The Failure's text carries no
        // file name; the tool's own error line adds it, as refusedPages shows.
        QCOMPARE(stampHere(stampArgs(text.first(), {"-only-page", "4"}, in, after)),
                 QString("has no page 4: it has 2 pages"));
    }

    // A page the document lacks, or one -pages does not choose, fails the file and leaves no
    // output; a number that is not a page number is a bad command line.
    void refusedPages_data() {
        QTest::addColumn<QStringList>("more");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Exit code 3 marks a file that cannot be stamped as asked; 2 marks a bad command line.
        QTest::newRow("beyond the document") << QStringList{"-only-page", "6"} << 3
                                             << "five pages.pdf: has no page 6: it has 5 pages";
        QTest::newRow("not chosen by -pages")
            << QStringList{"-pages", "odd", "-only-page", "2"} << 3
            << "five pages.pdf: -pages odd does not choose page 2";
        // The first stamp chooses page 1 and the second, with text y, pages 3 onward; neither
        // chooses page 2.
        QTest::newRow("chosen by no stamp of a list")
            << QStringList{"-pages", "1", "-add-text", "y", "-pages", "3-", "-only-page", "2"} << 3
            << "five pages.pdf: the -pages of no stamp does not choose page 2";
        QTest::newRow("zero") << QStringList{"-only-page", "0"} << 2 << "-only-page: needs a page";
        QTest::newRow("not a number")
            << QStringList{"-only-page", "two"} << 2 << "-only-page: needs a page";
        // 99999999999 lies beyond the range of a 32-bit int.
        QTest::newRow("beyond any page number")
            << QStringList{"-only-page", "99999999999"} << 2 << "-only-page: needs a page";
        QTest::newRow("given twice") << QStringList{"-only-page", "1", "-only-page", "2"} << 2
                                     << "-only-page: is given more than once";
        // Every string contains the empty string, so this row checks only the exit code.
        QTest::newRow("without its number") << QStringList{"-only-page"} << 2 << "";
    }
    void refusedPages() {
        QFETCH(QStringList, more);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString out = path("refused.pdf");
        Result r = runCpdf(stampArgs("x", more, fivePages, out));
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
        // A refused run writes no output file.
        QVERIFY(!QFileInfo::exists(out));
        // No file matching *.cpdf-*, hidden ones included, may be left in the directory the output
        // would have gone to.
        QVERIFY(QDir(dir.path()).entryList({"*.cpdf-*"}, QDir::Files | QDir::Hidden).isEmpty());
    }
};

QTEST_MAIN(TestOnlyPage)
#include "tst_onlypage.moc"
