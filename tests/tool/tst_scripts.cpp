// Text in any script through the real build/cpdf: fallback to installed fonts, embedded
// subset fonts, shaping and direction, -font-file, PDF/A inputs, and the standard fonts left
// exactly as they were.

#include "CpdfHarness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <map>

#include <sys/stat.h>

using namespace harness;

namespace {

// pdftotext marks right-to-left stretches with embedding controls (U+202A to U+202E) and
// may add direction marks; the characters in between are what counts.
QString withoutDirectionControls(QString text) {
    static const QRegularExpression controls(
        QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]"));
    return text.remove(controls).trimmed();
}

// The first page's text as MuPDF reads it. MuPDF ignores /ActualText and reads the codes in
// the order they are written, each by its /ToUnicode entry, without reordering right-to-left
// text.
QString mutoolText(const QString& pdf) {
    Result r = runProgram(QStringLiteral("mutool"),
                          {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                           QStringLiteral("txt"), pdf, QStringLiteral("1")});
    return QString::fromUtf8(r.out).trimmed();
}

struct FontLine {
    QString name;
    QString type;
    bool embedded = false;
    bool subset = false;
    bool toUnicode = false;
};

// The fonts of a PDF as pdffonts lists them.
QList<FontLine> fontsOf(const QString& pdf) {
    Result r = runProgram(QStringLiteral("pdffonts"), {pdf});
    QList<FontLine> fonts;
    const QStringList lines = QString::fromUtf8(r.out).split('\n');
    // name, type (may contain blanks), encoding, emb, sub, uni, object, generation
    static const QRegularExpression row(QStringLiteral(
        "^(\\S+)\\s+(.+?)\\s+(\\S+)\\s+(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"));
    for (const QString& line : lines) {
        QRegularExpressionMatch m = row.match(line);
        if (m.hasMatch()) {
            fonts.append({m.captured(1), m.captured(2), m.captured(4) == "yes",
                          m.captured(5) == "yes", m.captured(6) == "yes"});
        }
    }
    return fonts;
}

// The embedded fonts: the fixtures' own font (/F1, Helvetica) is not.
QList<FontLine> embeddedFontsOf(const QString& pdf) {
    QList<FontLine> fonts = fontsOf(pdf);
    fonts.removeIf([](const FontLine& font) { return !font.embedded; });
    return fonts;
}

// The file of an installed font, as fontconfig matches it.
QString installedFontFile(const QString& pattern) {
    Result r = runProgram(QStringLiteral("fc-match"), {QStringLiteral("-f"), "%{file}", pattern});
    return QString::fromUtf8(r.out).trimmed();
}

// The version the document declares: its header, or the catalog's /Version where that is
// newer (an appended update cannot change the header).
QByteArray declaredVersion(const QString& pdf) {
    QPDF doc;
    doc.processFile(QFile::encodeName(pdf).constData());
    QByteArray version = QByteArray::fromStdString(doc.getPDFVersion());
    QPDFObjectHandle stated = doc.getRoot().getKey("/Version");
    if (stated.isName()) {
        version = std::max(version, QByteArray::fromStdString(stated.getName().substr(1)));
    }
    return version;
}

QByteArray lastContentStream(const QString& pdf) {
    QPDF doc;
    doc.processFile(QFile::encodeName(pdf).constData());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(doc).getAllPages();
    QPDFObjectHandle contents = pages.at(0).getObjectHandle().getKey("/Contents");
    QPDFObjectHandle last =
        contents.isArray() ? contents.getArrayItem(contents.getArrayNItems() - 1) : contents;
    std::shared_ptr<Buffer> data = last.getStreamData();
    return QByteArray(reinterpret_cast<const char*>(data->getBuffer()),
                      static_cast<qsizetype>(data->getSize()));
}

// Every code the stamp shows in an embedded font, checked against the font's /ToUnicode
// map: each must map to some text. Returns the codes without a mapping, as "font/code".
class CodeCollector : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit CodeCollector(QPDFObjectHandle fonts) : fonts_(fonts) {}

    void handleObject(QPDFObjectHandle object) override {
        if (!object.isOperator()) {
            operands_.push_back(object);
            return;
        }
        const std::string op = object.getOperatorValue();
        if (op == "Tf" && !operands_.empty() && operands_[0].isName()) {
            current_ = fonts_.getKey(operands_[0].getName());
        } else if ((op == "TJ" || op == "Tj") && !operands_.empty() && current_.isDictionary() &&
                   current_.getKey("/Subtype").isNameAndEquals("/Type0")) {
            std::vector<QPDFObjectHandle> shown = operands_[0].isArray()
                                                      ? operands_[0].getArrayAsVector()
                                                      : std::vector<QPDFObjectHandle>{operands_[0]};
            for (QPDFObjectHandle& item : shown) {
                if (item.isString()) {
                    check(item.getStringValue());
                }
            }
        }
        operands_.clear();
    }
    void handleEOF() override {}

    QStringList unmapped;
    int codes = 0;

private:
    void check(const std::string& bytes) {
        const std::string name = current_.getKey("/BaseFont").getName();
        std::map<unsigned, std::string>& map = maps_[name];
        if (map.empty()) {
            std::shared_ptr<Buffer> data = current_.getKey("/ToUnicode").getStreamData();
            const std::string cmap(reinterpret_cast<const char*>(data->getBuffer()),
                                   data->getSize());
            static const QRegularExpression entry(
                QStringLiteral("<([0-9A-Fa-f]{4})> <([0-9A-Fa-f]*)>"));
            QRegularExpressionMatchIterator it =
                entry.globalMatch(QString::fromLatin1(cmap.data(), qsizetype(cmap.size())));
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                map[m.captured(1).toUInt(nullptr, 16)] = m.captured(2).toStdString();
            }
        }
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const unsigned code = static_cast<unsigned char>(bytes[i]) << 8 |
                                  static_cast<unsigned char>(bytes[i + 1]);
            ++codes;
            auto found = map.find(code);
            if (found == map.end() || found->second.empty()) {
                unmapped << QString::fromStdString(name) + "/" + QString::number(code, 16);
            }
        }
    }

    QPDFObjectHandle fonts_;
    QPDFObjectHandle current_;
    std::vector<QPDFObjectHandle> operands_;
    std::map<std::string, std::map<unsigned, std::string>> maps_;
};

// The codes of the first page's stamp in embedded fonts that have no text.
QStringList unmappedCodes(const QString& pdf, int* codes = nullptr) {
    QPDF doc;
    doc.processFile(QFile::encodeName(pdf).constData());
    QPDFPageObjectHelper page = QPDFPageDocumentHelper(doc).getAllPages().at(0);
    CodeCollector collector(page.getAttribute("/Resources", false).getKey("/Font"));
    QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
    QPDFObjectHandle last =
        contents.isArray() ? contents.getArrayItem(contents.getArrayNItems() - 1) : contents;
    QPDFObjectHandle::parseContentStream(last, &collector);
    if (codes) {
        *codes = collector.codes;
    }
    return collector.unmapped;
}

// A PDF/A document of one empty Letter page, written by Ghostscript: part 1 (PDF 1.4) or 2.
void writePdfa(const QString& path, int part) {
    Result r = runProgram("gs", {"-q", "-dPDFA=" + QString::number(part), "-dBATCH", "-dNOPAUSE",
                                 "-dNOOUTERSAVE", "-sColorConversionStrategy=RGB",
                                 "-dPDFACompatibilityPolicy=1", "-sDEVICE=pdfwrite",
                                 "-dDEVICEWIDTHPOINTS=612", "-dDEVICEHEIGHTPOINTS=792", "-o", path,
                                 "-c", "showpage"});
    if (r.exitCode != 0) {
        throw std::runtime_error("Ghostscript failed: " + r.err.toStdString());
    }
}

QByteArray metadataOf(const QString& pdf) {
    QPDF doc;
    doc.processFile(QFile::encodeName(pdf).constData());
    std::shared_ptr<Buffer> data = doc.getRoot().getKey("/Metadata").getStreamData();
    return QByteArray(reinterpret_cast<const char*>(data->getBuffer()),
                      static_cast<qsizetype>(data->getSize()));
}

// The advance width of each glyph of a TrueType font program, in 1/1000 of the font size,
// read from its hmtx table.
std::vector<double> advancesOf(const std::string& font) {
    auto u16 = [&](std::size_t at) -> unsigned {
        return at + 2 <= font.size() ? static_cast<unsigned char>(font[at]) << 8 |
                                           static_cast<unsigned char>(font[at + 1])
                                     : 0;
    };
    auto u32 = [&](std::size_t at) -> std::size_t {
        return std::size_t{u16(at)} << 16 | u16(at + 2);
    };
    std::map<std::string, std::size_t> tables;
    for (unsigned i = 0; i < u16(4); ++i) {
        const std::size_t record = 12 + 16 * std::size_t{i};
        tables[font.substr(record, 4)] = u32(record + 8);
    }
    const unsigned unitsPerEm = u16(tables["head"] + 18);
    const unsigned longMetrics = u16(tables["hhea"] + 34);
    std::vector<double> advances(u16(tables["maxp"] + 4));
    for (std::size_t glyph = 0; glyph < advances.size() && longMetrics > 0 && unitsPerEm > 0;
         ++glyph) {
        const std::size_t metric = std::min<std::size_t>(glyph, longMetrics - 1);
        advances[glyph] = u16(tables["hmtx"] + 4 * metric) * 1000.0 / unitsPerEm;
    }
    return advances;
}

std::string streamBytes(QPDFObjectHandle stream) {
    std::shared_ptr<Buffer> data = stream.getStreamData();
    return {reinterpret_cast<const char*>(data->getBuffer()), data->getSize()};
}

// Each code of the first page's TrueType fonts (CIDFontType2) whose /W width differs from the
// advance of its glyph (through /CIDToGIDMap) in the embedded font program by more than a
// unit, as "font code: width / advance"; `codes` counts the codes compared.
QStringList widthsUnlikeTheFontProgram(const QString& pdf, int& codes) {
    QPDF doc;
    doc.processFile(QFile::encodeName(pdf).constData());
    QPDFObjectHandle fonts = QPDFPageDocumentHelper(doc)
                                 .getAllPages()
                                 .at(0)
                                 .getAttribute("/Resources", false)
                                 .getKey("/Font");
    QStringList unlike;
    for (const std::string& name : fonts.getKeys()) {
        QPDFObjectHandle descendants = fonts.getKey(name).getKey("/DescendantFonts");
        if (!descendants.isArray() ||
            !descendants.getArrayItem(0).getKey("/Subtype").isNameAndEquals("/CIDFontType2")) {
            continue;
        }
        QPDFObjectHandle cidFont = descendants.getArrayItem(0);
        const std::vector<double> advances =
            advancesOf(streamBytes(cidFont.getKey("/FontDescriptor").getKey("/FontFile2")));
        const std::string glyphOfCode = streamBytes(cidFont.getKey("/CIDToGIDMap"));
        QPDFObjectHandle widths = cidFont.getKey("/W");
        for (int i = 0; i + 1 < widths.getArrayNItems(); i += 2) {
            const long long first = widths.getArrayItem(i).getIntValue();
            QPDFObjectHandle group = widths.getArrayItem(i + 1);
            for (int k = 0; k < group.getArrayNItems(); ++k) {
                const auto code = static_cast<std::size_t>(first + k);
                const unsigned glyph =
                    2 * code + 1 < glyphOfCode.size()
                        ? static_cast<unsigned char>(glyphOfCode[2 * code]) << 8 |
                              static_cast<unsigned char>(glyphOfCode[2 * code + 1])
                        : 0;
                const double width = group.getArrayItem(k).getNumericValue();
                const double advance = glyph < advances.size() ? advances[glyph] : -1;
                ++codes;
                if (std::fabs(width - advance) > 1) {
                    unlike.append(QString("%1 %2: %3 / %4")
                                      .arg(QString::fromStdString(name))
                                      .arg(code)
                                      .arg(width)
                                      .arg(advance));
                }
            }
        }
    }
    return unlike;
}

} // namespace

class TestScripts : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString empty; // a Letter page without content: the stamp is all the text there is
    QString body;  // a Letter page with a line of Latin text

    QString path(const QString& name) const { return dir.filePath(name); }

    // Stamps red 20-point text, seeing the fonts of one of the tests' configurations.
    Result stamp(const QString& text, const QStringList& options, const QString& input,
                 const QString& output, const QString& fonts = "setup") {
        QFile::remove(output);
        QStringList args{"-add-text", text, "-font-size", "20", "-color", "1 0 0"};
        args << options << input << "-o" << output;
        return runCpdfWithFonts(fonts, args);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        empty = path("empty.pdf");
        writeFixture(empty, {FixturePage{}});
        body = path("body.pdf");
        FixturePage page;
        page.content = "BT /F1 12 Tf 72 400 Td (Body text) Tj ET";
        writeFixture(body, {page});
    }

    // Each script falls back to an installed font, embedded as a subset with a ToUnicode
    // map: the text comes back as typed (right to left in reading order), and the ink ends at
    // the right margin on the baseline the position gives.
    void scriptsFallBackToInstalledFonts_data() {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("text");
        QTest::newRow("Latin-2") << "Times-Roman" << QString::fromUtf8("Łódź ő");
        QTest::newRow("Cyrillic") << "Helvetica" << QString::fromUtf8("Привет, мир");
        QTest::newRow("Greek bold") << "Times-Bold" << QString::fromUtf8("Καλημέρα κόσμε");
        QTest::newRow("Hebrew") << "Helvetica" << QString::fromUtf8("שלום עולם");
        QTest::newRow("Arabic") << "Times-Roman" << QString::fromUtf8("مرحبا بالعالم");
        QTest::newRow("CJK") << "Helvetica" << QString::fromUtf8("中文 日本語 한국어");
        QTest::newRow("right to left with digits") << "Helvetica" << QString::fromUtf8("שלום 2021");
        QTest::newRow("Courier Cyrillic italic")
            << "Courier-Oblique" << QString::fromUtf8("Дата 31.08");
        QTest::newRow("ar_EG date") << "Times-Roman" << QString::fromUtf8("٣١/٨/٢٠٢١");
        QTest::newRow("fa_IR date") << "Times-Roman" << QString::fromUtf8("۱۴۰۰/۶/۹");
        QTest::newRow("bg_BG date") << "Times-Roman" << QString::fromUtf8("31.08.2021 г.");
        QTest::newRow("Symbol falls back for Latin-2") << "Symbol" << QString::fromUtf8("αβ ő");
    }
    void scriptsFallBackToInstalledFonts() {
        QFETCH(QString, font);
        QFETCH(QString, text);
        const QString out = path("script.pdf");
        Result r = stamp(text, {"-bottomright", "40", "-font", font}, empty, out);
        QVERIFY2(r.exitCode == 0, r.err.constData());

        QCOMPARE(withoutDirectionControls(pageTexts(out).value(0)), text);

        const QList<FontLine> fonts = embeddedFontsOf(out);
        QCOMPARE(fonts.size(), 1);
        QVERIFY2(fonts[0].type.startsWith("CID TrueType"), qPrintable(fonts[0].type));
        QVERIFY(fonts[0].embedded && fonts[0].subset && fonts[0].toUnicode);
        QVERIFY2(QRegularExpression("^[A-Z]{6}\\+").match(fonts[0].name).hasMatch(),
                 qPrintable(fonts[0].name));

        std::optional<QRectF> ink = inkBox(renderPage(out, 1, dir.path()), isStampRed);
        QVERIFY(ink.has_value());
        // The advance ends at 612 - 40; the last glyph's ink stops a little before it.
        QVERIFY2(ink->right() <= 572.5 && ink->right() > 560,
                 qPrintable(QString::number(ink->right())));
        // QRectF's top() is the lower edge here: inkBox measures y upwards.
        const double lowest = ink->top(), highest = ink->bottom();
        QVERIFY2(highest > 48 && highest < 40 + 20 * 1.2, qPrintable(QString::number(highest)));
        QVERIFY2(lowest > 30 && lowest < 42, qPrintable(QString::number(lowest)));
    }

    // Typed with the standard fonts, a tab shows as a space and a soft hyphen as nothing; text
    // that falls back to an installed font keeps that rule.
    void tabAndSoftHyphenInFallbackText() {
        const QString out = path("tab.pdf");
        Result r = stamp(QString::fromUtf8("Привет\tмир\u00AD!"), {"-top", "40"}, empty, out);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(pageTexts(out).value(0).trimmed(), QString::fromUtf8("Привет мир!"));
    }

    // The locale dates the program makes stamp with the default font on a page with other
    // text; the stamp is found among the page's words.
    void localeDatesStampBesideOtherText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("ar_EG") << QString::fromUtf8("٢٠٢١/٠٨/٣١");
        QTest::newRow("bg_BG") << QString::fromUtf8("31.08.2021 г.");
    }
    void localeDatesStampBesideOtherText() {
        QFETCH(QString, text);
        const QString out = path("date.pdf");
        Result r = runCpdf({"-add-text", text, "-top", "50", body, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY2(withoutDirectionControls(pageTexts(out).value(0)).contains(text),
                 qPrintable(pageTexts(out).value(0)));
    }

    // The line is laid out with the shaped widths: every position, on a rotated page, with
    // several lines, puts the ink where the position says.
    void positionsHoldForEmbeddedText_data() {
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("rotate");
        for (int rotate : {0, 90}) {
            for (const char* p : {"-topleft", "-top", "-topright", "-left", "-center", "-right",
                                  "-bottomleft", "-bottom", "-bottomright"}) {
                QTest::addRow("%s rotate %d", p, rotate) << p << rotate;
            }
        }
    }
    void positionsHoldForEmbeddedText() {
        QFETCH(QString, position);
        QFETCH(int, rotate);
        FixturePage page;
        page.rotate = rotate;
        const QString input = path("rotated.pdf");
        writeFixture(input, {page});
        const double w = rotate ? 792 : 612, h = rotate ? 612 : 792;
        QStringList option{position};
        if (position != "-center") {
            option << "30";
        }
        const QString out = path("positioned.pdf");
        Result r = stamp(QString::fromUtf8("Жж Ωω\nним"),
                         option << "-font"
                                << "Helvetica",
                         input, out);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        std::optional<QRectF> ink = inkBox(renderPage(out, 1, dir.path()), isStampRed);
        QVERIFY(ink.has_value());
        const double tolerance = 3;
        if (position.contains("left")) {
            QVERIFY2(std::fabs(ink->left() - 30) < tolerance,
                     qPrintable(QString::number(ink->left())));
        } else if (position.contains("right")) {
            QVERIFY2(std::fabs(ink->right() - (w - 30)) < tolerance,
                     qPrintable(QString::number(ink->right())));
        } else {
            QVERIFY2(std::fabs(ink->center().x() - w / 2) < tolerance,
                     qPrintable(QString::number(ink->center().x())));
        }
        const double lowest = ink->top(), highest = ink->bottom(); // inkBox measures y upwards
        if (position.startsWith("-top")) {
            // The first baseline 30 below the top: capitals reach about 0.73 of the size above.
            QVERIFY2(std::fabs(highest - (h - 30 + 0.73 * 20)) < tolerance,
                     qPrintable(QString::number(highest)));
        } else if (position.startsWith("-bottom")) {
            QVERIFY2(std::fabs(lowest - 30) < tolerance, qPrintable(QString::number(lowest)));
        } else {
            QVERIFY2(std::fabs(ink->center().y() - h / 2) < tolerance,
                     qPrintable(QString::number(ink->center().y())));
        }
    }

    // Text the standard font shows is written exactly as it always was: the plain font, not
    // embedded, and the same content stream byte for byte.
    void standardFontTextIsUnchanged() {
        const QString out = path("standard.pdf");
        Result r =
            runCpdf({"-add-text", QString::fromUtf8("Hello, Grüße"), "-topright", "40", "-font",
                     "Helvetica", "-font-size", "24", "-color", "1 0 0", empty, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(lastContentStream(out),
                 QByteArray("\nQ\n/Artifact <</Type /Pagination /Subtype /Header /VxStamp true>> "
                            "BDC\nq\nBT\n/VxStamp 24 Tf\n0 Tc 0 Tw 100 Tz 0 Ts 0 "
                            "Tr\n1 0 0 rg\n1 0 0 1 435.968 752 Tm\n<48656C6C6F2C204772FCDF65> "
                            "Tj\nET\nQ\nEMC\n"));
        const QList<FontLine> fonts = fontsOf(out);
        QCOMPARE(fonts.size(), 2); // the fixture's and the stamp's
        for (const FontLine& font : fonts) {
            QCOMPARE(font.name, QString("Helvetica"));
            QCOMPARE(font.type, QString("Type 1"));
            QVERIFY(!font.embedded);
        }
    }

    // A line of one-letter words in a standard font copies back with its spaces (extractors
    // take evenly spaced single letters for letter-spaced text); the font stays the plain,
    // unembedded one.
    void oneLetterWordsKeepTheirSpaces_data() {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("text");
        QTest::newRow("Helvetica") << "Helvetica"
                                   << "a b c";
        QTest::newRow("Courier digits") << "Courier"
                                        << "1 2 3 4";
        QTest::newRow("two spaces, accented") << "Times-Roman" << QString::fromUtf8("é  à x");
    }
    void oneLetterWordsKeepTheirSpaces() {
        QFETCH(QString, font);
        QFETCH(QString, text);
        const QString out = path("letters.pdf");
        Result r = stamp(text, {"-top", "60", "-font", font}, empty, out);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(pageTexts(out).value(0).trimmed(), text);
        QVERIFY(embeddedFontsOf(out).isEmpty());
    }

    // A 20-character stamp in three scripts adds little to a file: only the glyphs used are
    // embedded, and the fonts are shared by all pages.
    void embeddedFontsAreSmall() {
        const QString input = path("pages.pdf");
        writeFixture(input, QList<FixturePage>(10, FixturePage{}));
        const QString text = QString::fromUtf8("Łódź Привет 中文 مرحبا");
        QCOMPARE(text.size(), 20);
        const QString out = path("small.pdf");
        Result r = stamp(text, {"-bottom", "30"}, input, out);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const qint64 growth = QFileInfo(out).size() - QFileInfo(input).size();
        QVERIFY2(growth <= 30 * 1024, qPrintable(QString::number(growth)));
        // DejaVu Serif, WenQuanYi Micro Hei, DejaVu Sans (for Arabic)
        QCOMPARE(embeddedFontsOf(out).size(), 3);
    }

    // -font-file stamps the whole text, plain Latin included, in the given font: TrueType as
    // CIDFontType2, CFF-flavoured OpenType as CIDFontType0.
    void fontFileStampsTheWholeText_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("TrueType") << "DejaVu Sans Mono"
                                  << "CID TrueType" << QString::fromUtf8("Hello Привет");
        QTest::newRow("OpenType CFF") << "Nimbus Sans"
                                      << "CID Type 0" << QString::fromUtf8("Hello Łódź");
    }
    void fontFileStampsTheWholeText() {
        QFETCH(QString, pattern);
        QFETCH(QString, type);
        QFETCH(QString, text);
        const QString fontFile = installedFontFile(pattern);
        QVERIFY2(QFileInfo(fontFile).baseName().remove(' ').contains(QString(pattern).remove(' '),
                                                                     Qt::CaseInsensitive),
                 qPrintable(fontFile));
        const QString out = path("fontfile.pdf");
        Result r = stamp(text, {"-bottomleft", "40", "-font-file", fontFile}, empty, out);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(pageTexts(out).value(0).trimmed(), text);
        const QList<FontLine> fonts = embeddedFontsOf(out);
        QCOMPARE(fonts.size(), 1);
        QVERIFY2(fonts[0].type.startsWith(type), qPrintable(fonts[0].type));
        QVERIFY(fonts[0].embedded && fonts[0].subset && fonts[0].toUnicode);
        Result check = runProgram("qpdf", {"--check", out});
        QVERIFY2(check.exitCode == 0, check.out.constData());
        std::optional<QRectF> ink = inkBox(renderPage(out, 1, dir.path()), isStampRed);
        QVERIFY(ink.has_value());
        QVERIFY2(std::fabs(ink->left() - 40) < 3, qPrintable(QString::number(ink->left())));
    }

    void fontFileErrors_data() {
        QTest::addColumn<QString>("fontFile");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("named");
        QTest::newRow("not a font") << "BODY"
                                    << "x" << 2 << "TrueType or OpenType";
        QTest::newRow("missing") << "MISSING"
                                 << "x" << 2 << "does not exist";
        // Only regular files of a sensible size are read, and at once: a pipe nobody writes
        // would block for ever, a device never end.
        QTest::newRow("a pipe") << "PIPE"
                                << "x" << 2 << "not a regular file";
        QTest::newRow("an endless device") << "/dev/zero"
                                           << "x" << 2 << "not a regular file";
        QTest::newRow("a folder") << "/usr/share/fonts"
                                  << "x" << 2 << "not a regular file";
        QTest::newRow("larger than any font") << "HUGE"
                                              << "x" << 2 << "larger than 256 MB";
        // Colour bitmaps alone would draw nothing in the PDF.
        QTest::newRow("a font of colour bitmaps alone")
            << "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf" << QString::fromUtf8("🦉") << 2
            << "with outlines";
        QTest::newRow("character the font lacks")
            << "DejaVu Sans Mono" << QString::fromUtf8("abc 中") << 5 << "U+4E2D";
    }
    void fontFileErrors() {
        QFETCH(QString, fontFile);
        QFETCH(QString, text);
        QFETCH(int, exitCode);
        QFETCH(QString, named);
        if (fontFile == "BODY") {
            fontFile = body;
        } else if (fontFile == "MISSING") {
            fontFile = path("no such font.ttf");
        } else if (fontFile == "PIPE") {
            fontFile = path("font pipe");
            QFile::remove(fontFile);
            QCOMPARE(::mkfifo(QFile::encodeName(fontFile).constData(), 0600), 0);
        } else if (fontFile == "HUGE") {
            fontFile = path("huge font.ttf");
            QFile file(fontFile);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize((256LL << 20) + 1));
        } else if (!fontFile.startsWith('/')) {
            fontFile = installedFontFile(fontFile);
        }
        const QString out = path("bad font.pdf");
        Result r = stamp(text, {"-top", "50", "-font-file", fontFile}, body, out);
        QCOMPARE(r.exitCode, exitCode);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.contains(named) && err.contains(fontFile), qPrintable(err));
        QVERIFY(!QFile::exists(out));
        if (exitCode == 2) {
            // A bad command line, found before any PDF is read: a missing input is not even
            // looked at.
            Result early = stamp(text, {"-font-file", fontFile}, path("no such input.pdf"), out);
            QCOMPARE(early.exitCode, 2);
        }
    }

    // The font look-ups remembered between runs: a damaged or outdated file of them changes
    // nothing, and a run leaves a file that the next run reads.
    void rememberedFontLookups_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("none") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x01\x02 not a cache\n\t\t\t\n");
        QTest::newRow("outdated, naming a file that is no font")
            << QByteArray("cpdf font look-ups 1\n\nshowing sans-serif 0 0 41F\t0\t1:2\t")
                   .append(QFile::encodeName(path("body.pdf")))
                   .append("\n");
    }
    void rememberedFontLookups() {
        QFETCH(QByteArray, contents);
        const QString cacheHome = path("cache");
        const QString cacheFile = cacheHome + "/velatrix/cpdf-fonts";
        QDir().mkpath(cacheHome + "/velatrix");
        QFile::remove(cacheFile);
        if (!contents.isEmpty()) {
            QFile file(cacheFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        const QByteArray previous = qgetenv("XDG_CACHE_HOME");
        auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", previous); });
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome));
        const QString text = QString::fromUtf8("Привет");
        for (int run = 0; run < 2; ++run) {
            const QString out = path("cached.pdf");
            Result r = stamp(text, {"-top", "50", "-font", "Helvetica"}, empty, out);
            QVERIFY2(r.exitCode == 0, r.err.constData());
            QCOMPARE(pageTexts(out).value(0).trimmed(), text);
            QCOMPARE(embeddedFontsOf(out).size(), 1);
            QFile file(cacheFile);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll().contains("DejaVuSans"));
        }
    }

    // A PDF/A document gets even Latin text in an embedded font with the standard font's
    // metrics, so the text sits exactly where the standard font's would: the URW face, or
    // for PDF/A-1 (PDF 1.4, no OpenType font files) the TrueType Liberation face.
    void pdfaGetsAnEmbeddedFont_data() {
        QTest::addColumn<QByteArray>("part");
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("type");
        QTest::newRow("PDF/A-2") << QByteArray("2") << "NimbusRoman"
                                 << "CID Type 0";
        QTest::newRow("PDF/A-1") << QByteArray("1") << "LiberationSerif"
                                 << "CID TrueType";
    }
    void pdfaGetsAnEmbeddedFont() {
        QFETCH(QByteArray, part);
        QFETCH(QString, face);
        QFETCH(QString, type);
        const QString plain = path("plain.pdf"), pdfa = path("pdfa.pdf");
        writeFixture(plain, {FixturePage{}});
        {
            QPDF doc;
            doc.processFile(QFile::encodeName(plain).constData());
            QPDFObjectHandle metadata = doc.newStream(
                QByteArray(
                    "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                    "<rdf:Description rdf:about=\"\" "
                    "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">"
                    "<pdfaid:part>PART</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>"
                    "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>")
                    .replace("PART", part)
                    .toStdString());
            metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
            metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
            doc.getRoot().replaceKey("/Metadata", metadata);
            const QByteArray name = QFile::encodeName(pdfa);
            QPDFWriter writer(doc, name.constData());
            writer.write();
        }
        const QString fromPlain = path("from plain.pdf"), fromPdfa = path("from pdfa.pdf");
        for (const auto& [in, out] : {std::pair{plain, fromPlain}, std::pair{pdfa, fromPdfa}}) {
            Result r = stamp("HHHH Times", {"-bottomright", "40", "-font", "Times-Roman"}, in, out);
            QVERIFY2(r.exitCode == 0, r.err.constData());
        }
        const QList<FontLine> fonts = embeddedFontsOf(fromPdfa);
        QCOMPARE(fonts.size(), 1);
        QVERIFY2(fonts[0].name.contains(face) && fonts[0].type.startsWith(type),
                 qPrintable(fonts[0].name + " " + fonts[0].type));
        // The version stays what the part allows.
        QCOMPARE(declaredVersion(fromPdfa) <= "1.4", part == "1");
        QVERIFY(fonts[0].embedded && fonts[0].subset && fonts[0].toUnicode);
        QCOMPARE(pageTexts(fromPdfa).value(0).trimmed(), QString("HHHH Times"));
        QVERIFY(embeddedFontsOf(fromPlain).isEmpty());

        std::optional<QRectF> standard = inkBox(renderPage(fromPlain, 1, dir.path()), isStampRed);
        std::optional<QRectF> embedded = inkBox(renderPage(fromPdfa, 1, dir.path()), isStampRed);
        QVERIFY(standard && embedded);
        QVERIFY2(std::fabs(standard->left() - embedded->left()) < 1.5 &&
                     std::fabs(standard->right() - embedded->right()) < 1.5 &&
                     std::fabs(standard->top() - embedded->top()) < 1.5,
                 qPrintable(QString("%1 %2 / %3 %4")
                                .arg(standard->left())
                                .arg(standard->right())
                                .arg(embedded->left())
                                .arg(embedded->right())));
    }

    // The /W widths of an embedded TrueType font are its program's own advances (PDF/A asks
    // for that agreement), whatever shaping did to the glyphs' places: kerning, joined
    // Arabic letters and ligatures move the text position instead, and the marks, conjuncts
    // and reordered vowels of a cluster marked with /ActualText reach its end with character
    // spacing. The drawing stays where shaping put it, and the text copies back.
    void widthsAgreeWithTheFontProgram_data() {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pdfaPart");
        QTest::addColumn<QString>("fonts"); // the tests' font configuration
        QTest::newRow("kerned Latin and Cyrillic")
            << "Helvetica" << QString::fromUtf8("AVATAR Wolf Tявка ГАГА") << 0 << "setup";
        QTest::newRow("Arabic, joined, with a lam-alef")
            << "Helvetica" << QString::fromUtf8("مرحبا بالعالم لا") << 0 << "setup";
        QTest::newRow("Chinese") << "Times-Roman" << QString::fromUtf8("中文 承认") << 0 << "setup";
        QTest::newRow("PDF/A-1 input, Latin in the standard font's face")
            << "Times-Roman" << QString::fromUtf8("AVATAR Wolf") << 1 << "setup";
        QTest::newRow("Devanagari conjunct, reph and vowel sign")
            << "Helvetica" << QString::fromUtf8("कर्म क्षत्रिय हि") << 0 << "every-script";
        QTest::newRow("Arabic with full vowel marks")
            << "Helvetica" << QString::fromUtf8("بِسْمِ اللَّهِ الرَّحْمَٰنِ") << 0 << "every-script";
        QTest::newRow("Hebrew with points, PDF/A-2 input")
            << "Times-Roman" << QString::fromUtf8("שָׁלוֹם בְּרֵאשִׁית") << 2 << "every-script";
        QTest::newRow("combining marks and a joiner")
            << "Helvetica" << QString::fromUtf8("Ře\u0301zn\u030Cy\u0301 ab \u200Dcd") << 0
            << "every-script";
    }

    void widthsAgreeWithTheFontProgram() {
        QFETCH(QString, font);
        QFETCH(QString, text);
        QFETCH(int, pdfaPart);
        QFETCH(QString, fonts);
        QString input = empty;
        if (pdfaPart > 0) {
            input = path("widths-pdfa.pdf");
            writePdfa(input, pdfaPart);
        }
        const QString out = path("widths.pdf");
        Result r = stamp(text, {"-top", "60", "-font", font}, input, out, fonts);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        int codes = 0;
        const QStringList unlike = widthsUnlikeTheFontProgram(out, codes);
        QVERIFY(codes > 0);
        QVERIFY2(unlike.isEmpty(), qPrintable(unlike.join(", ")));
        QCOMPARE(withoutDirectionControls(pageTexts(out).value(0)), text);
    }

    // What is copied out of the stamp is exactly what was typed, in every script: one glyph
    // drawn for different text (a vowel sign in different syllables, a space and a joiner),
    // several glyphs for one syllable drawn in another order than its characters, a conjunct,
    // marks. Every code shown has a /ToUnicode entry, and every font is embedded as a subset.
    void textCopiesBackExactly_data() {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("text");
        QTest::newRow("Latin") << "Helvetica" << QString::fromUtf8("Zażółć gęślą jaźń");
        QTest::newRow("Greek") << "Times-Roman" << QString::fromUtf8("Ἀθῆναι Καλημέρα");
        QTest::newRow("Cyrillic") << "Times-Roman" << QString::fromUtf8("Съешь же ещё");
        QTest::newRow("Armenian") << "Helvetica" << QString::fromUtf8("Բարեւ աշխարհ");
        QTest::newRow("Georgian") << "Helvetica" << QString::fromUtf8("გამარჯობა");
        QTest::newRow("Hebrew") << "Times-Roman" << QString::fromUtf8("שלום עולם");
        QTest::newRow("Hebrew with points") << "Helvetica" << QString::fromUtf8("שָׁלוֹם מִשְׁפָּט בְּרֵאשִׁית");
        QTest::newRow("Arabic") << "Helvetica" << QString::fromUtf8("مرحبا بالعالم");
        QTest::newRow("Arabic lam-alef") << "Helvetica" << QString::fromUtf8("لا إله");
        QTest::newRow("Arabic with digits") << "Helvetica" << QString::fromUtf8("مرحبا 123");
        QTest::newRow("Hebrew with a year") << "Times-Roman" << QString::fromUtf8("שלום עולם 2024");
        QTest::newRow("Persian with ZWNJ")
            << "Helvetica" << QString::fromUtf8("می\u200Cخواهم سلام دنیا");
        QTest::newRow("Urdu") << "Helvetica" << QString::fromUtf8("اردو زبان");
        QTest::newRow("Devanagari vowel signs") << "Helvetica" << QString::fromUtf8("हि कि");
        QTest::newRow("Devanagari reph") << "Helvetica" << QString::fromUtf8("कर्म नम");
        QTest::newRow("Devanagari conjuncts") << "Helvetica" << QString::fromUtf8("क्षत्रिय");
        QTest::newRow("Bengali") << "Helvetica" << QString::fromUtf8("কি মি ধন্যবাদ");
        QTest::newRow("Tamil two-part vowels") << "Helvetica" << QString::fromUtf8("கொ மொ நன்றி");
        QTest::newRow("Thai sara am") << "Helvetica" << QString::fromUtf8("น้ำ");
        QTest::newRow("Khmer") << "Helvetica" << QString::fromUtf8("ខ្មែរ");
        // Subscript consonants after a coeng sit below the line, and vowels before and above
        // the base: every cluster must still read as one piece of its word.
        QTest::newRow("Khmer coeng clusters") << "Helvetica" << QString::fromUtf8("ភ្នំពេញ ស្ត្រី ក្រុង");
        QTest::newRow("Khmer coeng clusters, serif")
            << "Times-Roman" << QString::fromUtf8("ភ្នំពេញ ស្ត្រី ក្រុង");
        QTest::newRow("Arabic with full vowel marks")
            << "Helvetica" << QString::fromUtf8("بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ");
        QTest::newRow("Hebrew with points, serif")
            << "Times-Roman" << QString::fromUtf8("שָׁלוֹם מִשְׁפָּט בְּרֵאשִׁית");
        // A line of one-letter words, evenly spaced, keeps its spaces.
        QTest::newRow("Urdu letters one by one") << "Helvetica" << QString::fromUtf8("ا ب پ ت");
        QTest::newRow("Urdu letters one by one, Nastaliq")
            << "/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf"
            << QString::fromUtf8("ٹ ڈ ڑ ں ے");
        QTest::newRow("Greek letters one by one") << "Times-Roman" << QString::fromUtf8("α β γ");
        QTest::newRow("Chinese") << "Times-Roman" << QString::fromUtf8("中文 承认");
        QTest::newRow("Japanese") << "Helvetica" << QString::fromUtf8("承認済み 東京");
        QTest::newRow("Korean") << "Helvetica" << QString::fromUtf8("한국어");
        QTest::newRow("space beside a joiner") << "Helvetica" << QString::fromUtf8("ab \u200Dcd");
        QTest::newRow("combining marks")
            << "Helvetica" << QString::fromUtf8("Ře\u0301zn\u030Cy\u0301 Ж");
        QTest::newRow("ligatures") << "Helvetica" << QString::fromUtf8("office ﬁne Жж");
    }
    void textCopiesBackExactly() {
        QFETCH(QString, font);
        QFETCH(QString, text);
        const QString out = path("exact.pdf");
        // A font named by its file is given with -font-file.
        const QString fontOption = font.startsWith('/') ? "-font-file" : "-font";
        Result r = stamp(text, {"-top", "60", fontOption, font}, empty, out, "every-script");
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(withoutDirectionControls(pageTexts(out).value(0)), text);
        // An extractor without /ActualText and without a bidirectional step gets the text too:
        // right-to-left text in reading order, a syllable whose glyphs are drawn in another
        // order than its characters in the typed order, a vowel sign drawn in two parts as its
        // two parts (the same text, decomposed). The dots a Nastaliq font draws as a glyph of
        // their own read as a direction mark.
        QCOMPARE(
            withoutDirectionControls(mutoolText(out)).normalized(QString::NormalizationForm_KD),
            text.normalized(QString::NormalizationForm_KD));
        const QList<FontLine> fonts = embeddedFontsOf(out);
        QVERIFY(!fonts.isEmpty());
        for (const FontLine& f : fonts) {
            QVERIFY2(f.subset && f.toUnicode, qPrintable(f.name));
        }
        int codes = 0;
        const QStringList unmapped = unmappedCodes(out, &codes);
        QVERIFY(codes > 0);
        QVERIFY2(unmapped.isEmpty(), qPrintable(unmapped.join(", ")));
    }

    // On a page of left-to-right text, pdftotext reads a line of right-to-left text within the
    // page's direction: a word ending in a vowel mark (drawn leftmost) still copies back as
    // typed, the mark after its letter.
    void rightToLeftCopiesBackOnALatinPage_data() {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("text");
        QTest::newRow("Arabic words ending in vowel marks")
            << "Helvetica" << QString::fromUtf8("بِسْمِ اللَّهِ");
        QTest::newRow("Arabic with full vowel marks")
            << "Helvetica" << QString::fromUtf8("بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ");
        QTest::newRow("Hebrew with points") << "Times-Roman" << QString::fromUtf8("שָׁלוֹם בְּרֵאשִׁית");
    }
    void rightToLeftCopiesBackOnALatinPage() {
        QFETCH(QString, font);
        QFETCH(QString, text);
        const QString out = path("latin-page.pdf");
        Result r = stamp(text, {"-top", "30", "-font", font},
                         VELATRIX_TEST_DATA "/corpus/minimal-document.pdf", out, "every-script");
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QStringList lines;
        for (const QString& line : pageTexts(out).value(0).split('\n')) {
            if (line.contains(text.front())) {
                lines << withoutDirectionControls(line);
            }
        }
        QCOMPARE(lines, QStringList{text});
    }

    // An emoji is drawn by a font with outlines, a grapheme cluster (a skin tone, a flag)
    // by one font, or the file fails naming the character: never a file with nothing
    // drawn. Fonts of colour bitmaps alone draw nothing in a PDF and are never used.
    void emojiAreDrawnOrRefused_data() {
        QTest::addColumn<QString>("fonts"); // the tests' font configuration
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("named");
        // Symbola (outlines) beside Noto Color Emoji (colour bitmaps alone) and Noto CJK.
        QTest::newRow("outline emoji font")
            << "cjk-and-emoji" << QString::fromUtf8("A🦉B") << 0 << "";
        QTest::newRow("skin tone from one font")
            << "cjk-and-emoji" << QString::fromUtf8("ok 👍🏽") << 0 << "";
        QTest::newRow("flag from one font")
            << "cjk-and-emoji" << QString::fromUtf8("🇩🇪 x") << 0 << "";
        QTest::newRow("no font has it")
            << "cjk-and-emoji" << QString::fromUtf8("A🫨B") << 5 << "U+1FAE8";
        QTest::newRow("colour bitmaps alone")
            << "colour-emoji" << QString::fromUtf8("A🦉B") << 5 << "U+1F989";
    }
    void emojiAreDrawnOrRefused() {
        QFETCH(QString, fonts);
        QFETCH(QString, text);
        QFETCH(int, exitCode);
        QFETCH(QString, named);
        for (const char* font : {"/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf",
                                 "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"}) {
            QVERIFY2(QFile::exists(font),
                     qPrintable(QString(font) + " is not installed (scripts/prepare)"));
        }
        const QString out = path("emoji.pdf");
        QFile::remove(out);
        Result r =
            runCpdfWithFonts(fonts, {"-add-text", text, "-top", "60", "-font", "Helvetica",
                                     "-font-size", "40", "-color", "1 0 0", empty, "-o", out});
        QCOMPARE(r.exitCode, exitCode);
        if (exitCode != 0) {
            QVERIFY2(QString::fromUtf8(r.err).contains(named), r.err.constData());
            QVERIFY(!QFile::exists(out));
            return;
        }
        QCOMPARE(pageTexts(out).value(0).trimmed(), text);
        const QList<FontLine> embedded = embeddedFontsOf(out);
        QVERIFY(!embedded.isEmpty());
        // The emoji's cluster is not split between fonts: Symbola draws all of it.
        QVERIFY(std::any_of(embedded.begin(), embedded.end(),
                            [](const FontLine& f) { return f.name.contains("Symbola"); }));
        QVERIFY(embedded.size() <= 2);
        QVERIFY(unmappedCodes(out).isEmpty());
        // The emoji is drawn: ink as wide as the text, more than its Latin letters give.
        std::optional<QRectF> ink = inkBox(renderPage(out, 1, dir.path()), isStampRed);
        QVERIFY(ink.has_value() && ink->width() > 60);
    }

    // PDF/A documents made by Ghostscript keep their part: PDF/A-1 gets TrueType faces
    // (CIDFontType2) with /CIDSet, its version unchanged (6.1.2, 6.3.4, 6.3.5 for CIDSet);
    // transparency (6.4) is refused unless the claim is dropped; PDF/A-2 gets every code
    // mapped to Unicode (6.2.11.7, level U).
    void pdfaInputsKeepTheirPart_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("PDF/A-1 CJK and Devanagari")
            << 1 << QString::fromUtf8("承認済み हि कि Łódź") << QStringList{} << 0;
        QTest::newRow("PDF/A-1 opacity") << 1 << "Draft" << QStringList{"-opacity", "0.5"} << 2;
        QTest::newRow("PDF/A-1 opacity, claim dropped")
            << 1 << "Draft" << QStringList{"-opacity", "0.5", "-drop-pdfa"} << 0;
        QTest::newRow("PDF/A-2 scripts")
            << 2 << QString::fromUtf8("承認済み हि கொ שָׁלוֹם") << QStringList{} << 0;
    }
    void pdfaInputsKeepTheirPart() {
        QFETCH(int, part);
        QFETCH(QString, text);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        const QString input = path(QString("pdfa-%1.pdf").arg(part));
        writePdfa(input, part);
        QVERIFY(metadataOf(input).contains("pdfaid:part='" + QByteArray::number(part) + "'"));
        const QString out = path("pdfa out.pdf");
        Result r = stamp(text, QStringList{"-top", "60"} + options, input, out, "every-script");
        QCOMPARE(r.exitCode, exitCode);
        if (exitCode != 0) {
            QVERIFY2(r.err.contains("PDF/A-1") && r.err.contains("-drop-pdfa"), r.err.constData());
            QVERIFY(!QFile::exists(out));
            return;
        }
        QCOMPARE(withoutDirectionControls(pageTexts(out).value(0)), text);
        QVERIFY(unmappedCodes(out).isEmpty());
        if (options.contains("-drop-pdfa")) {
            QVERIFY(!metadataOf(out).contains("pdfaid:part"));
            QVERIFY2(r.err.contains(": warning: transparency-in-pdfa: "), r.err.constData());
            return;
        }
        QVERIFY(metadataOf(out).contains("pdfaid:part"));
        const QList<FontLine> fonts = embeddedFontsOf(out);
        QVERIFY(!fonts.isEmpty());
        QPDF doc;
        doc.processFile(QFile::encodeName(out).constData());
        for (QPDFObjectHandle& font : doc.getAllObjects()) {
            if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type0")) {
                continue;
            }
            QPDFObjectHandle descendant = font.getKey("/DescendantFonts").getArrayItem(0);
            QPDFObjectHandle descriptor = descendant.getKey("/FontDescriptor");
            QVERIFY(font.getKey("/ToUnicode").isStream());
            if (part == 1) {
                QVERIFY(descendant.getKey("/Subtype").isNameAndEquals("/CIDFontType2"));
                QVERIFY(descriptor.getKey("/FontFile2").isStream());
                // One bit for each CID the content uses: the set is as long as the last one.
                QPDFObjectHandle cidSet = descriptor.getKey("/CIDSet");
                QVERIFY(cidSet.isStream());
                QVERIFY(cidSet.getStreamData()->getSize() >= 1);
            }
        }
        if (part == 1) {
            QCOMPARE(declaredVersion(out), QByteArray("1.4"));
        }
    }

    // A few CJK characters add little to a file whatever the font's outlines: the subset of
    // a CFF font keeps no empty glyph slots.
    void cjkStampsStaySmall_data() {
        QTest::addColumn<QString>("fontFile");
        QTest::addColumn<QString>("type");
        QTest::newRow("CFF (Noto Sans CJK)")
            << "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
            << "CID Type 0C";
        QTest::newRow("TrueType (WenQuanYi Micro Hei)")
            << "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
            << "CID TrueType";
    }
    void cjkStampsStaySmall() {
        QFETCH(QString, fontFile);
        QFETCH(QString, type);
        QVERIFY2(QFile::exists(fontFile), qPrintable(fontFile + " is not installed"));
        const QString text = QString::fromUtf8("承認済み 東京");
        const QString out = path("cjk.pdf");
        Result r = stamp(text, {"-top", "60", "-font-file", fontFile}, empty, out);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const qint64 growth = QFileInfo(out).size() - QFileInfo(empty).size();
        QVERIFY2(growth <= 15 * 1024, qPrintable(QString::number(growth)));
        QCOMPARE(pageTexts(out).value(0).trimmed(), text);
        const QList<FontLine> fonts = embeddedFontsOf(out);
        QCOMPARE(fonts.size(), 1);
        QVERIFY2(fonts[0].type.startsWith(type), qPrintable(fonts[0].type));
        // The glyphs are drawn, not blank slots: the stamp has ink across its width.
        std::optional<QRectF> ink = inkBox(renderPage(out, 1, dir.path()), isStampRed);
        QVERIFY(ink.has_value() && ink->width() > 100);
    }

    // Text kept inside the page is kept inside by its ink: an italic f reaching beyond its
    // advance at the right edge, a j or f hanging left of its origin at the left edge, for the
    // standard fonts and an embedded italic font alike.
    void inkStaysInsideAtEachEdge_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("edge");
        const QString italic = "/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf";
        QTest::newRow("right, Times-Italic")
            << QStringList{"-right", "0", "-font", "Times-Italic"} << "leaf"
            << "right";
        QTest::newRow("left, Times-Italic")
            << QStringList{"-left", "0", "-font", "Times-Italic"} << "fjord"
            << "left";
        QTest::newRow("top right, Times-BoldItalic")
            << QStringList{"-topright", "0", "-font", "Times-BoldItalic"} << "Éf"
            << "top right";
        QTest::newRow("bottom left, Times-Italic")
            << QStringList{"-bottomleft", "0", "-font", "Times-Italic"} << "jag"
            << "bottom left";
        QTest::newRow("right, embedded italic")
            << QStringList{"-right", "0", "-font-file", italic} << "leaf"
            << "right";
        QTest::newRow("left, embedded italic")
            << QStringList{"-left", "0", "-font-file", italic} << "fjord"
            << "left";
    }
    void inkStaysInsideAtEachEdge() {
        QFETCH(QStringList, options);
        QFETCH(QString, text);
        QFETCH(QString, edge);
        const QString out = path("edge.pdf");
        QFile::remove(out);
        Result r = runCpdf(QStringList{"-add-text", text, "-font-size", "80", "-color", "1 0 0"} +
                           options + QStringList{empty, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        std::optional<QRectF> ink = inkBox(renderPage(out, 1, dir.path()), isStampRed);
        QVERIFY(ink.has_value());
        const double tolerance = 1.5; // anti-aliasing and rounding to whole pixels
        QVERIFY2(ink->left() >= 0 && ink->right() <= 612 && ink->top() >= 0 && ink->bottom() <= 792,
                 qPrintable(QString("%1 %2 %3 %4")
                                .arg(ink->left())
                                .arg(ink->top())
                                .arg(ink->right())
                                .arg(ink->bottom())));
        // ...and as close to the edge as its ink allows.
        if (edge.contains("right")) {
            QVERIFY2(ink->right() > 612 - tolerance - 1, qPrintable(QString::number(ink->right())));
        }
        if (edge.contains("left")) {
            QVERIFY2(ink->left() < tolerance + 1, qPrintable(QString::number(ink->left())));
        }
        if (edge.contains("top")) {
            QVERIFY2(ink->bottom() > 792 - tolerance - 1,
                     qPrintable(QString::number(ink->bottom())));
        }
        if (edge.contains("bottom")) {
            QVERIFY2(ink->top() < tolerance + 1, qPrintable(QString::number(ink->top())));
        }
    }
};

QTEST_GUILESS_MAIN(TestScripts)
#include "tst_scripts.moc"
