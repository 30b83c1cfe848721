// Every real-world PDF of the corpus either comes out stamped on every page, with its pages,
// forms, annotations, outlines and attachments intact, or fails cleanly with its reason.

#include "CpdfHarness.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

using namespace harness;

namespace {

// The stamp text; it is looked for twice, as the hex string operand of Tj in each page's last
// content stream and as text a reader extracts from the page.
const QString kStamp = QStringLiteral("Velatrixstamp");

// What qpdf reports about the parts of a document that stamping must not touch.
struct Inventory {
    int fields = 0;
    int annotations = 0;
    // Counts outline items at every depth, not just the top level.
    int outlines = 0;
    // Counted as keys of qpdf's attachments object.
    int attachments = 0;
};

// Each item counts one plus all its descendants: one item whose two kids have no kids gives 1 + (1
// + 0) + (1 + 0) = 3.
int countOutlines(const QJsonArray& items) {
    int n = 0;
    for (const QJsonValue& item : items) {
        n += 1 + countOutlines(item.toObject().value("kids").toArray());
    }
    return n;
}

// qpdf's JSON is asked for only the four keys counted here; if its output does not parse, the
// object is empty and every count is zero.
Inventory inventory(const QString& pdf) {
    Result r = runProgram("qpdf", {"--json=2", "--json-key=acroform", "--json-key=pages",
                                   "--json-key=outlines", "--json-key=attachments", pdf});
    QJsonObject json = QJsonDocument::fromJson(r.out).object();
    Inventory inv;
    inv.fields = json.value("acroform").toObject().value("fields").toArray().size();
    for (const QJsonValue& page : json.value("pages").toArray()) {
        inv.annotations += page.toObject().value("annotations").toArray().size();
    }
    inv.outlines = countOutlines(json.value("outlines").toArray());
    inv.attachments = json.value("attachments").toObject().size();
    return inv;
}

// Upper-case hex in angle brackets: "Ab" becomes "<4162>", the form the Tj operand is expected to
// take without an embedded font.
QByteArray hexOf(const QByteArray& text) {
    return "<" + text.toHex().toUpper() + ">";
}

} // namespace

class TestCorpus : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void everyFileStampsOrFailsCleanly_data() {
        QTest::addColumn<QString>("input");
        // Without a corpus folder the whole test is skipped, but a folder with no PDF in it is a
        // failure.
        if (corpusDir().isEmpty()) {
            QSKIP("the run over a folder of real-world PDFs did not run: set VELATRIX_CORPUS "
                  "to such a folder to run it");
        }
        const QDir corpus(corpusDir());
        const QStringList files = corpus.entryList({"*.pdf"}, QDir::Files, QDir::Name);
        QVERIFY2(!files.isEmpty(),
                 qPrintable("VELATRIX_CORPUS holds no PDF files: " + corpus.absolutePath()));
        for (const QString& name : files) {
            QTest::newRow(qPrintable(name)) << corpus.filePath(name);
        }
    }
    void everyFileStampsOrFailsCleanly() {
        QFETCH(QString, input);
        const QString output = dir.filePath("stamped.pdf");
        // A stale output from the previous row would otherwise pass the existence check below or
        // be inspected as this file's result.
        QFile::remove(output);
        // The input's hash before and after the run proves the tool never writes to its input.
        const QByteArray before = fileSha256(input);
        Result r = runCpdf({"-add-text", kStamp, "-center", "-font", "Helvetica", "-font-size",
                            "12", "-color", "1 0 0", input, "-o", output});
        QCOMPARE(fileSha256(input), before);

        // qpdf exits with 0 here when the file does need a password; such a file must fail with
        // code 7, name itself in the message and leave no output.
        if (runProgram("qpdf", {"--requires-password", input}).exitCode == 0) {
            QCOMPARE(r.exitCode, 7);
            QVERIFY2(r.err.contains(QFileInfo(input).filePath().toUtf8() + ": needs a password"),
                     r.err.constData());
            QVERIFY(!QFile::exists(output));
            return;
        }

        QVERIFY2(r.exitCode == 0, r.err.constData());
        Result check = runProgram("qpdf", {"--check", output});
        QVERIFY2(check.exitCode == 0, (check.out + check.err).constData());

        // Damage that needs recovery, as opposed to harmless warnings such as stale
        // linearization hints.
        const bool damaged = runProgram("qpdf", {"--check", input}).err.contains("file is damaged");
        // A file in which qpdf finds no pages must be one qpdf calls damaged, and the tool must
        // report a rebuilt page tree that yields at least one page.
        const int originalPages = pageCount(input);
        const int pages = pageCount(output);
        if (originalPages > 0) {
            QCOMPARE(pages, originalPages);
        } else {
            QVERIFY2(damaged, "a sound file without pages");
            QVERIFY2(r.err.contains("rebuilt"), r.err.constData());
            QVERIFY(pages > 0);
        }
        // Any input qpdf needs to recover must also produce the tool's recovery warnings on
        // stderr.
        if (damaged) {
            QVERIFY2(r.err.contains(": warning: damaged: "), "recovery warnings are not shown");
        }

        const Inventory in = inventory(input), out = inventory(output);
        QCOMPARE(out.fields, in.fields);
        QCOMPARE(out.outlines, in.outlines);
        QCOMPARE(out.attachments, in.attachments);
        // Annotations are compared only when the original page tree could be read, since a rebuilt
        // one may not reach the same pages.
        if (originalPages > 0) {
            QCOMPARE(out.annotations, in.annotations);
        }

        // Every page draws the stamp last, after its own content wrapped in q ... Q.
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(output).constData());
        const QStringList texts = pageTexts(output);
        // A document declaring PDF/A conformance gets the stamp in an embedded font (glyph
        // codes in TJ arrays) instead of the plain standard font.
        QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
        // The document counts as PDF/A when its XMP metadata stream contains a pdfaid:part entry.
        bool pdfa = false;
        if (metadata.isStream()) {
            auto xmp = metadata.getStreamData(qpdf_dl_generalized);
            pdfa = QByteArray(reinterpret_cast<const char*>(xmp->getBuffer()), int(xmp->getSize()))
                       .contains("pdfaid:part");
        }
        int pageNumber = 0;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            ++pageNumber;
            std::vector<QPDFObjectHandle> contents = page.getPageContents();
            // The stamp needs at least two streams: the first opens the page's own content with q,
            // the last closes it with Q before drawing the stamp.
            QVERIFY(contents.size() >= 2);
            auto first = contents.front().getStreamData(qpdf_dl_generalized);
            auto last = contents.back().getStreamData(qpdf_dl_generalized);
            QByteArray firstData(reinterpret_cast<const char*>(first->getBuffer()),
                                 int(first->getSize()));
            QByteArray lastData(reinterpret_cast<const char*>(last->getBuffer()),
                                int(last->getSize()));
            QCOMPARE(firstData, QByteArray("q\n"));
            QVERIFY2(lastData.startsWith("\nQ\n") &&
                         (pdfa ? lastData.contains("] TJ")
                               : lastData.contains(hexOf(kStamp.toUtf8()) + " Tj")),
                     qPrintable(QString("page %1 carries no stamp").arg(pageNumber)));

            // Where the page is large enough to hold the text, a reader sees it.
            QPDFObjectHandle::Rectangle box = page.getCropBox(false, false).getArrayAsRectangle();
            // Only crop boxes whose shorter side is at least 200 units are checked for visible
            // text; texts.value gives an empty string when extraction returned fewer pages.
            if (std::min(box.urx - box.llx, box.ury - box.lly) >= 200) {
                QVERIFY2(texts.value(pageNumber - 1).contains(kStamp),
                         qPrintable(QString("page %1 shows no stamp").arg(pageNumber)));
            }
        }
        // The pages walked here must match the count taken from the output file.
        QCOMPARE(pageNumber, pages);
    }
};

QTEST_GUILESS_MAIN(TestCorpus)
#include "tst_corpus.moc"
