// The plain reading of object streams, called directly: every object of a document must be
// exactly what qpdf's own reading makes of it, whether the plain reader read its stream or left
// it to qpdf, and the plain reader must take the streams that are plain and leave the others.
// The documents are written here, an object stream with hand-made text in each, and made from
// the test PDFs by qpdf's writer; VELATRIX_CORPUS adds every PDF of that folder.

#include "ObjectStreamDocument.h"
#include "ObjectStreams.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

namespace {

// A one-page document whose catalog (1), page tree (2) and page (3) live in object stream 5,
// with the given texts: `page` is the page dictionary's text as written in the stream, `header`
// replaces the stream's header where not empty. Object 4 is the page's content; object 6 the
// cross-reference stream.
std::string documentWithObjectStream(const std::string& page, const std::string& header = {}) {
    const std::string content = "0 0 m 10 10 l S";
    return testpdf::documentWithObjectStream(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>", page},
        {"<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
         "\nendstream"},
        header);
}

// Every object of the document as text, in object order: the document read by qpdf alone, or
// with the plain reader first (`read` is then how many objects it read).
std::vector<std::string> objectsOf(const std::string& file, const char* password, bool plainFirst,
                                   std::size_t* read = nullptr) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(file.c_str(), password);
    if (plainFirst) {
        const std::size_t n = cpdf::readPlainObjectStreams(pdf);
        if (read) {
            *read = n;
        }
    }
    std::vector<std::string> texts;
    for (const auto& [id, entry] : pdf.getXRefTable()) {
        try {
            texts.push_back(std::to_string(id.getObj()) + ": " +
                            pdf.getObject(id).unparseResolved());
        } catch (const std::exception& e) {
            texts.push_back(std::to_string(id.getObj()) + ": error " + e.what());
        }
    }
    try {
        texts.push_back("trailer: " + pdf.getTrailer().unparseResolved());
    } catch (const std::exception& e) {
        texts.push_back(std::string("trailer: error ") + e.what());
    }
    return texts;
}

void compareWithQpdf(const std::string& file, std::size_t* read = nullptr,
                     const char* password = nullptr) {
    const std::vector<std::string> plain = objectsOf(file, password, true, read);
    const std::vector<std::string> qpdf = objectsOf(file, password, false);
    QCOMPARE(plain.size(), qpdf.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        QCOMPARE(QString::fromStdString(plain[i]), QString::fromStdString(qpdf[i]));
    }
}

} // namespace

class TestObjectStreams : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    std::string write(const QString& name, const std::string& bytes) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size())) {
            qFatal("cannot write %s", qPrintable(path));
        }
        return path.toStdString();
    }

private slots:
    // A page dictionary written in many ways: the objects equal qpdf's reading, and the plain
    // reader takes the stream (3 objects) or leaves it (0).
    void readsWhatQpdfReads_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("read");
        const QByteArray start = "<< /Type /Page /Parent 2 0 R /Contents 4 0 R ";
        auto page = [&](const char* rest) { return start + rest + " >>"; };
        QTest::newRow("plain") << page("/MediaBox [ 0 0 595.276 841.89 ] /Rotate 90")
                               << QByteArray() << 3;
        QTest::newRow("every plain kind")
            << page("/MediaBox [0 0 200 200] /A true /B false /C null /D +5 /E -.5 /F 5. /G -0 "
                    "/H [ ] /I << >> /J << /K [ 1 [ 2 [ /L ] ] ] >> /UserUnit 1.5")
            << QByteArray() << 3;
        QTest::newRow("references among integers")
            << page("/MediaBox [0 0 200 200] /R [ 1 2 3 0 R 4 99 0 R 5 ] /S 2 0 R") << QByteArray()
            << 3;
        QByteArray white = page("/MediaBox[0\r\n0\f200\t200]/X<</Y/Z>>/W[/A/B]/V 1");
        white.insert(white.indexOf("/V"), '\0');
        QTest::newRow("white space of every kind, none between delimiters")
            << white << QByteArray() << 3;
        // Strings and names with escapes are read by qpdf's own parser, token by token.
        QTest::newRow("name with an escape, as a key and a value")
            << page("/MediaBox [0 0 200 200] /A#20B /C#23D /E#42 1") << QByteArray() << 3;
        QTest::newRow("literal strings: nesting, escapes, line ends")
            << page("/MediaBox [0 0 200 200] /T (a (b) \\) c \\053 \\\\) /U (x\r\ny\rz\\\ny) /V ()")
            << QByteArray() << 3;
        QTest::newRow("hexadecimal strings: spaces, odd digits, empty")
            << page("/MediaBox [0 0 200 200] /T <41 42 4> /U <> /V [<00ff>(s)]") << QByteArray()
            << 3;
        QTest::newRow("hexadecimal string with a bad digit")
            << page("/MediaBox [0 0 200 200] /T <4G>") << QByteArray() << -1;
        QTest::newRow("name with a bad escape")
            << page("/MediaBox [0 0 200 200] /A#G1 1") << QByteArray() << -1;
        QTest::newRow("unclosed literal string")
            << page("/MediaBox [0 0 200 200] /T (a (b)") << QByteArray() << 0;
        QTest::newRow("keys equal once decoded")
            << page("/MediaBox [0 0 200 200] /AB 1 /A#42 2") << QByteArray() << 0;
        QTest::newRow("comment") << page("/MediaBox [0 0 200 200] % note\n/T 1") << QByteArray()
                                 << 0;
        QTest::newRow("duplicated key")
            << page("/MediaBox [0 0 200 200] /Rotate 90 /Rotate 180") << QByteArray() << 0;
        QTest::newRow("reference to object 0")
            << page("/MediaBox [0 0 200 200] /R 0 0 R") << QByteArray() << 0;
        QTest::newRow("integer too long for a long long")
            << page("/MediaBox [0 0 200 200] /N 123456789012345678901") << QByteArray() << 0;
        QTest::newRow("unknown keyword")
            << page("/MediaBox [0 0 200 200] /K foo") << QByteArray() << 0;
        QTest::newRow("number with two points")
            << page("/MediaBox [0 0 200 200] /K 1.2.3") << QByteArray() << 0;
        QTest::newRow("nested deeper than the plain reader goes")
            << page(("/MediaBox [0 0 200 200] /Deep " + std::string(70, '[') + std::string(70, ']'))
                        .c_str())
            << QByteArray() << 0;
        QTest::newRow("key that is not a name")
            << page("/MediaBox [0 0 200 200] 5 /K") << QByteArray() << 0;
        QTest::newRow("unclosed dictionary")
            << QByteArray("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200]") << QByteArray()
            << 0;
        QTest::newRow("text after the object")
            << QByteArray("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> 7")
            << QByteArray() << 0;
        // The header's objects at offsets that do not increase, or an object the
        // cross-reference data does not place in the stream: qpdf's to read.
        QTest::newRow("offsets not increasing")
            << page("/MediaBox [0 0 200 200]") << QByteArray("1 0 2 0 3 40 ") << 0;
        QTest::newRow("object the cross-reference data places elsewhere")
            << page("/MediaBox [0 0 200 200]") << QByteArray("1 0 2 34 4 79 ") << 0;
        QTest::newRow("header with a sign")
            << page("/MediaBox [0 0 200 200]") << QByteArray("1 0 2 +34 3 79 ") << 0;
    }
    void readsWhatQpdfReads() {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, header);
        QFETCH(int, read);
        const std::string file =
            write("hand.pdf", documentWithObjectStream(page.toStdString(), header.toStdString()));
        std::size_t n = 0;
        compareWithQpdf(file, &n);
        if (read >= 0) { // -1: either way, as long as the objects are qpdf's
            QCOMPARE(static_cast<int>(n), read);
        }
    }

    // Documents written by qpdf with object streams, and real PDFs of the corpus where given:
    // every object the same as qpdf reads it.
    void documentsReadAsQpdfReadsThem_data() {
        QTest::addColumn<QString>("file");
        QDir data(QStringLiteral(VELATRIX_TEST_DATA "/corpus"));
        for (const QString& name : data.entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
            QTest::newRow(qPrintable(name)) << data.filePath(name);
        }
        const QByteArray corpus = qgetenv("VELATRIX_CORPUS");
        if (!corpus.isEmpty()) {
            QDir extra(QString::fromLocal8Bit(corpus));
            for (const QString& name : extra.entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
                QTest::newRow(qPrintable("corpus/" + name)) << extra.filePath(name);
            }
        }
    }
    void documentsReadAsQpdfReadsThem() {
        QFETCH(QString, file);
        const std::string original = file.toStdString();
        // The test PDF that needs one opens with it; the corpus's others need none.
        const char* password = file.endsWith(QLatin1String("libreoffice-writer-password.pdf"))
                                   ? "openpassword"
                                   : nullptr;
        try {
            compareWithQpdf(original, nullptr, password);
        } catch (const std::exception& e) {
            QSKIP(e.what()); // qpdf cannot open it
        }
        // Rewritten by qpdf with every object it can in object streams, plain and encrypted
        // (strings in an object stream are not encrypted on their own).
        for (const bool encrypted : {false, true}) {
            const std::string generated =
                dir_.filePath(QStringLiteral("generated.pdf")).toStdString();
            try {
                QPDF in;
                in.setSuppressWarnings(true);
                in.processFile(original.c_str(), password);
                QPDFWriter out(in, generated.c_str());
                out.setObjectStreamMode(qpdf_o_generate);
                out.setPreserveEncryption(false);
                if (encrypted) {
                    out.setR6EncryptionParameters("user", "owner", true, true, true, true, true,
                                                  true, qpdf_r3p_full, true);
                }
                out.write();
            } catch (const std::exception&) {
                continue; // damage qpdf cannot write past
            }
            std::size_t n = 0;
            compareWithQpdf(generated, &n, encrypted ? "user" : nullptr);
            QVERIFY2(n > 0, encrypted ? "encrypted" : "plain");
        }
    }
};

QTEST_GUILESS_MAIN(TestObjectStreams)
#include "tst_objectstreams.moc"
