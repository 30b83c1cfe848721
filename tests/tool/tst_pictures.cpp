// Picture stamps (-add-image): every kind of picture lands where its position puts it on
// rotated and cropped pages, at its size, embedded once; pictures that cannot be read safely
// are refused before any PDF is touched.

#include "CpdfHarness.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <zlib.h>
// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <cmath>
#include <set>

using namespace harness;

namespace {

// Every picture the tests make shows a red area 60 x 30 points at -scale 1; the PNG files
// with transparency are 80 x 50 points, the red area inside a transparent margin.
constexpr double kWidth = 60;
// Together with kWidth, this is the size in points of the red area at -scale 1, which every
// position check expects.
constexpr double kHeight = 30;
// Width in points of the transparent margin around the red area in the PNG files with alpha; in
// those files one pixel spans one point at -scale 1.
constexpr double kMargin = 10;
// How far, in points, each edge of the ink found may lie from where it is expected.
constexpr double kTolerance = 2.0;

// PNG stores chunk lengths, CRCs and the header's width and height most significant byte first; 80
// becomes the bytes 0, 0, 0, 80.
QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
    }
    return bytes;
}

// Builds one PNG chunk. The length counts the data alone, while the CRC covers the type and the
// data, as PNG requires.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    const QByteArray typed = type + data;
    const quint32 crc = crc32(0, reinterpret_cast<const Bytef*>(typed.constData()),
                              static_cast<uInt>(typed.size()));
    return bigEndian(static_cast<quint32>(data.size())) + typed + bigEndian(crc);
}

// Everything png() needs to write one file; each optional chunk is written only when its field is
// set.
struct PngFixture {
    quint32 width = 0;
    quint32 height = 0;
    int depth = 8;
    int colourType = 6;       // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGB and alpha
    // Each row begins with a filter byte, which rows() always sets to 0.
    QByteArray rows;          // filter byte and samples of each row
    QByteArray palette;       // PLTE
    QByteArray transparency;  // tRNS
    double pixelsPerInch = 0; // pHYs, when above 0
};

// Sets the fields every fixture needs; palette, transparency and resolution are left for the
// caller.
PngFixture pngFixture(quint32 width, quint32 height, int depth, int colourType, QByteArray rows) {
    PngFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.depth = depth;
    fixture.colourType = colourType;
    fixture.rows = std::move(rows);
    return fixture;
}

// Writes the signature, IHDR, the optional pHYs, PLTE and tRNS, then one IDAT and IEND. This is
// the order PNG requires: PLTE before tRNS, and both before the image data.
QByteArray png(const PngFixture& fixture) {
    QByteArray header = bigEndian(fixture.width) + bigEndian(fixture.height);
    header += static_cast<char>(fixture.depth);
    header += static_cast<char>(fixture.colourType);
    // Compression, filter and interlace methods are all 0: the only compression and filter methods
    // PNG defines, and no interlacing.
    header += QByteArray(3, '\0');
    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    file += pngChunk("IHDR", header);
    if (fixture.pixelsPerInch > 0) {
        // pHYs counts pixels per metre: 144 / 0.0254 is about 5669.3, stored as 5669. The last
        // byte, 1, states that the unit is the metre.
        const quint32 perMetre = static_cast<quint32>(std::lround(fixture.pixelsPerInch / 0.0254));
        file += pngChunk("pHYs", bigEndian(perMetre) + bigEndian(perMetre) + QByteArray(1, '\1'));
    }
    if (!fixture.palette.isEmpty()) {
        file += pngChunk("PLTE", fixture.palette);
    }
    if (!fixture.transparency.isEmpty()) {
        file += pngChunk("tRNS", fixture.transparency);
    }
    // What remains after the four-byte size is a zlib stream, which is what IDAT holds.
    file += pngChunk("IDAT", qCompress(fixture.rows).mid(4)); // qCompress puts the size first
    file += pngChunk("IEND", {});
    return file;
}

// The pixels of a w x h picture with a transparent margin of m pixels around a red middle.
// sample(red, opaque) gives one pixel's bytes.
QByteArray rows(int w, int h, int margin, const std::function<QByteArray(bool)>& sample) {
    // Each row is a 0 filter byte followed by w samples. With w 80, h 50 and margin 10, x from 10
    // to 69 and y from 10 to 39 are inside, a 60 x 30 middle.
    QByteArray data;
    for (int y = 0; y < h; ++y) {
        data += '\0';
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= margin && x < w - margin && y >= margin && y < h - margin;
            data += sample(inside);
        }
    }
    return data;
}

// A red 60 x 30 middle inside a margin of 10 pixels that is red too, but fully transparent:
// where transparency is lost, the margin shows.
QByteArray pngWithAlpha() {
    // Eight-bit RGBA: each pixel is red, with alpha fully opaque inside and zero in the margin.
    return png(pngFixture(80, 50, 8, 6, rows(80, 50, 10, [](bool opaque) {
                              return QByteArray("\xff\x00\x00", 3) + (opaque ? '\xff' : '\x00');
                          })));
}

QByteArray pngPaletted() {
    // Palette index 0 paints the middle and index 1 the margin. tRNS gives the alpha of the
    // entries in order, so index 1 is the transparent colour.
    PngFixture fixture = pngFixture(80, 50, 8, 3, rows(80, 50, 10, [](bool opaque) {
                                        return QByteArray(1, opaque ? '\0' : '\1');
                                    }));
    fixture.palette = QByteArray("\xff\x00\x00\xff\x00\x00", 6);
    fixture.transparency = QByteArray("\xff\x00", 2);
    return png(fixture);
}

// Sixteen bits per sample: six bytes of colour and two of alpha per pixel, with the alpha zero in
// the margin.
QByteArray png16Bit() {
    return png(pngFixture(80, 50, 16, 6, rows(80, 50, 10, [](bool opaque) {
                              return QByteArray("\xff\xff\x00\x00\x00\x00", 6) +
                                     (opaque ? QByteArray("\xff\xff", 2) : QByteArray(2, '\0'));
                          })));
}

// Grey cannot be red: a grey picture is dark grey, found by a test of its own.
QByteArray pngGrey() {
    // Colour type 0, with one sample per pixel and no margin: 60 x 30 pixels.
    PngFixture fixture =
        pngFixture(60, 30, 8, 0, rows(60, 30, 0, [](bool) { return QByteArray(1, '\x40'); }));
    return png(fixture);
}

// At 144 pixels an inch, 120 x 60 pixels are 60 x 30 points.
QByteArray pngAt144Dpi() {
    // Colour type 2: three bytes per pixel, no alpha and no margin.
    PngFixture fixture = pngFixture(
        120, 60, 8, 2, rows(120, 60, 0, [](bool) { return QByteArray("\xff\x00\x00", 3); }));
    fixture.pixelsPerInch = 144;
    return png(fixture);
}

// The JPEG variants the tests write: baseline RGB, progressive RGB, four-component CMYK and
// one-component grey.
enum class JpegKind { Rgb, Progressive, AdobeCmyk, Grey };

// A 60 x 30 JPEG of one colour, written by libjpeg: red, or for grey dark grey. CMYK is
// written inverted, as Adobe's programs write it (libjpeg adds the Adobe segment).
QByteArray jpeg(JpegKind kind, int width = 60, int height = 30) {
    // libjpeg's standard error manager ends the process on a fatal error, so the calls below are
    // not checked one by one.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer and sets buffer and size when compression
    // finishes; the buffer is released below with free().
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    QByteArray pixel;
    switch (kind) {
    case JpegKind::AdobeCmyk:
        info.input_components = 4;
        info.in_color_space = JCS_CMYK;
        pixel = QByteArray("\xff\x00\x00\xff", 4); // C 0, M 1, Y 1, K 0, inverted
        break;
    case JpegKind::Grey:
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        pixel = QByteArray(1, '\x40');
        break;
    default:
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        pixel = QByteArray("\xff\x00\x00", 3);
        break;
    }
    // jpeg_set_defaults reads in_color_space, so the colour space must be set before it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (kind == JpegKind::Progressive) {
        // Progressive scans replace the single baseline scan, so this file takes a different
        // decoding path.
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    // Every pixel has the same colour, so one row serves for every scanline.
    QByteArray row = pixel.repeated(width);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rowPointer = reinterpret_cast<JSAMPROW>(row.data());
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    // Only after jpeg_finish_compress do buffer and size hold the whole file, so the copy comes
    // after it.
    jpeg_finish_compress(&info);
    QByteArray file(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    jpeg_destroy_compress(&info);
    free(buffer);
    return file;
}

// 80 x 40 CSS pixels are 60 x 30 points.
const QByteArray kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80\" height=\"40\">"
                        "<rect width=\"80\" height=\"40\" fill=\"#ff0000\"/></svg>";

// Dark and nearly neutral: each channel below 110 and within 20 of the others. The grey fixtures'
// value of 64 passes and red does not, but black text would pass too, which is why greyPictures
// stamps pages without body text.
bool isGrey(QRgb pixel) {
    return qRed(pixel) < 110 && qGreen(pixel) < 110 && qBlue(pixel) < 110 &&
           std::abs(qRed(pixel) - qGreen(pixel)) < 20 && std::abs(qRed(pixel) - qBlue(pixel)) < 20;
}

// On a failed open or a short write, the failing check records the failure and returns from this
// helper.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// One page shape of the fixture, with the size the viewer shows after cropping and rotation.
struct Shape {
    const char* name;
    FixturePage page;
    double width; // as the viewer shows it
    double height;
};

// Page shapes, each with a line of black body text (or none).
QList<Shape> shapes(bool bodyText = true) {
    QList<Shape> list;
    // Adds one shape. The shown width and height come from the crop box, or from the media box
    // when there is none, and are swapped when the rotation is a quarter or three quarters.
    auto add = [&](const char* name, Rect media, std::optional<Rect> crop, int rotate,
                   bool inherited) {
        FixturePage page;
        page.mediaBox = media;
        page.cropBox = crop;
        page.rotate = rotate;
        page.rotateInherited = inherited;
        page.content = bodyText ? "BT /F1 12 Tf 72 400 Td (Body) Tj ET" : "";
        const Rect shown = crop.value_or(media);
        double w = shown.urx - shown.llx, h = shown.ury - shown.lly;
        // Letter rotated 90 shows 792 x 612; the last shape's 600 x 460 crop box, rotated 270,
        // shows 460 x 600.
        if (rotate % 180 != 0) {
            std::swap(w, h);
        }
        list.append({name, page, w, h});
    };
    add("Letter", {0, 0, 612, 792}, std::nullopt, 0, false);
    add("crop box inside media box", {0, 0, 612, 792}, Rect{100, 150, 500, 650}, 0, false);
    add("rotate 90", {0, 0, 612, 792}, std::nullopt, 90, false);
    add("rotate 180", {0, 0, 595, 842}, std::nullopt, 180, false);
    // The last shape combines an offset media box, a crop box inside it and a rotation of 270
    // marked as inherited.
    add("cropped and rotated 270 inherited", {10, 10, 700, 600}, Rect{60, 40, 660, 500}, 270, true);
    return list;
}

// A box in page space with y growing upwards, so bottom is below top.
struct Edges {
    double left, bottom, right, top;
};

// Where a W x H picture goes on a w x h upright page: the position rules written out apart
// from the tool (a picture's edges take the distances).
Edges expectedBox(const QString& position, double x, double y, double w, double h, double pw,
                  double ph) {
    // For -diagonal the picture is centred and turned to the angle of the page's diagonal. The
    // expected box is the extent of its four corners after turning about the centre.
    if (position == "-diagonal") {
        // On a Letter page, atan2(792, 612) is about 52.3 degrees.
        const double angle = std::atan2(h, w), c = std::cos(angle), s = std::sin(angle);
        // Starts outside any page, so the first corner replaces every edge.
        Edges e{1e9, 1e9, -1e9, -1e9};
        for (double px : {-pw / 2, pw / 2}) {
            for (double py : {-ph / 2, ph / 2}) {
                const double u = w / 2 + c * px - s * py, v = h / 2 + s * px + c * py;
                e = {std::min(e.left, u), std::min(e.bottom, v), std::max(e.right, u),
                     std::max(e.top, v)};
            }
        }
        return e;
    }
    // Centred on both axes unless the position says otherwise, as with -center.
    double left = w / 2 - pw / 2, bottom = h / 2 - ph / 2;
    // Positions ending in left or right take x from that edge; -top and -bottom instead shift the
    // centred picture by x. For example, -bottomright "40 20" on Letter, for a 60 x 30 picture,
    // gives left 612 - 40 - 60 = 512 and bottom 20.
    if (position.endsWith("left")) {
        left = x;
    } else if (position.endsWith("right")) {
        left = w - x - pw;
    } else if (position == "-top" || position == "-bottom") {
        left = w / 2 + x - pw / 2;
    }
    // The vertical rule mirrors the horizontal one: -right "10 -50" on Letter puts the bottom at
    // 396 - 50 - 15 = 331.
    if (position.startsWith("-top")) {
        bottom = h - y - ph;
    } else if (position.startsWith("-bottom")) {
        bottom = y;
    } else if (position == "-left" || position == "-right") {
        bottom = h / 2 + y - ph / 2;
    }
    return {left, bottom, left + pw, bottom + ph};
}

// One decimal per edge, for failure messages.
QString describe(const Edges& e) {
    return QString("[%1 %2 %3 %4]")
        .arg(e.left, 0, 'f', 1)
        .arg(e.bottom, 0, 'f', 1)
        .arg(e.right, 0, 'f', 1)
        .arg(e.top, 0, 'f', 1);
}

// The objects of each type (/Image, /Form) among a file's XObjects.
std::multiset<std::string> xobjectSubtypes(const QString& pdfPath) {
    // Reads the file with qpdf and counts every stream among its objects that states /Type
    // /XObject, whether or not a page uses it.
    QPDF pdf;
    pdf.processFile(pdfPath.toLocal8Bit().constData());
    std::multiset<std::string> subtypes;
    for (QPDFObjectHandle& object : pdf.getAllObjects()) {
        if (object.isStream() && object.getDict().getKey("/Type").isNameAndEquals("/XObject")) {
            subtypes.insert(object.getDict().getKey("/Subtype").getName());
        }
    }
    return subtypes;
}

} // namespace

// Stamps the pictures initTestCase writes onto multi-page fixtures. It checks, by rendering, by
// counting objects and by reading error messages, where they land, how they are embedded and what
// is refused.
class TestPictures : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString shapesFixture;
    QString emptyShapesFixture; // the same shapes without body text
    QString threePages;
    // Keyed by the file names initTestCase writes, such as "png-alpha.png"; each value is the full
    // path.
    QMap<QString, QString> pictures; // kind -> file

    QString path(const QString& name) const { return dir.filePath(name); }

    // Compares the picture's ink on each page of the stamped shapes with where it belongs: a
    // pw x ph box, its ink inside a transparent margin.
    QStringList misplaced(const QString& out, const QString& position, double x, double y,
                          double pw, double ph, const std::function<bool(QRgb)>& ink,
                          double margin = 0) {
        // Returns one message per shape whose ink is missing or has an edge more than kTolerance
        // points from where it belongs; an empty list means every page is right.
        QStringList failures;
        const QList<Shape> list = shapes();
        for (int i = 0; i < list.size(); ++i) {
            const Shape& s = list[i];
            // The box of the whole picture, margin included.
            Edges want = expectedBox(position, x, y, s.width, s.height, pw, ph);
            // A turned picture's box cannot simply be shrunk, so the ink's smaller box is itself
            // turned and centred.
            if (position == "-diagonal") {
                // Centred: the ink is a smaller box, centred as well.
                want = expectedBox(position, x, y, s.width, s.height, pw - 2 * margin,
                                   ph - 2 * margin);
            } else {
                // Elsewhere the ink lies margin points inside each edge: an 80 x 50 picture at
                // -topleft 30 puts its 60 x 30 ink at left 40.
                want = {want.left + margin, want.bottom + margin, want.right - margin,
                        want.top - margin};
            }
            // Page i + 1 is shape i, since the fixtures are written in the order shapes() returns.
            const QImage image = renderPage(out, i + 1, dir.path());
            const auto box = inkBox(image, ink);
            if (!box) {
                failures
                    << QString("%1: no picture found, expected %2").arg(s.name, describe(want));
                continue;
            }
            const Edges got{box->left(), box->top(), box->right(), box->bottom()};
            // Any edge out of tolerance fails the shape, with both boxes in the message.
            if (std::fabs(got.left - want.left) > kTolerance ||
                std::fabs(got.right - want.right) > kTolerance ||
                std::fabs(got.bottom - want.bottom) > kTolerance ||
                std::fabs(got.top - want.top) > kTolerance) {
                failures << QString("%1: picture at %2, expected %3")
                                .arg(s.name, describe(got), describe(want));
            }
        }
        return failures;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        shapesFixture = path("shapes.pdf");
        QList<FixturePage> pages;
        // Page order follows shapes(), which misplaced relies on.
        for (const Shape& s : shapes()) {
            pages.append(s.page);
        }
        writeFixture(shapesFixture, pages);
        pages.clear();
        // The same shapes without body text, for pictures whose ink test would also match black
        // text.
        for (const Shape& s : shapes(false)) {
            pages.append(s.page);
        }
        emptyShapesFixture = path("empty shapes.pdf");
        writeFixture(emptyShapesFixture, pages);
        FixturePage plain;
        plain.content = "BT /F1 12 Tf 72 400 Td (Body text) Tj ET";
        threePages = path("three pages.pdf");
        // Three identical pages, for tests that count objects or read one page's text.
        writeFixture(threePages, {plain, plain, plain});

        // Each file name doubles as its key in pictures.
        const QMap<QString, QByteArray> files{
            {"png-alpha.png", pngWithAlpha()},
            {"png-paletted.png", pngPaletted()},
            {"png-16-bit.png", png16Bit()},
            {"png-grey.png", pngGrey()},
            {"png-144-dpi.png", pngAt144Dpi()},
            {"jpeg-rgb.jpg", jpeg(JpegKind::Rgb)},
            {"jpeg-progressive.jpg", jpeg(JpegKind::Progressive)},
            {"jpeg-cmyk.jpg", jpeg(JpegKind::AdobeCmyk)},
            {"jpeg-grey.jpg", jpeg(JpegKind::Grey)},
            {"drawing.svg", kSvg},
        };
        for (auto it = files.begin(); it != files.end(); ++it) {
            writeFile(path(it.key()), it.value());
            pictures[it.key()] = path(it.key());
        }
        // A PDF page whose visible area (its crop box, inside a larger media box) is red, with
        // a word in its own font; once upright, once shown turned by /Rotate.
        FixturePage upright;
        // The crop box is 60 x 30 at 50, 50, inside a page painted red all over, so only a 60 x 30
        // red area with a black word is visible.
        upright.mediaBox = {0, 0, 300, 200};
        upright.cropBox = Rect{50, 50, 110, 80};
        upright.content = "1 0 0 rg 0 0 300 200 re f 0 g BT /F1 6 Tf 55 60 Td (Inside) Tj ET";
        FixturePage turned = upright;
        // This crop box is 30 x 60, and /Rotate 90 shows it as 60 x 30 again.
        turned.cropBox = Rect{50, 50, 80, 110};
        turned.rotate = 90;
        turned.content = "1 0 0 rg 0 0 300 200 re f 0 g BT /F1 6 Tf 60 55 Td (Turned) Tj ET";
        // page.pdf has two pages; -stamp-page 2 picks the turned one.
        writeFixture(path("page.pdf"), {upright, turned});
        pictures["page.pdf"] = path("page.pdf");
    }

    // Each kind of picture at each kind of position, on plain, cropped and rotated pages: the
    // red area lands exactly where the position puts a 60 x 30 point box.
    void everyKindAtEveryPosition_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("distance");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("margin");
        struct Kind {
            const char* name;
            const char* file;
            QStringList extra;
            double margin;
        };
        // The margin is kMargin for the files with a transparent margin, and 0 where the red fills
        // the whole picture.
        const Kind kinds[] = {
            {"PNG with alpha", "png-alpha.png", {}, kMargin},
            {"PNG paletted with a transparent colour", "png-paletted.png", {}, kMargin},
            {"PNG 16-bit with alpha", "png-16-bit.png", {}, kMargin},
            {"PNG stating 144 dpi", "png-144-dpi.png", {}, 0},
            {"JPEG RGB", "jpeg-rgb.jpg", {}, 0},
            {"JPEG progressive", "jpeg-progressive.jpg", {}, 0},
            {"JPEG CMYK inverted", "jpeg-cmyk.jpg", {}, 0},
            {"SVG", "drawing.svg", {}, 0},
            {"PDF page", "page.pdf", {}, 0},
            {"PDF page turned by its /Rotate", "page.pdf", {"-stamp-page", "2"}, 0},
        };
        struct Where {
            const char* position;
            const char* distance;
            double x, y;
        };
        // A single distance serves both axes, as "30" gives 30, 30 for -topleft; for -top it is
        // the distance from the top edge only. -diagonal takes no distance.
        const Where places[] = {
            {"-topleft", "30", 30, 30},    {"-bottomright", "40 20", 40, 20}, {"-top", "25", 0, 25},
            {"-right", "10 -50", 10, -50}, {"-diagonal", "", 0, 0},
        };
        // Ten kinds at five places give fifty rows.
        for (const Kind& kind : kinds) {
            for (const Where& where : places) {
                QTest::addRow("%s %s", kind.name, where.position)
                    << QString(kind.file) << kind.extra << where.position << where.distance
                    << where.x << where.y << kind.margin;
            }
        }
    }
    void everyKindAtEveryPosition() {
        QFETCH(QString, picture);
        QFETCH(QStringList, extra);
        QFETCH(QString, position);
        QFETCH(QString, distance);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, margin);
        const QString out = path("placed.pdf");
        QFile::remove(out);
        QStringList args{"-add-image", pictures[picture]};
        args << extra << position;
        // -diagonal has an empty distance and gets no argument for it.
        if (!distance.isEmpty()) {
            args << distance;
        }
        Result r = runCpdf(args << shapesFixture << "-o" << out);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // With a margin the picture is 80 x 50, and misplaced looks for the 60 x 30 ink inside it.
        const QStringList failures = misplaced(out, position, x, y, kWidth + 2 * margin,
                                               kHeight + 2 * margin, isStampRed, margin);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n")));
    }

    // Grey pictures stay grey (one component, not read as RGB).
    void greyPictures_data() {
        QTest::addColumn<QString>("picture");
        QTest::newRow("PNG grey") << "png-grey.png";
        QTest::newRow("JPEG grey") << "jpeg-grey.jpg";
    }
    void greyPictures() {
        QFETCH(QString, picture);
        const QString out = path("grey.pdf");
        QFile::remove(out);
        // Stamped on the shapes without body text, since isGrey would also match black text.
        Result r = runCpdf(
            {"-add-image", pictures[picture], "-bottomleft", "50", emptyShapesFixture, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // No margin here: the grey fills the whole picture.
        const QStringList failures = misplaced(out, "-bottomleft", 50, 50, kWidth, kHeight, isGrey);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n")));
    }

    // The three pictures all measure 60 x 30 points at -scale 1, so each size option must scale
    // both sides alike.
    void sizeOptions_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QStringList>("size");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // Points per millimetre, about 2.835: -width 80mm gives about 226.8 points wide and,
        // keeping the 2:1 shape, about 113.4 high.
        const double mm = 72 / 25.4;
        for (const char* picture : {"png-144-dpi.png", "jpeg-rgb.jpg", "page.pdf"}) {
            QTest::addRow("%s -scale 2", picture)
                << picture << QStringList{"-scale", "2"} << 2 * kWidth << 2 * kHeight;
            QTest::addRow("%s -scale 0.5", picture)
                << picture << QStringList{"-scale", "0.5"} << kWidth / 2 << kHeight / 2;
            // A width of 150 keeps the 2:1 shape, so the height is 75; a height of 100 likewise
            // gives 200 wide.
            QTest::addRow("%s -width in points", picture)
                << picture << QStringList{"-width", "150"} << 150.0 << 75.0;
            QTest::addRow("%s -width in mm", picture)
                << picture << QStringList{"-width", "80mm"} << 80 * mm << 40 * mm;
            QTest::addRow("%s -height", picture)
                << picture << QStringList{"-height", "100"} << 200.0 << 100.0;
        }
    }
    void sizeOptions() {
        QFETCH(QString, picture);
        QFETCH(QStringList, size);
        QFETCH(double, width);
        QFETCH(double, height);
        const QString out = path("sized.pdf");
        QFile::remove(out);
        Result r = runCpdf(QStringList{"-add-image", pictures[picture]} + size +
                           QStringList{"-topleft", "20", shapesFixture, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // The top-left corner stays 20 points from the page's top left, whatever the size.
        const QStringList failures = misplaced(out, "-topleft", 20, 20, width, height, isStampRed);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n")));
    }

    // However many pages show it, a picture is one object in the output (with its soft mask),
    // in an appended update and in a full copy alike; every page names that one object.
    void embeddedOnceForAllPages_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("images");
        QTest::addColumn<int>("forms");
        // Each kind runs twice: as an update appended to the file, and as a full copy written with
        // -rewrite.
        for (const char* how : {"appended", "rewritten"}) {
            const QStringList extra =
                QString(how) == "rewritten" ? QStringList{"-rewrite"} : QStringList{};
            // The PNG with alpha needs two image objects, the picture and its soft mask, and the
            // JPEG needs one. The PDF page and the SVG become forms, with no images.
            QTest::addRow("PNG with alpha, %s", how) << "png-alpha.png" << extra << 2 << 0;
            QTest::addRow("JPEG, %s", how) << "jpeg-rgb.jpg" << extra << 1 << 0;
            QTest::addRow("PDF page, %s", how) << "page.pdf" << extra << 0 << 1;
            QTest::addRow("SVG, %s", how) << "drawing.svg" << extra << 0 << 1;
        }
    }
    void embeddedOnceForAllPages() {
        QFETCH(QString, picture);
        QFETCH(QStringList, extra);
        QFETCH(int, images);
        QFETCH(int, forms);
        const QString out = path("once.pdf");
        QFile::remove(out);
        Result r = runCpdf(QStringList{"-add-image", pictures[picture], "-topleft", "20"} + extra +
                           QStringList{threePages, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const std::multiset<std::string> subtypes = xobjectSubtypes(out);
        QCOMPARE(static_cast<int>(subtypes.count("/Image")), images);
        // The SVG's own drawing may hold forms of its own: at least one form, and every page
        // names the same one.
        QVERIFY(static_cast<int>(subtypes.count("/Form")) >= forms);
        QPDF pdf;
        pdf.processFile(out.toLocal8Bit().constData());
        // Collects the object ids named in any page's /XObject dictionary, inherited resources
        // included. A single id across all pages means every page names the same object and
        // nothing else.
        std::set<QPDFObjGen> named;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            QPDFObjectHandle xobjects = page.getAttribute("/Resources", false).getKey("/XObject");
            QVERIFY(xobjects.isDictionary());
            for (const auto& [name, object] : xobjects.ditems()) {
                named.insert(object.getObjGen());
            }
        }
        QCOMPARE(static_cast<int>(named.size()), 1);
        // qpdf --check must also find the output well formed.
        Result check = runProgram("qpdf", {"--check", out});
        QVERIFY2(check.exitCode == 0, check.out.constData());
    }

    // A PDF page keeps its own fonts: its words are in the output's text, next to the page's.
    void pdfPageKeepsItsText() {
        const QString out = path("with words.pdf");
        Result r = runCpdf(
            {"-add-image", pictures["page.pdf"], "-scale", "3", "-center", threePages, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // Index 1 is the second page.
        const QString text = pageTexts(out).value(1);
        QVERIFY2(text.contains("Inside") && text.contains("Body text"), qPrintable(text));
    }

    // Opacity, turning and drawing underneath apply to pictures as to text.
    void drawingOptions() {
        const QString out = path("options.pdf");
        // Half opacity: red over white shows pink.
        Result r = runCpdf({"-add-image", pictures["jpeg-rgb.jpg"], "-opacity", "0.5", "-topleft",
                            "20", shapesFixture, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QStringList failures = misplaced(out, "-topleft", 20, 20, kWidth, kHeight, [](QRgb p) {
            return qRed(p) > 230 && qGreen(p) > 100 && qGreen(p) < 160 && qBlue(p) > 100 &&
                   qBlue(p) < 160;
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n")));
        // Turned a quarter about its centre: 30 wide, 60 high.
        QFile::remove(out);
        // Turned 90 and centred, the 60 x 30 ink becomes 30 wide and 60 high. It is centred just
        // like the whole picture, so no margin is passed.
        r = runCpdf({"-add-image", pictures["png-alpha.png"], "-rotate", "90", "-center",
                     shapesFixture, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        failures = misplaced(out, "-center", 0, 0, kHeight, kWidth, isStampRed);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n")));
        // Underneath, a page that paints itself black hides the picture.
        const QString black = path("black page.pdf");
        FixturePage page;
        // Fills the whole Letter page with black.
        page.content = "0 g 0 0 612 792 re f";
        writeFixture(black, {page});
        QFile::remove(out);
        r = runCpdf({"-add-image", pictures["jpeg-rgb.jpg"], "-underneath", black, "-o", out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // No red ink may be seen anywhere on the page.
        QVERIFY(!inkBox(renderPage(out, 1, dir.path()), isStampRed));
    }

    // Pictures that cannot be read, or must not be: a bad command line naming the file and
    // why, nothing written, and nothing read beyond the file itself.
    void picturesRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("reason");
        const QByteArray goodPng = pngWithAlpha();
        // Progressive and 400 x 300, so that two thirds of the file and its first 200 bytes cut it
        // at different points.
        const QByteArray goodJpeg = jpeg(JpegKind::Progressive, 400, 300);
        QTest::newRow("PNG cut short") << goodPng.left(goodPng.size() / 2) << "cut.png"
                                       << QStringList{} << "cannot be read as a PNG image";
        // The signature and IHDR take 33 bytes, and this file has no pHYs, PLTE or tRNS. IDAT's
        // data therefore starts at byte 41, so byte 50 lies inside it, and flipping bits there
        // breaks the chunk's CRC.
        QByteArray badCrc = goodPng;
        badCrc[50] = static_cast<char>(badCrc[50] ^ 0x55); // inside the image data
        QTest::newRow("PNG with damaged data")
            << badCrc << "crc.png" << QStringList{} << "cannot be read as a PNG image";
        // A header claiming 100000 x 100000 pixels, a few bytes of data.
        PngFixture huge = pngFixture(100000, 100000, 8, 2, QByteArray(100, '\0'));
        QTest::newRow("PNG of huge dimensions")
            << png(huge) << "huge.png" << QStringList{} << "100000 x 100000 pixels";
        // 20000 x 20000 grey pixels, 400 million in all.
        PngFixture many = pngFixture(20000, 20000, 8, 0, QByteArray(100, '\0'));
        QTest::newRow("PNG of too many pixels")
            << png(many) << "many.png" << QStringList{} << "20000 x 20000 pixels";
        QTest::newRow("JPEG cut short") << goodJpeg.left(goodJpeg.size() * 2 / 3) << "cut.jpg"
                                        << QStringList{} << "cannot be read as a JPEG image";
        QTest::newRow("JPEG header alone")
            << goodJpeg.left(200) << "header.jpg" << QStringList{} << "cannot be read as a JPEG";
        // The frame header's height and width (big endian) after its precision byte.
        QByteArray hugeJpeg = jpeg(JpegKind::Rgb);
        // The baseline frame marker; the RGB file is not progressive, so it has one.
        const qsizetype frame = hugeJpeg.indexOf(QByteArray("\xff\xc0", 2));
        QVERIFY(frame > 0);
        // Skipping the two marker bytes, the two length bytes and the precision byte, the height
        // and width are overwritten.
        hugeJpeg.replace(frame + 5, 4, QByteArray("\xea\x60\xea\x60", 4)); // 60000 x 60000
        QTest::newRow("JPEG of huge dimensions")
            << hugeJpeg << "huge.jpg" << QStringList{} << "60000 x 60000 pixels";
        // Declares the xlink namespace, so the xlink:href row still parses as XML.
        const QByteArray svgHead = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                   "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"80\" "
                                   "height=\"40\">";
        // Each SVG row refers to something outside the file, and the message must quote that
        // reference.
        QTest::newRow("SVG with a file of the system")
            << svgHead + "<image href=\"file:///etc/hostname\" width=\"9\" height=\"9\"/></svg>"
            << "system.svg" << QStringList{} << "file:///etc/hostname";
        QTest::newRow("SVG with a file beside it")
            << svgHead + "<image xlink:href='secret.png' width='9' height='9'/></svg>"
            << "beside.svg" << QStringList{} << "secret.png";
        QTest::newRow("SVG with an address")
            << svgHead + "<rect width='9' height='9' fill='url(http://example.com/p#x)'/></svg>"
            << "address.svg" << QStringList{} << "http://example.com/p#x";
        QTest::newRow("SVG with a style sheet from outside")
            << svgHead + "<style>@import 'http://example.com/a.css';</style></svg>"
            << "import.svg" << QStringList{} << "@import";
        QTest::newRow("SVG with an external entity")
            << "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"/etc/passwd\">]>" +
                   svgHead + "<text>&x;</text></svg>"
            << "entity.svg" << QStringList{} << "external entity";
        // Without a width or height, no size in points can be derived.
        QTest::newRow("SVG without a size")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"9\" "
                          "height=\"9\"/></svg>")
            << "sizeless.svg" << QStringList{} << "states no size";
        QTest::newRow("SVG that is not XML") << QByteArray("<svg <<<") << "broken.svg"
                                             << QStringList{} << "cannot be read as an SVG";
        // page.pdf has only two pages; it is the fixture already written, so no bytes are written
        // for this row.
        QTest::newRow("a page the PDF does not have")
            << QByteArray() << "page.pdf" << QStringList{"-stamp-page", "3"} << "no page 3";
        QTest::newRow("-stamp-page for an image")
            << goodPng << "page-of.png" << QStringList{"-stamp-page", "1"} << "-stamp-page";
        QTest::newRow("a PDF that is not one") << QByteArray("%PDF-1.7\ngarbage") << "bad.pdf"
                                               << QStringList{} << "cannot be read as a PDF";
        // Zero bytes match none of the four kinds, whatever the file's extension.
        QTest::newRow("an empty file")
            << QByteArray() << "empty.png" << QStringList{} << "is not a PNG, JPEG, SVG or PDF";
        QTest::newRow("a text file") << QByteArray("hello\n") << "note.txt" << QStringList{}
                                     << "is not a PNG, JPEG, SVG or PDF";
        // An empty name leaves the path at missing.png, which is never written.
        QTest::newRow("a missing file")
            << QByteArray() << "" << QStringList{} << "image file does not exist";
    }
    void picturesRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QStringList, extra);
        QFETCH(QString, reason);
        QString picture = path("missing.png");
        if (name == "page.pdf") {
            picture = pictures[name];
        } else if (!name.isEmpty()) {
            picture = path("refused " + name);
            writeFile(picture, bytes);
        }
        const QString out = path("refused.pdf");
        Result r = runCpdf(QStringList{"-add-image", picture} + extra +
                           QStringList{threePages, "-o", out});
        // Every refusal is a bad command line, exit code 2, however the picture fails.
        QCOMPARE(r.exitCode, 2);
        const QString err = QString::fromUtf8(r.err);
        // Exactly one line, beginning with the program name and then the picture's path.
        QVERIFY2(err.startsWith("cpdf: " + picture + ": ") && err.count('\n') == 1,
                 qPrintable(err));
        QVERIFY2(err.contains(reason), qPrintable(err));
        QVERIFY(!QFile::exists(out));
    }

    // The SVG library is loaded only when an SVG stamp is drawn: where it cannot be loaded
    // (CPDF_SVG_LIBRARY names one that is missing, or a library without its functions), text
    // and other pictures still stamp, and an SVG stamp is refused naming the file and the
    // library, nothing written.
    void svgLibraryUnavailable_data() {
        QTest::addColumn<QByteArray>("library");
        QTest::addColumn<QStringList>("stamp");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reason");
        const QByteArray missing = "libvelatrix-no-such-svg.so.2";
        // zlib's library can be loaded, but it lacks the SVG function.
        const QByteArray withoutSvg = "libz.so.1";
        QTest::newRow("text, library missing")
            << missing << QStringList{"-add-text", "Paid", "-font", "Helvetica"} << 0 << QString();
        QTest::newRow("PNG, library missing")
            << missing << QStringList{"-add-image", "png-alpha.png"} << 0 << QString();
        QTest::newRow("PDF page, library missing")
            << missing << QStringList{"-add-image", "page.pdf"} << 0 << QString();
        QTest::newRow("SVG, library missing")
            << missing << QStringList{"-add-image", "drawing.svg"} << 2
            << QString("cannot be drawn: the SVG library " + missing + " cannot be loaded");
        QTest::newRow("SVG, library without its functions")
            << withoutSvg << QStringList{"-add-image", "drawing.svg"} << 2
            << QString("cannot be drawn: the SVG library " + withoutSvg +
                       " lacks the function rsvg_handle_new_from_data");
    }
    void svgLibraryUnavailable() {
        QFETCH(QByteArray, library);
        QFETCH(QStringList, stamp);
        QFETCH(int, exitCode);
        QFETCH(QString, reason);
        // Arguments that name a picture are replaced by its path; others, such as "-add-text", are
        // kept.
        for (QString& arg : stamp) {
            arg = pictures.value(arg, arg);
        }
        const QString out = path("without svg library.pdf");
        QFile::remove(out);
        // Sets CPDF_SVG_LIBRARY for this test only and removes it on every return, including the
        // early return of a failed check.
        struct Variable {
            Variable(const QByteArray& value) { qputenv("CPDF_SVG_LIBRARY", value); }
            ~Variable() { qunsetenv("CPDF_SVG_LIBRARY"); }
        } variable(library);
        Result r = runCpdf(stamp + QStringList{threePages, "-o", out});
        QCOMPARE(r.exitCode, exitCode);
        // On success there is nothing on standard error, and all three pages are written.
        if (exitCode == 0) {
            QVERIFY2(r.err.isEmpty(), r.err.constData());
            QCOMPARE(pageCount(out), 3);
            if (stamp.first() == "-add-text") {
                QVERIFY2(pageTexts(out).value(2).contains("Paid"),
                         qPrintable(pageTexts(out).value(2)));
            }
            return;
        }
        const QString err = QString::fromUtf8(r.err);
        // stamp.last() is the SVG's full path after the replacement above.
        QVERIFY2(err.startsWith("cpdf: " + stamp.last() + ": ") && err.count('\n') == 1,
                 qPrintable(err));
        QVERIFY2(err.contains(reason), qPrintable(err));
        QVERIFY(!QFile::exists(out));
    }

    // A PDF stamp that needs a password to open is refused, like any unreadable picture.
    void passwordProtectedPdfIsRefused() {
        const QString locked = path("locked.pdf");
        // qpdf encrypts page.pdf with 256-bit keys, user password "user" and owner password
        // "owner", so opening the result needs a password.
        Result enc = runProgram(
            "qpdf", {"--encrypt", "user", "owner", "256", "--", pictures["page.pdf"], locked});
        QCOMPARE(enc.exitCode, 0);
        const QString out = path("locked out.pdf");
        Result r = runCpdf({"-add-image", locked, threePages, "-o", out});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("needs a password"), r.err.constData());
        QVERIFY(!QFile::exists(out));
    }

    void pictureOptionsOnTheCommandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("named");
        // Each row holds one bad option; "PNG" is replaced below by a real picture, so only the
        // option can be at fault.
        QTest::newRow("-scale zero") << QStringList{"-add-image", "PNG", "-scale", "0"} << "-scale";
        QTest::newRow("-scale beyond reason")
            << QStringList{"-add-image", "PNG", "-scale", "5000"} << "-scale";
        QTest::newRow("-width negative")
            << QStringList{"-add-image", "PNG", "-width", "-5"} << "-width";
        QTest::newRow("-width in an unknown unit")
            << QStringList{"-add-image", "PNG", "-width", "10cm"} << "10cm";
        QTest::newRow("-height empty")
            << QStringList{"-add-image", "PNG", "-height", "mm"} << "-height";
        // -scale and -width together are two sizes; the message must name -width, the second one.
        QTest::newRow("two sizes")
            << QStringList{"-add-image", "PNG", "-scale", "2", "-width", "9"} << "-width";
        QTest::newRow("-stamp-page zero")
            << QStringList{"-add-image", "PNG", "-stamp-page", "0"} << "-stamp-page";
        // A size belongs to pictures, and a font size to text.
        QTest::newRow("a size for a text")
            << QStringList{"-add-text", "x", "-width", "50"} << "-width";
        QTest::newRow("a font for a picture")
            << QStringList{"-add-image", "PNG", "-font-size", "20"} << "-font-size";
        QTest::newRow("picture path empty") << QStringList{"-add-image", ""} << "-add-image";
    }
    void pictureOptionsOnTheCommandLine() {
        QFETCH(QStringList, args);
        QFETCH(QString, named);
        // Only arguments that are exactly PNG are replaced, so the last row's empty path stays
        // empty.
        args.replaceInStrings(QRegularExpression("^PNG$"), pictures["png-alpha.png"]);
        const QString out = path("bad options.pdf");
        QFile::remove(out);
        Result r = runCpdf(args + QStringList{threePages, "-o", out});
        QCOMPARE(r.exitCode, 2);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.startsWith("cpdf: ") && err.count('\n') == 1, qPrintable(err));
        QVERIFY2(err.contains(named), qPrintable(err));
        QVERIFY(!QFile::exists(out));
    }
};

// QTEST_GUILESS_MAIN runs the private slots under a QCoreApplication, initTestCase first.
QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
