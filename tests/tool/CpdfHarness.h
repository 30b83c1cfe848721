#pragma once

// Shared by the tool's tests: runs the real build/cpdf and the poppler/qpdf oracles, builds
// small fixture PDFs with qpdf, and measures where a stamp landed on a rendered page.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace harness {

struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs build/cpdf with these arguments (an argument list, no shell). A run that does not end
// within the timeout is killed and gives exit code -1 and "timed out".
Result runCpdf(const QStringList& args, int timeoutMs = 180000);
Result runProgram(const QString& program, const QStringList& args, int timeoutMs = 180000);
// Runs build/cpdf seeing the fonts of one of the tests' fontconfig configurations (made by
// tests/tool/CMakeLists.txt): "setup", the one every test sees, or one with more fonts.
Result runCpdfWithFonts(const QString& fonts, const QStringList& args, int timeoutMs = 180000);
QString cpdfPath();

// The folder of real-world PDFs named by VELATRIX_CORPUS; empty when the variable is not set.
QString corpusDir();

struct Rect {
    double llx, lly, urx, ury;
};

// One page of a fixture. Content is drawn with /F1 (Helvetica) available.
struct FixturePage {
    Rect mediaBox{0, 0, 612, 792};
    std::optional<Rect> cropBox;
    int rotate = 0;
    bool rotateInherited = false; // /Rotate sits on an intermediate /Pages node
    QByteArray content;
    QList<QByteArray> moreContent;   // further content streams: /Contents becomes an array
    bool sharesContent = false;      // uses the content stream objects of the page before it
    bool resourcesInherited = false; // /Resources sits on the intermediate /Pages node
    QByteArray extraFontName;        // another font resource name on the page, e.g. "/VxStamp"
};

// Writes a PDF with these pages; throws on failure.
void writeFixture(const QString& path, const QList<FixturePage>& pages);

// Writes a PDF file from the bodies of its objects, numbered from 1 in order (object 1 the
// catalog), with a correct cross-reference table: for fixtures whose damage qpdf will not
// write. An empty body leaves that object number free.
void writeRawPdf(const QString& path, const QList<QByteArray>& objects,
                 const QByteArray& trailerExtra = {});
QByteArray rawPdf(const QList<QByteArray>& objects, const QByteArray& trailerExtra = {});
// A stream object's body with this dictionary content (without << >>) and data.
QByteArray rawStream(const QByteArray& dictionary, const QByteArray& data);

// Renders one page as a viewer shows it (crop box, rotation) at 72 dpi: 1 pixel = 1 point.
QImage renderPage(const QString& pdf, int page, const QString& workDir);

// The box of pixels matching the predicate, in points of the upright page with the origin at
// its bottom left (as placement is defined). Empty when no pixel matches.
std::optional<QRectF> inkBox(const QImage& image, const std::function<bool(QRgb)>& matches);
bool isStampRed(QRgb pixel);

struct Word {
    QString text;
    QRectF box; // pdftotext -bbox coordinates: origin top left, y down
};
// Words of each page, from pdftotext -bbox.
QList<QList<Word>> wordsByPage(const QString& pdf);
// Plain text of each page.
QStringList pageTexts(const QString& pdf);

int pageCount(const QString& pdf);

QByteArray fileSha256(const QString& path);

} // namespace harness
