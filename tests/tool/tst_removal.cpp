// Stamps as marked artifacts, and taken off again: what a stamp draws is a pagination artifact
// by its position, in content and in annotations alike; -remove-stamps gives back the bytes
// from before a stamp that is the file's last update, and otherwise pages whose content is
// what it was before. A page's broken content never swallows the stamp drawn after it.

#include "CpdfHarness.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

using namespace harness;

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// Each page's content as viewers read it: its streams decoded and joined.
QList<QByteArray> pageContents(const QString& pdf) {
    QPDF document;
    document.processFile(QFile::encodeName(pdf).constData());
    QList<QByteArray> contents;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(document).getAllPages()) {
        Pl_Buffer buffer("content");
        page.pipeContents(&buffer);
        std::unique_ptr<Buffer> data(buffer.getBuffer());
        contents.append(QByteArray(reinterpret_cast<const char*>(data->getBuffer()),
                                   static_cast<qsizetype>(data->getSize()))
                            .trimmed());
    }
    return contents;
}

// Every page's content and annotations' appearances, uncompressed, as one text.
QByteArray uncompressed(const QString& pdf) {
    return runProgram("qpdf", {"--qdf", "--object-streams=disable", pdf, "-"}).out;
}

// An update another program appended: new document information and a trailer continuing the
// file's.
QByteArray withForeignUpdate(const QByteArray& pdf) {
    QPDF document;
    document.processMemoryFile("stamped", pdf.constData(), static_cast<size_t>(pdf.size()));
    const long long number = document.getTrailer().getKey("/Size").getIntValue() + 1;
    const qsizetype at = pdf.lastIndexOf("startxref") + 10;
    const QByteArray previous = pdf.mid(at, pdf.indexOf('\n', at) - at).trimmed();
    QByteArray bytes = pdf;
    const qsizetype offset = bytes.size();
    bytes += QByteArray::number(number) + " 0 obj\n<< /Producer (Another program) >>\nendobj\n";
    const qsizetype table = bytes.size();
    bytes += "xref\n" + QByteArray::number(number) + " 1\n" +
             QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \ntrailer\n<< /Size " +
             QByteArray::number(number + 1) + " /Root " +
             QByteArray::fromStdString(document.getTrailer().getKey("/Root").unparse()) +
             " /Info " + QByteArray::number(number) + " 0 R /Prev " + previous +
             " >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return bytes;
}

} // namespace

class TestRemoval : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString plain; // two pages with text of their own

    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        plain = path("plain.pdf");
        FixturePage page;
        page.content = "BT /F1 12 Tf 72 400 Td (Body text) Tj ET";
        writeFixture(plain, {page, page});
    }

    // Top positions are headers, bottom positions footers, the rest watermarks; the marked
    // content carries the program's key. So in content, underneath and in an annotation.
    void stampIsAPaginationArtifact_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("subtype");
        QTest::newRow("-top") << QStringList{"-top", "20"} << QByteArray("/Header");
        QTest::newRow("-topleft") << QStringList{"-topleft", "20"} << QByteArray("/Header");
        QTest::newRow("-topright") << QStringList{"-topright", "20"} << QByteArray("/Header");
        QTest::newRow("-bottom") << QStringList{"-bottom", "20"} << QByteArray("/Footer");
        QTest::newRow("-bottomleft") << QStringList{"-bottomleft", "20"} << QByteArray("/Footer");
        QTest::newRow("-bottomright") << QStringList{"-bottomright", "20"} << QByteArray("/Footer");
        QTest::newRow("-left") << QStringList{"-left", "20"} << QByteArray("/Watermark");
        QTest::newRow("-right") << QStringList{"-right", "20"} << QByteArray("/Watermark");
        QTest::newRow("-center") << QStringList{"-center"} << QByteArray("/Watermark");
        QTest::newRow("-diagonal") << QStringList{"-diagonal"} << QByteArray("/Watermark");
        QTest::newRow("-reverse-diagonal")
            << QStringList{"-reverse-diagonal"} << QByteArray("/Watermark");
        QTest::newRow("underneath, -bottom")
            << QStringList{"-bottom", "20", "-underneath"} << QByteArray("/Footer");
        QTest::newRow("annotation, -top")
            << QStringList{"-top", "20", "-as-annotation"} << QByteArray("/Header");
    }
    void stampIsAPaginationArtifact() {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, subtype);
        const QString out = path("artifact.pdf");
        Result r =
            runCpdf(QStringList{"-add-text", "Marked"} + options + QStringList{plain, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QByteArray marked =
            "/Artifact <</Type /Pagination /Subtype " + subtype + " /VxStamp true>> BDC\n";
        const QByteArray text = uncompressed(out);
        QVERIFY2(text.contains(marked), text.right(2000).constData());
        QCOMPARE(text.count("/Artifact "), text.count(marked)); // no other kind of mark
        const qsizetype at = text.indexOf(marked);
        QVERIFY(text.indexOf(" Tj", at) < text.indexOf("EMC", at)); // the text inside it
    }

    // In a stamp list each stamp is an artifact of its own, by its own position, the picture
    // drawn inside its artifact.
    void stampsOfAListAreArtifactsByTheirPositions() {
        const QString out = path("list artifacts.pdf");
        Result r = runCpdf({"-add-text", "Head", "-top", "20", "-add-image", plain, "-scale", "0.2",
                            "-bottomleft", "20", "-add-text", "Mark", "-diagonal", "-underneath",
                            plain, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QByteArray text = uncompressed(out);
        auto marked = [](const char* subtype) {
            return QByteArray("/Artifact <</Type /Pagination /Subtype ") + subtype +
                   " /VxStamp true>> BDC\n";
        };
        for (const char* subtype : {"/Header", "/Footer", "/Watermark"}) {
            QVERIFY2(text.contains(marked(subtype)), subtype);
        }
        const qsizetype footer = text.indexOf(marked("/Footer"));
        QVERIFY(text.indexOf(" Do\n", footer) < text.indexOf("EMC", footer));
        QVERIFY(text.indexOf(" Tj", text.indexOf(marked("/Header"))) <
                text.indexOf("EMC", text.indexOf(marked("/Header"))));
        QCOMPARE(text.count("/Artifact "), text.count("/VxStamp true>> BDC"));
    }

    // -remove-stamps takes off what this program stamped and nothing else: the bytes from
    // before where the stamps are the file's last updates, else pages with their own content.
    void removeStamps_data() {
        // Each page's own content; empty for the plain one, or "object streams" for the plain
        // one in object streams.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<QStringList>>("stamps"); // one run each, in order
        QTest::addColumn<bool>("foreignUpdate");        // another program's update after them
        QTest::addColumn<bool>("bytesBack");
        const QStringList top{"-top", "20"};
        QTest::newRow("an appended update")
            << QByteArray() << QList<QStringList>{top} << false << true;
        QTest::newRow("two appended updates")
            << QByteArray() << QList<QStringList>{top, {"-diagonal", "-opacity", "0.5"}} << false
            << true;
        QTest::newRow("an annotation")
            << QByteArray() << QList<QStringList>{{"-as-annotation"}} << false << true;
        QTest::newRow("a full copy")
            << QByteArray() << QList<QStringList>{{"-rewrite"}} << false << false;
        // A list: a text over, a picture (a page of a PDF file) and a text underneath.
        const QStringList list{"-top", "20",        "-add-image", plain,       "-scale",
                               "0.2",  "-add-text", "StampUnder", "-diagonal", "-underneath"};
        QTest::newRow("a stamp list") << QByteArray() << QList<QStringList>{list} << false << true;
        QTest::newRow("a stamp list, in a full copy")
            << QByteArray() << QList<QStringList>{list + QStringList{"-rewrite"}} << false << false;
        QTest::newRow("underneath, in a full copy")
            << QByteArray() << QList<QStringList>{{"-underneath", "-rewrite"}} << false << false;
        QTest::newRow("an update after a full copy")
            << QByteArray() << QList<QStringList>{{"-rewrite"}, top} << false << false;
        QTest::newRow("another program's update after the stamp")
            << QByteArray() << QList<QStringList>{top} << true << false;
        QTest::newRow("an annotation, another program's update after it")
            << QByteArray() << QList<QStringList>{{"-as-annotation"}} << true << false;
        // Content ending inside an array is drawn apart, as a form, in a full copy.
        QTest::newRow("content drawn apart, then an update")
            << QByteArray("BT /F1 12 Tf 72 400 Td (Body text) Tj ET [1 2")
            << QList<QStringList>{{}, top} << false << false;
        // The update's section is a cross-reference stream, as the source's is.
        QTest::newRow("an update after object streams")
            << QByteArray("object streams") << QList<QStringList>{top} << false << true;
    }
    void removeStamps() {
        QFETCH(QByteArray, content);
        QFETCH(QList<QStringList>, stamps);
        QFETCH(bool, foreignUpdate);
        QFETCH(bool, bytesBack);
        QString source = plain;
        if (content == "object streams") {
            source = path("object streams.pdf");
            Result made = runProgram(
                "qpdf", {"--object-streams=generate", "--min-version=1.5", plain, source});
            QVERIFY2(made.exitCode == 0, made.err.constData());
            QVERIFY(readFile(source).contains("/Type /XRef"));
        } else if (!content.isEmpty()) {
            source = path("own content.pdf");
            FixturePage page;
            page.content = content;
            writeFixture(source, {page, page});
        }
        QString current = source;
        for (int i = 0; i < stamps.size(); ++i) {
            const QString out = path(QString("stamped %1.pdf").arg(i));
            Result r = runCpdf(QStringList{"-add-text", QString("Stamp%1").arg(i)} + stamps[i] +
                               QStringList{current, "-o", out});
            QVERIFY2(r.exitCode == 0, r.err.constData());
            current = out;
        }
        if (foreignUpdate) {
            const QString out = path("stamped, then changed.pdf");
            writeFile(out, withForeignUpdate(readFile(current)));
            current = out;
            QVERIFY(pageTexts(current).value(0).contains("Stamp0"));
        }
        const QString removed = path("unstamped.pdf");
        QFile::remove(removed);
        Result r = runCpdf({"-remove-stamps", current, "-o", removed});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(readFile(removed) == readFile(source), bytesBack);
        QCOMPARE(pageContents(removed), pageContents(source));
        const QStringList texts = pageTexts(removed);
        QCOMPARE(texts.size(), 2);
        for (const QString& text : texts) {
            QVERIFY2(!text.contains("Stamp") && text.contains("Body text"), qPrintable(text));
        }
        QVERIFY(!uncompressed(removed).contains("/VxStamp /"));
        if (foreignUpdate) {
            QVERIFY(uncompressed(removed).contains("(Another program)"));
        }
        // As sound as the source: broken content stays as broken as it was.
        Result check = runProgram("qpdf", {"--check", removed});
        QVERIFY2(check.exitCode == runProgram("qpdf", {"--check", source}).exitCode,
                 (check.out + check.err).constData());
    }

    // Nothing this program stamped: nothing to do, and nothing written. Another program's
    // artifacts and annotations are not taken for stamps.
    void removeStampsLeavesOthersAlone_data() {
        QTest::addColumn<QByteArray>("pageExtra");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("plain") << QByteArray() << QByteArray("BT /F1 12 Tf 72 400 Td (Own) Tj ET");
        QTest::newRow("another program's artifact")
            << QByteArray()
            << QByteArray("/Artifact <</Type /Pagination /Subtype /Header>> BDC BT /F1 12 Tf "
                          "72 700 Td (Own header) Tj ET EMC");
        QTest::newRow("another program's stamp annotation")
            << QByteArray("/Annots [<< /Type /Annot /Subtype /Stamp /Rect [0 0 50 50] /F 4 >>]")
            << QByteArray("BT /F1 12 Tf 72 400 Td (Own) Tj ET");
    }
    void removeStampsLeavesOthersAlone() {
        QFETCH(QByteArray, pageExtra);
        QFETCH(QByteArray, content);
        const QString in = path("not stamped.pdf"), out = path("not stamped out.pdf");
        QFile::remove(out);
        writeRawPdf(in, {"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R " +
                             pageExtra + " >>",
                         rawStream("", content)});
        Result r = runCpdf({"-remove-stamps", in, "-o", out});
        QCOMPARE(r.exitCode, 6);
        QVERIFY2(r.err.contains("has no stamp made by this program to remove"), r.err.constData());
        QVERIFY(!QFile::exists(out));
    }

    void removeStampsTakesNoStampOptions_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("-add-text") << QStringList{"-add-text", "x"};
        QTest::newRow("a position") << QStringList{"-top", "20"};
        QTest::newRow("-pages") << QStringList{"-pages", "1"};
        QTest::newRow("-as-annotation") << QStringList{"-as-annotation"};
        QTest::newRow("-add-image") << QStringList{"-add-image", plain};
    }
    void removeStampsTakesNoStampOptions() {
        QFETCH(QStringList, options);
        Result r = runCpdf(QStringList{"-remove-stamps"} + options +
                           QStringList{plain, "-o", path("bad.pdf")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith("cpdf: -remove-stamps: takes no stamp options"),
                 r.err.constData());
    }

    // Content that ends inside an unfinished token would take the stamp after it with it in
    // viewers: the stamp still shows where it belongs, in an appended update and in a full
    // copy alike, and a warning names the page.
    void brokenContentKeepsTheStampVisible_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("options");
        const QByteArray body = "0 0 1 rg 100 100 50 50 re f ";
        QTest::newRow("inside an array") << body + "[1 2" << QStringList{};
        QTest::newRow("inside a string") << body + "(abc" << QStringList{};
        QTest::newRow("inside a dictionary") << body + "<</A" << QStringList{};
        QTest::newRow("inside a hex string") << body + "<4142" << QStringList{};
        QTest::newRow("inside an array, -rewrite") << body + "[1 2" << QStringList{"-rewrite"};
        QTest::newRow("inside a dictionary, -opacity")
            << body + "<</A" << QStringList{"-opacity", "0.9"};
    }
    void brokenContentKeepsTheStampVisible() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, options);
        const QString in = path("broken content.pdf"), out = path("broken content out.pdf");
        writeRawPdf(in, {"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
                         rawStream("", content)});
        Result r = runCpdf(QStringList{"-add-text", "VISIBLE", "-font-size", "60", "-color",
                                       "1 0 0", "-top", "60"} +
                           options + QStringList{in, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY2(r.err.contains("warning: content-isolated: the content of page 1"),
                 r.err.constData());
        const QImage image = renderPage(out, 1, dir.path());
        const std::optional<QRectF> stamp = inkBox(image, isStampRed);
        QVERIFY2(stamp && stamp->width() > 150 && stamp->bottom() > 792 - 140,
                 "the stamp shows at the top of the page");
        const std::optional<QRectF> square = inkBox(
            image, [](QRgb p) { return qBlue(p) > 160 && qRed(p) < 110 && qGreen(p) < 110; });
        QVERIFY2(square && std::abs(square->left() - 100) < 2, "the page's own drawing shows");
    }
};

QTEST_GUILESS_MAIN(TestRemoval)
#include "tst_removal.moc"
