/*
 * Runs the cpdf binary and the poppler and qpdf command-line tools as separate processes through
 * one helper that collects the exit code and both output streams. It also builds fixture PDFs,
 * either through qpdf object handles or as raw bytes with a cross-reference table computed by
 * hand, and reads results back by rendering a page, boxing the pixels that match a predicate, or
 * parsing pdftotext output. Each call makes its own QProcess, so calls share no state. The
 * exception is renderPage, which always writes to the same file name inside workDir, so each call
 * overwrites the previous render there.
 */
#include "CpdfHarness.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <stdexcept>

namespace harness {

namespace {

// The child gets 30 s to start. Standard output and error are read only after it has finished. On
// a timeout the Result keeps exitCode -1 and only the "timed out" text.
Result runIn(QProcess& process, const QString& program, const QStringList& args, int timeoutMs) {
    process.start(program, args);
    Result result;
    if (!process.waitForStarted(30000)) {
        result.err = "could not start " + program.toUtf8();
        return result;
    }
    // Closing standard input lets a child that reads it see end of input instead of waiting until
    // the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        // The kill is followed by an unbounded wait so the child is reaped before the QProcess
        // goes out of scope.
        process.kill();
        process.waitForFinished();
        result.err = "timed out";
        return result;
    }
    // A crash also yields -1, so only err tells a crash apart from a timeout or a failed start.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

Result runProgram(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess process;
    return runIn(process, program, args, timeoutMs);
}

// Only FONTCONFIG_FILE is changed and the rest of the environment is inherited; for example, fonts
// "setup" points it at VELATRIX_TEST_FONTS_DIR/setup.conf.
Result runCpdfWithFonts(const QString& fonts, const QStringList& args, int timeoutMs) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("FONTCONFIG_FILE", QStringLiteral(VELATRIX_TEST_FONTS_DIR "/") + fonts +
                                              QStringLiteral(".conf"));
    process.setProcessEnvironment(environment);
    return runIn(process, cpdfPath(), args, timeoutMs);
}

Result runCpdf(const QStringList& args, int timeoutMs) {
    return runProgram(cpdfPath(), args, timeoutMs);
}

QString cpdfPath() {
    return QStringLiteral(CPDF_PATH);
}

// Throws std::runtime_error when the file cannot be opened or fewer bytes are written than rawPdf
// produced.
void writeRawPdf(const QString& path, const QList<QByteArray>& objects,
                 const QByteArray& trailerExtra) {
    const QByteArray pdf = rawPdf(objects, trailerExtra);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// Body i becomes object i+1, generation 0, and its offset is taken before it is appended so the
// table points at "N 0 obj". For example, bodies "A" and "B" land at offsets 9 (after the 9-byte
// header) and 26 (9 plus the 17 bytes of "1 0 obj\nA\nendobj\n").
QByteArray rawPdf(const QList<QByteArray>& objects, const QByteArray& trailerExtra) {
    QByteArray pdf = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // An empty body is written nowhere and marked -1 so it becomes a free entry below.
        offsets.append(objects[i].isEmpty() ? -1 : pdf.size());
        if (!objects[i].isEmpty()) {
            pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
    }
    const qsizetype xref = pdf.size();
    // One subsection from object 0 with Size entries, each exactly 20 bytes. Entry 0 is the head
    // of the free list.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets) {
        pdf += offset < 0 ? QByteArray("0000000000 65535 f \n")
                          : QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    // The catalog is always object 1. trailerExtra is spliced raw into the trailer dictionary, and
    // startxref gives the byte offset of the "xref" keyword.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " +
           trailerExtra + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// /Length counts only the data bytes; the newline before endstream lies outside them. For example,
// "abc" gives /Length 3.
QByteArray rawStream(const QByteArray& dictionary, const QByteArray& data) {
    return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" +
           data + "\nendstream";
}

QString corpusDir() {
    return qEnvironmentVariable("VELATRIX_CORPUS");
}

namespace {

// Four reals in llx lly urx ury order, each written with 3 decimal places.
QPDFObjectHandle boxArray(const Rect& r) {
    QPDFObjectHandle a = QPDFObjectHandle::newArray();
    for (double v : {r.llx, r.lly, r.urx, r.ury}) {
        a.appendItem(QPDFObjectHandle::newReal(v, 3));
    }
    return a;
}

} // namespace

// Starts from qpdf's empty document (catalog plus an empty /Pages). One Helvetica and one Courier
// font object are shared by every page, and each page gets its own /Font dictionary: /F1 maps to
// Helvetica, and extraFontName, when set, maps to Courier.
void writeFixture(const QString& path, const QList<FixturePage>& pages) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    QPDFObjectHandle helvetica = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                "/Encoding /WinAnsiEncoding >>"));
    QPDFObjectHandle courier = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"));
    QPDFObjectHandle kids = QPDFObjectHandle::newArray();
    // Holds the /Contents of the page before, for sharesContent. It is uninitialized until the
    // first page is done.
    QPDFObjectHandle previousContents;
    for (const FixturePage& spec : pages) {
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", helvetica);
        if (!spec.extraFontName.isEmpty()) {
            fonts.replaceKey(spec.extraFontName.toStdString(), courier);
        }
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fonts);

        QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        page.replaceKey("/MediaBox", boxArray(spec.mediaBox));
        if (spec.cropBox) {
            page.replaceKey("/CropBox", boxArray(*spec.cropBox));
        }
        QPDFObjectHandle contents = pdf.newStream(spec.content.toStdString());
        if (!spec.moreContent.isEmpty()) {
            // The first stream is followed by one more stream per moreContent entry.
            contents = QPDFObjectHandle::newArray({contents});
            for (const QByteArray& more : spec.moreContent) {
                contents.appendItem(pdf.newStream(more.toStdString()));
            }
        }
        // A sharing page takes over the earlier page's /Contents, array included. previousContents
        // is then that same object, so a run of sharing pages all point at the first one's
        // streams. On the first page sharesContent has no effect.
        if (spec.sharesContent && previousContents.isInitialized()) {
            contents = previousContents;
        }
        previousContents = contents;
        page.replaceKey("/Contents", contents);
        page = pdf.makeIndirectObject(page);

        // This page is wrapped in its own /Pages node with one kid and /Count 1, and the root
        // lists the node instead of the page. When rotateInherited is set, /Rotate goes on the
        // node even when it is 0. When only resourcesInherited is set, /Rotate is written on the
        // page, again even when 0.
        if (spec.rotateInherited || spec.resourcesInherited) {
            QPDFObjectHandle node = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            node.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
            node.replaceKey("/Kids", QPDFObjectHandle::newArray({page}));
            node.replaceKey("/Count", QPDFObjectHandle::newInteger(1));
            node.replaceKey("/Parent", root);
            (spec.rotateInherited ? node : page)
                .replaceKey("/Rotate", QPDFObjectHandle::newInteger(spec.rotate));
            (spec.resourcesInherited ? node : page).replaceKey("/Resources", resources);
            page.replaceKey("/Parent", node);
            kids.appendItem(node);
        } else {
            // On flat pages /Rotate is written only when it is nonzero.
            if (spec.rotate != 0) {
                page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(spec.rotate));
            }
            page.replaceKey("/Resources", resources);
            page.replaceKey("/Parent", root);
            kids.appendItem(page);
        }
    }
    root.replaceKey("/Kids", kids);
    // pages.size() equals the number of leaves because every intermediate node holds exactly one
    // page.
    root.replaceKey("/Count", QPDFObjectHandle::newInteger(pages.size()));
    const QByteArray fileName = QFile::encodeName(path); // the writer keeps the pointer
    QPDFWriter writer(pdf, fileName.constData());
    // A static /ID keeps the bytes the same across runs of the same fixture.
    writer.setStaticID(true);
    writer.write();
}

// The old image is removed first so a failed render cannot return a stale one. -singlefile names
// the output prefix.ppm with no page suffix, -cropbox renders the crop box, and -r 72 makes one
// pixel one point. A nonzero exit gives a null QImage.
QImage renderPage(const QString& pdf, int page, const QString& workDir) {
    const QString prefix = workDir + QStringLiteral("/render");
    QFile::remove(prefix + QStringLiteral(".ppm"));
    Result r = runProgram(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-cropbox"), QStringLiteral("-r"), QStringLiteral("72"),
                           QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                           QString::number(page), QStringLiteral("-singlefile"), pdf, prefix});
    if (r.exitCode != 0) {
        return {};
    }
    return QImage(prefix + QStringLiteral(".ppm"));
}

// The image is converted to RGB32 so each scanline can be read as QRgb values. maxX stays -1 when
// nothing matches.
std::optional<QRectF> inkBox(const QImage& original, const std::function<bool(QRgb)>& matches) {
    const QImage image = original.convertToFormat(QImage::Format_RGB32);
    int minX = image.width(), minY = image.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (matches(line[x])) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) {
        return std::nullopt;
    }
    const double h = image.height();
    // Rows count down from the top, so y is flipped. For example, on a 792-pixel-high image,
    // matches in rows 10..19 and columns 5..7 give the rectangle from (5, 772) to (8, 782).
    return QRectF(QPointF(minX, h - (maxY + 1)), QPointF(maxX + 1, h - minY));
}

bool isStampRed(QRgb pixel) {
    // For example, (200, 50, 50) matches, while (200, 150, 50) fails on green.
    return qRed(pixel) > 160 && qGreen(pixel) < 110 && qBlue(pixel) < 110;
}

// pdftotext writes XHTML to standard output. Each <page> start opens a new list, and words seen
// before any page are dropped. The exit code is not checked, so a failed run yields an empty or
// partial list.
QList<QList<Word>> wordsByPage(const QString& pdf) {
    Result r = runProgram(QStringLiteral("pdftotext"),
                          {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QList<QList<Word>> pages;
    QXmlStreamReader xml(r.out);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == QLatin1String("page")) {
            pages.append(QList<Word>());
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            auto a = xml.attributes();
            Word w;
            w.box = QRectF(QPointF(a.value("xMin").toDouble(), a.value("yMin").toDouble()),
                           QPointF(a.value("xMax").toDouble(), a.value("yMax").toDouble()));
            // readElementText leaves the reader on the word's end element, so the loop goes on
            // from there.
            w.text = xml.readElementText();
            pages.last().append(w);
        }
    }
    return pages;
}

QStringList pageTexts(const QString& pdf) {
    Result r =
        runProgram(QStringLiteral("pdftotext"),
                   {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // Output that is empty splits into one empty piece, which the removal below turns into an
    // empty list.
    QStringList pages = QString::fromUtf8(r.out).split(QChar('\f'));
    // Every page ends with a form feed, so the last piece is always empty.
    if (!pages.isEmpty()) {
        pages.removeLast();
    }
    return pages;
}

int pageCount(const QString& pdf) {
    Result r = runProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pdf});
    bool ok = false;
    int n = QString::fromUtf8(r.out).trimmed().toInt(&ok);
    // Gives -1 whenever qpdf's output is not a plain integer, for example when it could not open
    // the file.
    return ok ? n : -1;
}

QByteArray fileSha256(const QString& path) {
    QFile file(path);
    // An unopenable file gives an empty array. Otherwise the result is the 32 raw digest bytes,
    // not hex.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

} // namespace harness
