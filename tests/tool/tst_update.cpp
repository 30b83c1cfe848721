// Output as an appended update: the input's bytes stay a prefix of the output, the new section
// matches the input's kind, signatures stay valid, and inputs an update cannot follow get a full
// copy. Every fixture is made here: with qpdf's command line for the cross-reference kinds,
// encryption and linearization, by hand for the hybrid file, and with openssl for the
// signature.

#include "CpdfHarness.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <qpdf/QPDF.hh>

#include <algorithm>
#include <set>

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

Result stamp(const QString& text, const QString& in, const QString& out,
             const QStringList& more = {}) {
    return runCpdf(QStringList{"-add-text", text, "-top", "40"} + more +
                   QStringList{in, "-o", out});
}

bool qpdfCheckPasses(const QString& pdf, QByteArray* report = nullptr) {
    Result r = runProgram("qpdf", {"--check", pdf});
    if (report) {
        *report = r.out + r.err;
    }
    return r.exitCode == 0;
}

bool isEncrypted(const QString& pdf) {
    QPDF doc;
    doc.processFile(QFile::encodeName(pdf).constData());
    return doc.isEncrypted();
}

// A PDF file of these object bodies, numbered from 1 (object 1 the catalog), whose
// cross-reference section is a stream, as in files written since PDF 1.5; its rows are not
// compressed.
QByteArray rawPdfWithXrefStream(const QList<QByteArray>& objects) {
    QByteArray pdf = "%PDF-1.7\n", rows;
    auto row = [&rows](char type, qsizetype offset, int generation) {
        rows += type;
        for (int i = 3; i >= 0; --i) {
            rows += static_cast<char>((offset >> (8 * i)) & 0xFF);
        }
        rows += static_cast<char>(generation >> 8);
        rows += static_cast<char>(generation & 0xFF);
    };
    row(0, 0, 65535);
    for (int i = 0; i < objects.size(); ++i) {
        row(objects[i].isEmpty() ? 0 : 1, objects[i].isEmpty() ? 0 : pdf.size(), 0);
        if (!objects[i].isEmpty()) {
            pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
    }
    const qsizetype xref = pdf.size();
    row(1, xref, 0);
    const QByteArray size = QByteArray::number(objects.size() + 2);
    pdf += QByteArray::number(objects.size() + 1) + " 0 obj\n" +
           rawStream("/Type /XRef /Size " + size + " /W [1 4 2] /Root 1 0 R", rows) +
           "\nendobj\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Where the output's cross-reference sections put each page object: in an object stream or at
// an offset of its own, and whether that place lies after the input's bytes (in the update).
struct PagePlace {
    bool inObjectStream = false;
    bool inUpdate = false;
};
QList<PagePlace> pagePlaces(const QString& pdf, qsizetype inputSize) {
    QPDF doc;
    doc.processFile(QFile::encodeName(pdf).constData());
    const std::map<QPDFObjGen, QPDFXRefEntry> table = doc.getXRefTable();
    QList<PagePlace> places;
    for (QPDFObjectHandle page : doc.getAllPages()) {
        const QPDFXRefEntry& entry = table.at(page.getObjGen());
        PagePlace place;
        place.inObjectStream = entry.getType() == 2;
        const qlonglong offset =
            place.inObjectStream ? table.at(QPDFObjGen(entry.getObjStreamNumber(), 0)).getOffset()
                                 : entry.getOffset();
        place.inUpdate = offset >= inputSize;
        places.append(place);
    }
    return places;
}

// A hybrid file: a cross-reference table whose trailer names, with /XRefStm, a cross-reference
// stream for the one object (the font) that lives in an object stream.
void writeHybrid(const QString& path) {
    const QByteArray objectStreamData =
        "5 0 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R "
        ">> >> /Contents 4 0 R >>",
        rawStream("", "BT /F1 24 Tf 72 600 Td (Hybrid body) Tj ET"),
        "",
        rawStream("/Type /ObjStm /N 1 /First 4", objectStreamData),
        rawStream("/Type /XRef /Size 8 /W [1 1 1] /Index [5 1]", QByteArray("\x02\x06\x00", 3)),
    };
    // The offset writeRawPdf gives object 7.
    qsizetype offset = QByteArray("%PDF-1.7\n").size();
    for (int i = 0; i < 6; ++i) {
        if (!objects[i].isEmpty()) {
            offset += (QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n").size();
        }
    }
    writeRawPdf(path, objects, "/XRefStm " + QByteArray::number(offset));
}

} // namespace

class TestUpdate : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString plain; // three pages, a cross-reference table

    QString path(const QString& name) const { return dir.filePath(name); }

    // Makes a variant of the plain fixture with qpdf's command line.
    QString qpdfVariant(const QString& name, const QStringList& options) {
        const QString out = path(name);
        Result r = runProgram("qpdf", options + QStringList{plain, out});
        if (r.exitCode != 0 && r.exitCode != 3) {
            qWarning("qpdf: %s", r.err.constData());
            return {};
        }
        return out;
    }

    // A self-signed certificate and its key, made once.
    bool makeSigningKey() {
        if (QFile::exists(path("cert.pem"))) {
            return true;
        }
        Result made = runProgram("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                             "-keyout", path("key.pem"), "-out", path("cert.pem"),
                                             "-subj", "/CN=Velatrix test", "-days", "2"});
        if (made.exitCode != 0) {
            qWarning("openssl: %s", made.err.constData());
        }
        return made.exitCode == 0;
    }

    // Writes a one-page document signed with a detached CMS signature over its byte range
    // and returns its bytes (empty on failure). `signatureExtra` goes into the signature
    // dictionary (a DocMDP reference, say), `catalogExtra` into the catalog; `beforeSigning`
    // may damage the bytes the signature then covers.
    QByteArray signedPdf(const QString& name, const QByteArray& catalogExtra = {},
                         const std::function<void(QByteArray&)>& beforeSigning = {},
                         const QByteArray& signatureExtra = {}, bool xrefStream = false) {
        if (!makeSigningKey()) {
            return {};
        }
        const QByteArray placeholderRange = "/ByteRange [0 0000000000 0000000000 0000000000]";
        const int signatureBytes = 8192;
        const QByteArray contents = "<" + QByteArray(2 * signatureBytes, '0') + ">";
        const QList<QByteArray> objects = {
            "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /SigFlags 3 >> " +
                catalogExtra + " >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R "
            "/Annots [4 0 R] /Resources << /Font << /F1 7 0 R >> >> >>",
            "<< /Type /Annot /Subtype /Widget /FT /Sig /Rect [0 0 0 0] /F 132 /T (Sig1) "
            "/V 5 0 R /P 3 0 R >>",
            "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached " +
                placeholderRange + " /Contents " + contents + " /M (D:20260101000000Z) " +
                signatureExtra + " >>",
            rawStream("", "BT /F1 24 Tf 72 600 Td (Signed body) Tj ET"),
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
        QByteArray pdf = xrefStream ? rawPdfWithXrefStream(objects) : rawPdf(objects);
        if (beforeSigning) {
            beforeSigning(pdf);
        }
        const qsizetype start = pdf.indexOf(contents), end = start + contents.size();
        QByteArray range = "/ByteRange [0 " + QByteArray::number(start).rightJustified(10, '0') +
                           " " + QByteArray::number(end).rightJustified(10, '0') + " " +
                           QByteArray::number(pdf.size() - end).rightJustified(10, '0') + "]";
        pdf.replace(pdf.indexOf(placeholderRange), range.size(), range);

        const QString signedBytes = path("signed bytes"), signature = path("signature.der");
        writeFile(signedBytes, pdf.left(start) + pdf.mid(end));
        Result signedResult =
            runProgram("openssl", {"cms", "-sign", "-binary", "-in", signedBytes, "-signer",
                                   path("cert.pem"), "-inkey", path("key.pem"), "-outform", "DER",
                                   "-out", signature, "-md", "sha256"});
        const QByteArray hex = readFile(signature).toHex();
        if (signedResult.exitCode != 0 || hex.isEmpty() || hex.size() > 2 * signatureBytes) {
            qWarning("openssl: %s", signedResult.err.constData());
            return {};
        }
        pdf.replace(start + 1, hex.size(), hex);
        writeFile(path(name), pdf);
        return pdf;
    }

    static bool signatureValid(const QString& pdf) {
        Result r = runProgram("pdfsig", {pdf});
        return r.out.contains("Signature is Valid.");
    }

    static constexpr int kManyPages = 300;

    // kManyPages pages that share one resource dictionary and one content stream, as files
    // joined from copies of one file do; pages alternate between portrait letter and landscape
    // A4 with twoSizes. With objectStreams, qpdf rewrites the file with object streams.
    QString manyPages(const QString& name, bool twoSizes, bool objectStreams) {
        QByteArray kids;
        QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                     "<< /Font << /F1 4 0 R >> /ProcSet [/PDF /Text] >>",
                                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                     rawStream("", "BT /F1 12 Tf 72 300 Td (Body text) Tj ET")};
        for (int i = 0; i < kManyPages; ++i) {
            const QByteArray box = twoSizes && i % 2 == 1 ? "0 0 842 595" : "0 0 612 792";
            kids += QByteArray::number(objects.size() + 1) + " 0 R ";
            objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [" + box +
                           "] /Resources 3 0 R /Contents 5 0 R >>");
        }
        objects[1] =
            "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(kManyPages) + " >>";
        const QString raw = path("raw " + name);
        writeRawPdf(raw, objects);
        if (!objectStreams) {
            return raw;
        }
        const QString out = path(name);
        Result r = runProgram("qpdf", {"--object-streams=generate", raw, out});
        return r.exitCode == 0 || r.exitCode == 3 ? out : QString();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        plain = path("plain.pdf");
        FixturePage page;
        page.content = "BT /F1 12 Tf 72 400 Td (Body text) Tj ET";
        writeFixture(plain, {page, page, page});
    }

    void eachInputKind_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("streamSection"); // the appended section is a stream
        QTest::newRow("cross-reference table") << plain << false;
        QTest::newRow("cross-reference stream, pages in object streams")
            << qpdfVariant("objstm.pdf", {"--object-streams=generate"}) << true;
        const QString hybrid = path("hybrid.pdf");
        writeHybrid(hybrid);
        QTest::newRow("hybrid") << hybrid << false;
        QTest::newRow("linearized") << qpdfVariant("linearized.pdf", {"--linearize"}) << false;
        QTest::newRow("linearized with object streams")
            << qpdfVariant("linearized-objstm.pdf", {"--linearize", "--object-streams=generate"})
            << true;
    }
    void eachInputKind() {
        QFETCH(QString, input);
        QFETCH(bool, streamSection);
        QVERIFY(!input.isEmpty());
        QVERIFY(qpdfCheckPasses(input));
        const QString out = path("out " + QString(QTest::currentDataTag()) + ".pdf");
        Result r = stamp("Stamped %Page", input, out);
        QVERIFY2(r.exitCode == 0, r.err.constData());

        const QByteArray before = readFile(input), after = readFile(out);
        QVERIFY(after.startsWith(before));
        const QByteArray update = after.mid(before.size());
        QCOMPARE(update.contains("/Type /XRef"), streamSection);
        QCOMPARE(update.contains("\nxref\n"), !streamSection);
        QVERIFY(update.contains("/Prev "));
        // After a cross-reference stream the changed pages go into the update's object
        // streams; after a table, each is an object of its own.
        QCOMPARE(update.contains("/Type /ObjStm"), streamSection);
        for (const PagePlace& place : pagePlaces(out, before.size())) {
            QVERIFY(place.inUpdate);
            QCOMPARE(place.inObjectStream, streamSection);
        }
        QByteArray report;
        QVERIFY2(qpdfCheckPasses(out, &report), report.constData());
        QVERIFY(!isEncrypted(out));
        const QStringList texts = pageTexts(out);
        QCOMPARE(texts.size(), pageCount(input));
        for (int i = 0; i < texts.size(); ++i) {
            QVERIFY2(texts[i].contains(QString("Stamped %1").arg(i + 1)), qPrintable(texts[i]));
        }
    }

    // Encrypted inputs that open without a password get the update too, encrypted with the
    // document's key and ciphers: the fixture's pages carry an annotation whose text lives in
    // the page dictionary the update rewrites, and the stamp's text in Cyrillic brings an
    // embedded font (strings in its dictionaries, a font file, a ToUnicode map). A full copy
    // keeps the cipher too, except for RC4 under crypt filters, which qpdf writes as AES.
    // With object streams in the input, the update packs its objects into object streams too:
    // each is encrypted as a whole, the strings in it are not encrypted again.
    void encryptedInputKeepsItsEncryption_data() {
        QTest::addColumn<QStringList>("encryption"); // qpdf --encrypt arguments after the passwords
        QTest::addColumn<bool>("fullCopyKeepsCipher");
        QTest::addColumn<bool>("objectStreams");
        for (bool objectStreams : {false, true}) {
            const QString kind = objectStreams ? ", object streams" : ", cross-reference table";
            QTest::newRow(qPrintable("RC4 40 bits" + kind))
                << QStringList{"40"} << true << objectStreams;
            QTest::newRow(qPrintable("RC4 128 bits, V2" + kind))
                << QStringList{"128", "--use-aes=n"} << true << objectStreams;
            QTest::newRow(qPrintable("RC4 128 bits, V4" + kind))
                << QStringList{"128", "--use-aes=n", "--force-V4"} << false << objectStreams;
            QTest::newRow(qPrintable("AES-128" + kind))
                << QStringList{"128", "--use-aes=y"} << true << objectStreams;
            QTest::newRow(qPrintable("AES-256" + kind))
                << QStringList{"256"} << true << objectStreams;
        }
    }
    void encryptedInputKeepsItsEncryption() {
        QFETCH(QStringList, encryption);
        QFETCH(bool, fullCopyKeepsCipher);
        QFETCH(bool, objectStreams);
        const QString annotated = path("annotated.pdf");
        const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 "
                                "0 R /Resources << /Font << /F1 6 0 R >> >> /Annots [<< /Type "
                                "/Annot /Subtype /Text /Rect [72 600 92 620] /Contents (Note on "
                                "the page) >>] >>";
        writeRawPdf(annotated, {"<< /Type /Catalog /Pages 2 0 R >>",
                                "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", page, page,
                                rawStream("", "BT /F1 12 Tf 72 400 Td (Body text) Tj ET"),
                                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
        const QString input = path("encrypted " + QString(QTest::currentDataTag()) + ".pdf");
        Result made = runProgram("qpdf", QStringList{"--allow-weak-crypto",
                                                     objectStreams ? "--object-streams=generate"
                                                                   : "--object-streams=disable",
                                                     "--encrypt", "", "owner secret"} +
                                             encryption + QStringList{"--", annotated, input});
        QVERIFY2(made.exitCode == 0, made.err.constData());
        const QByteArray inputEncryption = runProgram("qpdf", {"--show-encryption", input}).out;
        QVERIFY2(inputEncryption.contains("R = "), inputEncryption.constData());

        const QString text = QString::fromUtf8("Stamp Привет %Page");
        const QString out = path("encrypted out.pdf"), copy = path("encrypted copy.pdf");
        for (const QString& output : {out, copy}) {
            Result r = stamp(text, input, output,
                             output == copy ? QStringList{"-rewrite"} : QStringList{});
            QVERIFY2(r.exitCode == 0, r.err.constData());
            QByteArray report;
            QVERIFY2(qpdfCheckPasses(output, &report), report.constData());
            const QStringList texts = pageTexts(output);
            QCOMPARE(texts.size(), 2);
            for (int i = 0; i < texts.size(); ++i) {
                QVERIFY2(texts[i].contains(QString::fromUtf8("Stamp Привет %1").arg(i + 1)) &&
                             texts[i].contains("Body text"),
                         qPrintable(texts[i]));
            }
            QPDF doc;
            doc.processFile(QFile::encodeName(output).constData());
            std::vector<QPDFObjectHandle> pages = doc.getAllPages();
            for (QPDFObjectHandle& each : pages) {
                QCOMPARE(each.getKey("/Annots").getArrayItem(0).getKey("/Contents").getUTF8Value(),
                         std::string("Note on the page"));
            }
        }
        QVERIFY(readFile(out).startsWith(readFile(input)));
        const QByteArray update = readFile(out).mid(readFile(input).size());
        QCOMPARE(update.contains("/Type /ObjStm"), objectStreams);
        QCOMPARE(runProgram("qpdf", {"--show-encryption", out}).out, inputEncryption);
        const QByteArray copyEncryption = runProgram("qpdf", {"--show-encryption", copy}).out;
        QVERIFY(!readFile(copy).startsWith(readFile(input)));
        QCOMPARE(copyEncryption == inputEncryption, fullCopyKeepsCipher);
        QVERIFY2(copyEncryption.contains("R = "), copyEncryption.constData());
    }

    // Pages whose stamp is the same share one stamp stream, and pages that shared a resource
    // dictionary share one copy of it with the stamp's font: per page the update holds little
    // more than the page dictionary, compressed in an object stream where the input has them.
    // Stamps that differ (page numbers, another page size) are not shared.
    void stampSharedBetweenPages_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("position");
        QTest::addColumn<int>("stampStreams"); // distinct stamp streams over all pages
        QTest::addColumn<int>("rightInset");   // the stamp's right end from the page's; -1: any
        QTest::addColumn<int>("bytesPerPage"); // the output grows by at most this; 0: no bound
        const QString oneSize = manyPages("one size.pdf", false, true);
        const QString twoSizes = manyPages("two sizes.pdf", true, true);
        const QString table = manyPages("table.pdf", false, false);
        const QStringList top{"-top", "40"}, topRight{"-topright", "20"};
        QTest::newRow("one text, object streams")
            << oneSize << "Confidential" << top << 1 << -1 << 40;
        QTest::newRow("page numbers, object streams")
            << oneSize << "Page %Page" << top << kManyPages << -1 << 0;
        QTest::newRow("one text, two page sizes, object streams")
            << twoSizes << "Confidential" << topRight << 2 << 20 << 40;
        QTest::newRow("one text, cross-reference table")
            << table << "Confidential" << top << 1 << -1 << 0;
        // A list of a text and a picture (a page of a PDF file): one stream draws both.
        QTest::newRow("a text and a picture, object streams")
            << oneSize << "Confidential"
            << QStringList{"-top", "40", "-add-image", table, "-scale", "0.1", "-bottomleft", "20"}
            << 1 << -1 << 40;
    }
    void stampSharedBetweenPages() {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QStringList, position);
        QFETCH(int, stampStreams);
        QFETCH(int, rightInset);
        QFETCH(int, bytesPerPage);
        QVERIFY(!input.isEmpty());
        const QString out = path("shared " + QString(QTest::currentDataTag()) + ".pdf");
        Result r =
            runCpdf(QStringList{"-add-text", text} + position + QStringList{input, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QByteArray report;
        QVERIFY2(qpdfCheckPasses(out, &report), report.constData());

        QPDF doc;
        doc.processFile(QFile::encodeName(out).constData());
        std::set<QPDFObjGen> stamps, resources;
        QList<double> widths;
        for (QPDFObjectHandle page : doc.getAllPages()) {
            QPDFObjectHandle contents = page.getKey("/Contents");
            QVERIFY(contents.isArray());
            stamps.insert(contents.getArrayItem(contents.getArrayNItems() - 1).getObjGen());
            QVERIFY(page.getKey("/Resources").isIndirect());
            resources.insert(page.getKey("/Resources").getObjGen());
            widths.append(page.getKey("/MediaBox").getArrayItem(2).getNumericValue());
        }
        QCOMPARE(widths.size(), kManyPages);
        QCOMPARE(int(stamps.size()), stampStreams);
        QCOMPARE(int(resources.size()), 1);

        const qsizetype growth = readFile(out).size() - readFile(input).size();
        if (bytesPerPage > 0) {
            QVERIFY2(growth <= qsizetype(bytesPerPage) * kManyPages,
                     qPrintable(QString("grew by %1 bytes").arg(growth)));
        }
        const QList<QList<Word>> words = wordsByPage(out);
        QCOMPARE(words.size(), kManyPages);
        for (int i = 0; i < kManyPages; ++i) {
            QString expected = text;
            expected.replace("%Page", QString::number(i + 1));
            const QString last = expected.section(' ', -1);
            auto word = std::find_if(words[i].begin(), words[i].end(),
                                     [&](const Word& w) { return w.text == last; });
            QVERIFY2(word != words[i].end(), qPrintable(QString("page %1").arg(i + 1)));
            if (rightInset >= 0) {
                QVERIFY2(
                    qAbs(widths[i] - rightInset - word->box.right()) < 2,
                    qPrintable(
                        QString("page %1: right end at %2").arg(i + 1).arg(word->box.right())));
            }
        }
    }

    // Pages alike (one resource dictionary, one size, one text) are stamped once and the rest
    // take the result: a stamp too large for them is still reported for every one of them,
    // and pages of the other size are told apart.
    void pagesTooSmallAmongPagesAlike_data() {
        QTest::addColumn<QString>("fontSize");
        QTest::addColumn<QString>("warning"); // empty: none
        QTest::newRow("fits every page") << "60"
                                         << "";
        QTest::newRow("wider than the upright pages")
            << "130"
            << "the text is larger than pages 1, 3, 5, 7, 9, 11, 13, 15, 17, 19 and 140 more";
        QTest::newRow("wider than every page") << "200"
                                               << "the text is larger than every page";
    }
    void pagesTooSmallAmongPagesAlike() {
        QFETCH(QString, fontSize);
        QFETCH(QString, warning);
        const QString input = manyPages("alike.pdf", true, true);
        QVERIFY(!input.isEmpty());
        const QString out = path("alike " + QString(QTest::currentDataTag()) + ".pdf");
        Result r = runCpdf({"-add-text", "Confidential", "-font", "Helvetica", "-font-size",
                            fontSize, "-top", "40", input, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QString err = QString::fromUtf8(r.err);
        if (warning.isEmpty()) {
            QVERIFY2(err.isEmpty(), qPrintable(err));
        } else {
            QVERIFY2(err.contains(warning) && err.count('\n') == 1, qPrintable(err));
        }
        // Every page is stamped (its content wrapped: a save before, the stamp after), even
        // where the text lies partly outside it.
        QPDF doc;
        doc.processFile(QFile::encodeName(out).constData());
        std::set<QPDFObjGen> stamps;
        for (QPDFObjectHandle page : doc.getAllPages()) {
            QPDFObjectHandle contents = page.getKey("/Contents");
            QVERIFY(contents.isArray() && contents.getArrayNItems() == 3);
            stamps.insert(contents.getArrayItem(2).getObjGen());
        }
        QCOMPARE(int(stamps.size()), 2); // one a page size
    }

    // A stamped output stamped again keeps the first update and appends a second one.
    void secondStampAppendsASecondUpdate_data() {
        QTest::addColumn<QString>("input");
        QTest::newRow("table") << plain;
        QTest::newRow("stream") << qpdfVariant("objstm2.pdf", {"--object-streams=generate"});
    }
    void secondStampAppendsASecondUpdate() {
        QFETCH(QString, input);
        const QString once = path("once.pdf"), twice = path("twice.pdf");
        QCOMPARE(stamp("First", input, once).exitCode, 0);
        Result r = runCpdf({"-add-text", "Second", "-bottom", "40", once, "-o", twice});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QByteArray first = readFile(once), second = readFile(twice);
        QVERIFY(first.startsWith(readFile(input)));
        QVERIFY(second.startsWith(first));
        QCOMPARE(second.count("%%EOF"), first.count("%%EOF") + 1);
        QVERIFY(qpdfCheckPasses(twice));
        for (const QString& text : pageTexts(twice)) {
            QVERIFY(text.contains("First") && text.contains("Second"));
        }
    }

    // Pages not chosen are not part of the update at all.
    void pagesNotStampedStayOutOfTheUpdate() {
        const QString out = path("first only.pdf");
        Result r = stamp("Only", plain, out, {"-pages", "first"});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QByteArray update = readFile(out).mid(readFile(plain).size());
        QCOMPARE(update.count("/Type /Page\n") + update.count("/Type /Page "), 1);
    }

    void fullCopyWhereAnUpdateCannotFollow_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("warning");
        QTest::newRow("-rewrite") << plain << QStringList{"-rewrite"} << QByteArray();
        // The cross-reference table points beside the objects: the reader reconstructs it.
        const QString broken = path("broken xref.pdf");
        QByteArray bytes = readFile(plain);
        const qsizetype at = bytes.lastIndexOf("startxref\n") + 10;
        bytes.replace(at, bytes.indexOf('\n', at) - at, "12");
        writeFile(broken, bytes);
        QTest::newRow("damaged cross-references")
            << broken << QStringList{} << QByteArray("damaged");
        // A page tree with a loop is rebuilt.
        const QString loop = path("loop.pdf");
        writeRawPdf(loop, {"<< /Type /Catalog /Pages 2 0 R >>",
                           "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"});
        QTest::newRow("rebuilt page tree") << loop << QStringList{} << QByteArray("page tree");
    }
    void fullCopyWhereAnUpdateCannotFollow() {
        QFETCH(QString, input);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, warning);
        const QString out = path("full copy.pdf");
        Result r = stamp("Full", input, out, options);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(r.err.contains(warning));
        QVERIFY(!readFile(out).startsWith(readFile(input)));
        QVERIFY(qpdfCheckPasses(out));
        QVERIFY(pageTexts(out).value(0).contains("Full"));
    }

    // A signed document keeps a valid signature: the stamp is a change after signing, after a
    // cross-reference table or a cross-reference stream.
    void signatureStaysValid_data() {
        QTest::addColumn<bool>("xrefStream");
        QTest::newRow("cross-reference table") << false;
        QTest::newRow("cross-reference stream") << true;
    }
    void signatureStaysValid() {
        QFETCH(bool, xrefStream);
        const QByteArray pdf = signedPdf("signed.pdf", {}, {}, {}, xrefStream);
        QVERIFY(!pdf.isEmpty());
        const QString signedPath = path("signed.pdf");
        QVERIFY2(signatureValid(signedPath), "the fixture's signature");
        const QString out = path("signed stamped.pdf");
        Result r = stamp("After signing", signedPath, out);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(readFile(out).startsWith(pdf));
        QVERIFY2(signatureValid(out), out.toUtf8());
        QCOMPARE(readFile(out).mid(pdf.size()).contains("/Type /ObjStm"), xrefStream);
        QVERIFY(pageTexts(out).value(0).contains("After signing"));
        QVERIFY(qpdfCheckPasses(out));
    }

    // A signed file that needs repair keeps its signature wherever its signed revision reads
    // through its own cross-references: the update follows it and carries again the objects
    // they do not lead to. Where it cannot, the full copy says the signature is invalidated.
    void signedFileNeedingRepair_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("keepsSignature");
        QTest::newRow("trailing zero bytes") << "zeros" << QStringList{} << true;
        QTest::newRow("a page's entry points beside it") << "page entry" << QStringList{} << true;
        QTest::newRow("a content stream's entry points beside it")
            << "content entry" << QStringList{} << true;
        QTest::newRow("trailing zero bytes and -rewrite")
            << "zeros" << QStringList{"-rewrite"} << false;
        QTest::newRow("startxref points nowhere") << "startxref" << QStringList{} << false;
    }
    void signedFileNeedingRepair() {
        QFETCH(QString, damage);
        QFETCH(QStringList, options);
        QFETCH(bool, keepsSignature);
        // Entries are damaged before signing: the signature covers the damaged bytes.
        auto pointEntryBeside = [](QByteArray& bytes, int object) {
            const qsizetype table = bytes.lastIndexOf("\nxref\n") + 1;
            const qsizetype entry =
                bytes.indexOf("\n", bytes.indexOf("\n", table) + 1) + 1 + object * 20;
            bytes.replace(entry, 10, bytes.mid(entry - object * 20 + 20, 10)); // object 1's
        };
        std::function<void(QByteArray&)> beforeSigning;
        if (damage == "page entry") {
            beforeSigning = [&](QByteArray& bytes) { pointEntryBeside(bytes, 3); };
        } else if (damage == "content entry") {
            beforeSigning = [&](QByteArray& bytes) { pointEntryBeside(bytes, 6); };
        } else if (damage == "startxref") {
            beforeSigning = [](QByteArray& bytes) {
                const qsizetype at = bytes.lastIndexOf("startxref\n") + 10;
                bytes.replace(at, bytes.indexOf('\n', at) - at, "17");
            };
        }
        QByteArray pdf = signedPdf("damaged signed.pdf", {}, beforeSigning);
        QVERIFY(!pdf.isEmpty());
        const QString in = path("damaged signed.pdf");
        if (damage == "zeros") {
            pdf += QByteArray(5000, '\0');
            writeFile(in, pdf);
        }
        QVERIFY2(signatureValid(in), "the fixture's signature validates");

        const QString out = path("damaged signed stamped.pdf");
        Result r = stamp("After repair", in, out, options);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(pageTexts(out).value(0).contains("After repair"));
        QVERIFY(pageTexts(out).value(0).contains("Signed body"));
        QCOMPARE(r.err.contains("warning: signature-invalidated: "), !keepsSignature);
        QCOMPARE(readFile(out).startsWith(pdf), keepsSignature);
        QCOMPARE(signatureValid(out), keepsSignature);
        if (keepsSignature) {
            QByteArray report;
            QVERIFY2(qpdfCheckPasses(out, &report), report.constData());
        }
    }

    // Taking the stamp off a signed file gives back the signed bytes: the signature validates
    // as before, with no change after signing.
    void removingTheStampGivesBackTheSignedFile() {
        const QByteArray pdf = signedPdf("signed for removal.pdf");
        QVERIFY(!pdf.isEmpty());
        const QString stamped = path("signed, stamped for removal.pdf");
        Result r = stamp("Removable", path("signed for removal.pdf"), stamped);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QString out = path("signed, unstamped.pdf");
        Result removed = runCpdf({"-remove-stamps", stamped, "-o", out});
        QVERIFY2(removed.exitCode == 0, removed.err.constData());
        QCOMPARE(readFile(out), pdf);
        QVERIFY(signatureValid(out));
    }

    // A certification names the changes it allows: none (P=1), form filling and signing (P=2,
    // also where /P is missing), and annotations too (P=3). A stamp in the page content is
    // none of them; an annotation is allowed by P=3 alone. Each forbidden change warns.
    void certificationWarnsOfEveryForbiddenChange_data() {
        QTest::addColumn<QByteArray>("transformParams");
        QTest::addColumn<bool>("asAnnotation");
        QTest::addColumn<QByteArray>("code"); // empty: no warning about the certification
        const QByteArray none = "certified-no-changes", broken = "certification-broken";
        QTest::newRow("P=1") << QByteArray("/P 1") << false << none;
        QTest::newRow("P=2") << QByteArray("/P 2") << false << broken;
        QTest::newRow("P=3") << QByteArray("/P 3") << false << broken;
        QTest::newRow("no /P") << QByteArray("") << false << broken;
        QTest::newRow("P=1, annotation") << QByteArray("/P 1") << true << none;
        QTest::newRow("P=2, annotation") << QByteArray("/P 2") << true << broken;
        QTest::newRow("no /P, annotation") << QByteArray("") << true << broken;
        QTest::newRow("P=3, annotation") << QByteArray("/P 3") << true << QByteArray();
    }
    void certificationWarnsOfEveryForbiddenChange() {
        QFETCH(QByteArray, transformParams);
        QFETCH(bool, asAnnotation);
        QFETCH(QByteArray, code);
        const QString certified = path("certified by P.pdf");
        writeRawPdf(certified,
                    {"<< /Type /Catalog /Pages 2 0 R /Perms << /DocMDP 4 0 R >> >>",
                     "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
                     "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
                     "/Reference [<< /Type /SigRef /TransformMethod /DocMDP /TransformParams "
                     "<< /Type /TransformParams " +
                         transformParams + " /V /1.2 >> >>] >>"});
        const QString out = path("certified by P stamped.pdf");
        Result r = stamp("Certified", certified, out,
                         asAnnotation ? QStringList{"-as-annotation"} : QStringList{});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const bool warned = r.err.contains(": warning: certified-no-changes: ") ||
                            r.err.contains(": warning: certification-broken: ");
        if (code.isEmpty()) {
            QVERIFY2(!warned, r.err.constData());
        } else {
            QVERIFY2(r.err.contains(": warning: " + code + ": "), r.err.constData());
        }
        QVERIFY(pageTexts(out).value(0).contains("Certified"));
    }

    // On a document certified allowing annotations, -as-annotation adds a Stamp annotation
    // (printed, locked, not hidden, with its appearance) and leaves the page's content alone:
    // the certification signature stays valid, the stamp shows, and it can be taken off.
    void annotationOnACertifiedFile_data() {
        QTest::addColumn<QStringList>("stamp");
        QTest::newRow("text") << QStringList{"-add-text", "Approved", "-topright",  "30",
                                             "-color",    "1 0 0",    "-font-size", "30"};
        QTest::newRow("picture") << QStringList{"-add-image", "red.png", "-topright",
                                                "30",         "-width",  "80"};
    }
    void annotationOnACertifiedFile() {
        QFETCH(QStringList, stamp);
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        QVERIFY(red.save(path("red.png"), "PNG"));
        stamp.replaceInStrings(QRegularExpression("^red.png$"), path("red.png"));
        const QByteArray pdf = signedPdf(
            "certified P3.pdf", "/Perms << /DocMDP 5 0 R >>", {},
            "/Reference [<< /Type /SigRef /TransformMethod /DocMDP /TransformParams << /Type "
            "/TransformParams /P 3 /V /1.2 >> >>]");
        QVERIFY(!pdf.isEmpty());
        const QString in = path("certified P3.pdf"), out = path("certified P3 stamped.pdf");
        QVERIFY(signatureValid(in));
        Result r = runCpdf(stamp + QStringList{"-as-annotation", in, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY2(!r.err.contains("certif"), r.err.constData());
        QVERIFY(readFile(out).startsWith(pdf));
        QVERIFY2(signatureValid(out), out.toUtf8());
        QVERIFY(qpdfCheckPasses(out));

        QPDF before, after;
        before.processFile(QFile::encodeName(in).constData());
        after.processFile(QFile::encodeName(out).constData());
        QPDFObjectHandle page = after.getAllPages().at(0);
        QPDFObjectHandle pageBefore = before.getAllPages().at(0);
        QCOMPARE(page.getKey("/Contents").unparse(), pageBefore.getKey("/Contents").unparse());
        QPDFObjectHandle annotations = page.getKey("/Annots");
        QVERIFY(annotations.isArray());
        QCOMPARE(annotations.getArrayNItems(), 2); // the signature's widget and the stamp
        QPDFObjectHandle annotation = annotations.getArrayItem(1);
        QCOMPARE(annotation.getKey("/Subtype").getName(), std::string("/Stamp"));
        constexpr int kHidden = 2, kPrint = 4, kLocked = 128;
        const long long flags = annotation.getKey("/F").getIntValue();
        QVERIFY((flags & kPrint) && (flags & kLocked) && !(flags & kHidden));
        QVERIFY(annotation.getKey("/AP").getKey("/N").isStream());

        // Drawn where the content stamp would be: in the top right corner.
        const std::optional<QRectF> ink = inkBox(renderPage(out, 1, dir.path()), isStampRed);
        QVERIFY(ink);
        // QRectF's top is the lower edge here: y grows upwards from the page's bottom.
        QVERIFY2(ink->right() > 612 - 60 && ink->bottom() > 792 - 80,
                 qPrintable(QString("%1 %2").arg(ink->right()).arg(ink->bottom())));

        const QString removed = path("certified P3 unstamped.pdf");
        Result off = runCpdf({"-remove-stamps", out, "-o", removed});
        QVERIFY2(off.exitCode == 0, off.err.constData());
        QCOMPARE(readFile(removed), pdf);
    }

    // Certified with "no changes allowed": stamped, with a warning.
    void certificationWithoutChangesWarns() {
        const QString certified = path("certified.pdf");
        writeRawPdf(certified,
                    {"<< /Type /Catalog /Pages 2 0 R /Perms << /DocMDP 4 0 R >> >>",
                     "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
                     "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
                     "/Reference [<< /Type /SigRef /TransformMethod /DocMDP /TransformParams "
                     "<< /Type /TransformParams /P 1 /V /1.2 >> >>] >>"});
        const QString out = path("certified stamped.pdf");
        Result r = stamp("Certified", certified, out);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains("certified") && r.err.contains("certified.pdf"), r.err);
        QVERIFY(pageTexts(out).value(0).contains("Certified"));

        Result plainRun = stamp("Plain", plain, path("plain stamped.pdf"));
        QVERIFY(!plainRun.err.contains("certified"));
    }
};

QTEST_GUILESS_MAIN(TestUpdate)
#include "tst_update.moc"
