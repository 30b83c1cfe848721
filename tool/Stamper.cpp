#include "Stamper.h"

#include "Layout.h"
#include "OutputFile.h"
#include "PageTree.h"
#include "SaveDepth.h"
#include "StampFonts.h"
#include "StampText.h"

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <tuple>

namespace fs = std::filesystem;

namespace cpdf {
namespace {

constexpr Box kLetter{0, 0, 612, 792};

// The area a viewer shows: the crop box clipped to the media box, the media box without a
// usable crop box.
PageFrame frameOf(QPDFPageObjectHelper& page) {
    PageFrame frame;
    if (auto media = readBox(page.getAttribute("/MediaBox", false))) {
        frame.box = *media;
    } else {
        // Missing or unusable: the page gets the size viewers assume, written out.
        frame.box = kLetter;
        page.getObjectHandle().replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 612 792]"));
    }
    if (auto crop = readBox(page.getAttribute("/CropBox", false))) {
        Box clipped{std::max(crop->llx, frame.box.llx), std::max(crop->lly, frame.box.lly),
                    std::min(crop->urx, frame.box.urx), std::min(crop->ury, frame.box.ury)};
        if (clipped.width() > 0 && clipped.height() > 0) {
            frame.box = clipped;
        }
    }
    double rotate = 0;
    if (page.getAttribute("/Rotate", false).getValueAsNumber(rotate)) {
        frame.rotate = normaliseRotation(rotate);
    }
    // /UserUnit is not inherited. A unit outside 0.01 to 75000 points is not meant: the unit
    // is then a point.
    double unit = 1;
    if (page.getObjectHandle().getKey("/UserUnit").getValueAsNumber(unit) && std::isfinite(unit) &&
        unit >= 0.01 && unit <= 75000) {
        frame.userUnit = unit;
    }
    return frame;
}

std::string hexString(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string result = "<";
    for (unsigned char c : bytes) {
        result += kDigits[c >> 4];
        result += kDigits[c & 15];
    }
    return result + ">";
}

std::string colourOperator(const std::vector<double>& colour) {
    std::string result;
    for (double c : colour) {
        result += formatNumber(c) + " ";
    }
    switch (colour.size()) {
    case 1:
        return result + "g";
    case 4:
        return result + "k";
    default:
        return result + "rg";
    }
}

// The stream drawn after the page's own content. It starts by restoring, with `closings` Q
// operators, the state saved before that content, so whatever the content left behind (a
// changed CTM, clipping path, colour, text state) no longer applies. The content may even stop
// inside a text object. No ET is written before the Q, because on the ordinary page (outside
// any text object) a stray ET is an error of our own making, while viewers restore the state
// and start a new text object correctly after such a page anyway. The text state is set
// explicitly as well, for content whose saves could not be counted and that leaves more saved
// states open than it restores. The stamp is marked as an artifact, so tagged documents keep a
// clean structure. fontResources names the standard font under -1 and the embedded fonts
// under their index.
std::string stampContent(const std::map<int, std::string>& fontResources,
                         const StampOptions& options, const std::vector<EncodedLine>& lines,
                         const std::vector<Matrix>& matrices, long long closings) {
    int font = fontResources.begin()->first;
    for (const EncodedLine& line : lines) {
        if (!line.runs.empty()) {
            font = line.runs.front().font;
            break;
        }
    }
    std::string s = "\n";
    for (long long i = 0; i < closings; ++i) {
        s += "Q\n";
    }
    s += "/Artifact BMC\nq\nBT\n";
    s += fontResources.at(font) + " " + formatNumber(options.fontSize) + " Tf\n";
    s += "0 Tc 0 Tw 100 Tz 0 Ts 0 Tr\n";
    s += colourOperator(options.colour) + "\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].codes.empty() && lines[i].runs.empty()) {
            continue;
        }
        const Matrix& m = matrices[i];
        s += formatNumber(m.a) + " " + formatNumber(m.b) + " " + formatNumber(m.c) + " " +
             formatNumber(m.d) + " " + formatNumber(m.e) + " " + formatNumber(m.f) + " Tm\n";
        if (lines[i].runs.empty()) {
            s += hexString(lines[i].codes) + " Tj\n";
        }
        for (const FontRun& run : lines[i].runs) {
            if (run.font != font) {
                font = run.font;
                s += fontResources.at(font) + " " + formatNumber(options.fontSize) + " Tf\n";
            }
            s += run.operators;
        }
    }
    s += "ET\nQ\nEMC\n";
    return s;
}

// How many saves to put before a page's content and how many restores after it, so that the
// stamp starts from the state the page began with.
struct Wrapping {
    long long saves = 1;
    long long closings = 1;
};

// The streams of a page's /Contents; anything else there (a null, a missing object) draws
// nothing and is left out.
std::vector<QPDFObjectHandle> contentStreams(QPDFPageObjectHelper& page) {
    QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
    std::vector<QPDFObjectHandle> streams;
    if (contents.isStream()) {
        streams.push_back(contents);
    } else if (contents.isArray()) {
        for (QPDFObjectHandle& item : contents.getArrayAsVector()) {
            if (item.isStream()) {
                streams.push_back(item);
            }
        }
    }
    return streams;
}

// A new content stream, compressed where that makes it smaller.
QPDFObjectHandle newContentStream(QPDF& pdf, const std::string& content) {
    Pl_Buffer buffer("stamp stream");
    Pl_Flate deflate("stamp stream", &buffer, Pl_Flate::a_deflate);
    deflate.writeString(content);
    deflate.finish();
    std::shared_ptr<Buffer> compressed = buffer.getBufferSharedPointer();
    if (compressed->getSize() >= content.size()) {
        return pdf.newStream(content);
    }
    QPDFObjectHandle stream = pdf.newStream();
    stream.replaceStreamData(
        std::string(reinterpret_cast<const char*>(compressed->getBuffer()), compressed->getSize()),
        QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    return stream;
}

// Whether decoding this stream would need a row buffer beyond any content stream's: a
// predictor's row is as long as /Columns times /Colors times /BitsPerComponent says.
bool needsHugeRows(QPDFObjectHandle stream) {
    constexpr double kLongestRow = 1 << 20;
    QPDFObjectHandle parameters = stream.getDict().getKey("/DecodeParms");
    std::vector<QPDFObjectHandle> list;
    if (parameters.isArray()) {
        list = parameters.getArrayAsVector();
    } else {
        list.push_back(parameters);
    }
    for (QPDFObjectHandle& p : list) {
        if (!p.isDictionary()) {
            continue;
        }
        double columns = 1, colours = 1, bits = 8;
        p.getKey("/Columns").getValueAsNumber(columns);
        p.getKey("/Colors").getValueAsNumber(colours);
        p.getKey("/BitsPerComponent").getValueAsNumber(bits);
        if (!(std::fabs(columns) * std::fabs(colours) * std::fabs(bits) / 8 <= kLongestRow)) {
            return true;
        }
    }
    return false;
}

// Counts the q/Q balance of the page's content streams as they are decoded, chunk by chunk.
// A stream shared by several pages is read once. Content that cannot be decoded or counted
// with confidence gets the plain wrapping (one q before, one Q after), which is right for
// every page that keeps its own saves and restores balanced. So does content beyond what is
// worth decoding: a page's streams are decoded up to a bound, the whole document's up to a
// larger one, so that a small file of highly compressed filler cannot keep the tool busy.
class SaveDepthScanner {
public:
    static constexpr unsigned long long kPageBudget = 32ULL << 20;
    static constexpr unsigned long long kDocumentBudget = 256ULL << 20;

    explicit SaveDepthScanner(QPDF& pdf) : pdf_(pdf) {}

    Wrapping wrappingFor(std::vector<QPDFObjectHandle>& streams) {
        SaveDepth depth;
        unsigned long long pageBudget = kPageBudget;
        for (QPDFObjectHandle& stream : streams) {
            std::optional<SaveDepth> part = scan(stream, pageBudget);
            if (!part) {
                return {};
            }
            depth = depth.then(*part);
        }
        // Beyond any sensible nesting: not worth thousands of operators.
        constexpr long long kLimit = 10000;
        const long long saves = 1 - depth.lowest, closings = depth.final - depth.lowest + 1;
        if (saves > kLimit || closings > kLimit) {
            return {};
        }
        return {saves, closings};
    }

private:
    std::optional<SaveDepth> scan(QPDFObjectHandle& stream, unsigned long long& pageBudget) {
        if (!stream.isStream()) {
            return std::nullopt;
        }
        const QPDFObjGen id = stream.getObjGen();
        auto cached = scanned_.find(id);
        if (cached != scanned_.end()) {
            return cached->second;
        }
        std::optional<SaveDepth> result;
        const unsigned long long budget = std::min(pageBudget, documentBudget_);
        if (budget > 0 && !needsHugeRows(stream)) {
            SaveDepthCounter counter(budget);
            try {
                bool decoded = false;
                // Lossless filters only. Warnings, also those of a decoder stopped at the
                // bound, are left out: the writer copies the raw stream anyway.
                pdf_.setSuppressWarnings(true);
                if (stream.pipeStreamData(&counter, &decoded, 0, qpdf_dl_specialized, true) &&
                    decoded) {
                    result = counter.result();
                }
            } catch (const std::bad_alloc&) {
                pdf_.setSuppressWarnings(false);
                throw;
            } catch (const std::exception&) {
                result = std::nullopt;
            }
            pdf_.setSuppressWarnings(false);
            const unsigned long long used = std::min(counter.bytesReceived(), budget);
            pageBudget -= std::min(pageBudget, used);
            documentBudget_ -= std::min(documentBudget_, used);
        }
        if (id.isIndirect()) {
            scanned_.emplace(id, result);
        }
        return result;
    }

    QPDF& pdf_;
    std::map<QPDFObjGen, std::optional<SaveDepth>> scanned_;
    unsigned long long documentBudget_ = kDocumentBudget;
};

// The PDF/A part the document declares in its XMP metadata, 0 for none. Everything a PDF/A
// document shows, the stamp included, must use embedded fonts.
int pdfaPart(QPDF& pdf) {
    QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
    if (!metadata.isStream()) {
        return 0;
    }
    try {
        std::shared_ptr<Buffer> data = metadata.getStreamData(qpdf_dl_generalized);
        const std::string_view xmp(reinterpret_cast<const char*>(data->getBuffer()),
                                   data->getSize());
        // pdfaid:part="2" (attribute) or <pdfaid:part>2</pdfaid:part> (element)
        std::size_t at = xmp.find("pdfaid:part");
        if (at == std::string_view::npos) {
            return 0;
        }
        for (std::size_t i = at + 11; i < xmp.size() && i < at + 24; ++i) {
            if (xmp[i] >= '1' && xmp[i] <= '9') {
                return xmp[i] - '0';
            }
        }
        return 2; // declared, part unreadable: the common later parts allow every font kind
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return 0;
    }
}

// A resource name not yet used in this font dictionary.
std::string freeFontName(QPDFObjectHandle fonts) {
    std::string name = "/VxStamp";
    for (int n = 1; fonts.hasKey(name); ++n) {
        name = "/VxStamp" + std::to_string(n);
    }
    return name;
}

// An encrypted file whose /Encrypt dictionary lacks a usable /Length was read with the key
// length the reader settled on. The copy states that length: without it the writer would
// encrypt with another key than the one it writes down, and nothing in the copy would decode.
void stateKeyLength(QPDF& pdf) {
    if (!pdf.isEncrypted()) {
        return;
    }
    QPDFObjectHandle encrypt = pdf.getTrailer().getKey("/Encrypt");
    QPDFObjectHandle version = encrypt.getKey("/V");
    // Version 1 always has 40 bits, versions 4 and up name their lengths elsewhere.
    if (!encrypt.isDictionary() || !version.isInteger() || version.getIntValue() < 2 ||
        version.getIntValue() > 3) {
        return;
    }
    const long long bits = static_cast<long long>(pdf.getEncryptionKey().size()) * 8;
    QPDFObjectHandle length = encrypt.getKey("/Length");
    if (bits > 0 && !(length.isInteger() && length.getIntValue() == bits)) {
        encrypt.replaceKey("/Length", QPDFObjectHandle::newInteger(bits));
    }
}

std::tm localNow() {
    std::time_t t = std::time(nullptr);
    std::tm result{};
#ifdef _WIN32
    localtime_s(&result, &t);
#else
    localtime_r(&t, &result);
#endif
    return result;
}

void checkPaths(const StampOptions& options) {
    std::error_code ec;
    const fs::path input = pathFromUtf8(options.input), output = pathFromUtf8(options.output);
    fs::file_status inputStatus = fs::status(input, ec);
    if (!fs::exists(inputStatus)) {
        throw Failure(ExitCode::UnreadableInput, options.input, "the file does not exist");
    }
    if (fs::is_directory(inputStatus)) {
        throw Failure(ExitCode::UnreadableInput, options.input, "is a folder, not a PDF file");
    }
    // A pipe or a device would be read forever, or block the tool.
    if (!fs::is_regular_file(inputStatus)) {
        throw Failure(ExitCode::UnreadableInput, options.input,
                      "is not a regular file (a device, a pipe or a socket), not a PDF file");
    }
    fs::file_status outputStatus = fs::status(output, ec);
    if (fs::exists(outputStatus)) {
        // Same file under another spelling, through a link or a hard link.
        if (fs::equivalent(input, output, ec)) {
            throw Failure(ExitCode::UnwritableOutput, options.output,
                          "the output is the input file itself; the input is never overwritten");
        }
        if (fs::is_directory(outputStatus)) {
            throw Failure(ExitCode::UnwritableOutput, options.output,
                          "is a folder, not a file name");
        }
        // The output replaces what has its name: never a device or a pipe.
        if (!fs::is_regular_file(outputStatus)) {
            throw Failure(ExitCode::UnwritableOutput, options.output,
                          "is not a regular file (a device, a pipe or a socket); it is never "
                          "replaced");
        }
    } else {
        fs::path a = fs::weakly_canonical(input, ec);
        fs::path b = fs::weakly_canonical(output, ec);
        if (!ec && a == b) {
            throw Failure(ExitCode::UnwritableOutput, options.output,
                          "the output is the input file itself; the input is never overwritten");
        }
    }
}

} // namespace

void Stamper::warnTextLargerThanPages(const std::vector<int>& pages) const {
    if (pages.empty()) {
        return;
    }
    warnings_ << "WARNING: " << options_.input << ": the text is larger than ";
    if (static_cast<int>(pages.size()) == pageCount_) {
        warnings_ << (pageCount_ == 1 ? "the page" : "every page");
    } else {
        warnings_ << (pages.size() == 1 ? "page " : "pages ");
        constexpr std::size_t kListed = 10;
        for (std::size_t i = 0; i < pages.size() && i < kListed; ++i) {
            warnings_ << (i == 0 ? "" : ", ") << pages[i];
        }
        if (pages.size() > kListed) {
            warnings_ << " and " << pages.size() - kListed << " more";
        }
    }
    warnings_ << "; part of it lies outside the visible page\n";
}

Stamper::Stamper(StampOptions options, std::ostream& warnings)
    : options_(std::move(options)), warnings_(warnings) {
    if (!options_.font) {
        options_.font = findStandardFont("Times-Roman");
    }
}

void Stamper::run() {
    const std::string& input = options_.input;
    checkPaths(options_);

    QPDF pdf;
    std::vector<QPDFPageObjectHelper> pages;
    try {
        pdf.processFile(input.c_str());
        pages = findPages(pdf, input, warnings_);
    } catch (const Failure&) {
        throw;
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password) {
            throw Failure(ExitCode::UnreadableInput, input,
                          "a password is needed to open this file");
        }
        throw Failure(ExitCode::UnreadableInput, input,
                      "not a PDF file, or damaged beyond repair (" + e.getMessageDetail() + ")");
    } catch (const QPDFSystemError& e) {
        throw Failure(ExitCode::UnreadableInput, input,
                      "cannot be read: " + std::string(std::strerror(e.getErrno())));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw Failure(ExitCode::UnreadableInput, input,
                      std::string("not a PDF file, or damaged beyond repair (") + e.what() + ")");
    }
    pageCount_ = static_cast<int>(pages.size());

    StampFonts stampFonts(options_, pdfaPart(pdf));
    PageTextContext context;
    context.pageCount = pageCount_;
    {
        std::u8string name = pathFromUtf8(input).filename().u8string();
        context.fileName = toValidUtf8(std::string(name.begin(), name.end()));
    }
    context.now = localNow();
    const double size = options_.fontSize;
    std::vector<int> pagesTooSmall;

    try {
        const StandardFont& font = *options_.font;
        QPDFObjectHandle fontDictionary = QPDFObjectHandle::newDictionary();
        fontDictionary.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
        fontDictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
        fontDictionary.replaceKey("/BaseFont",
                                  QPDFObjectHandle::newName("/" + std::string(font.name)));
        if (!font.builtInEncoding) {
            fontDictionary.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
        }
        fontDictionary = pdf.makeIndirectObject(fontDictionary);

        // Before each page's content a stream saves the graphics state (once, or more often for
        // content that restores more states than it saves); it is shared by all pages that need
        // the same number. Stamp streams are shared between pages whose stamp is identical.
        std::map<long long, QPDFObjectHandle> saveStreams;
        std::map<std::string, QPDFObjectHandle> stampStreams;
        SaveDepthScanner scanner(pdf);

        for (int index = 0; index < pageCount_; ++index) {
            QPDFPageObjectHelper& page = pages[static_cast<std::size_t>(index)];
            context.page = index + 1;

            std::vector<EncodedLine> lines;
            try {
                lines = stampFonts.encode(splitLines(expandCodes(options_.text, context)));
            } catch (const Failure& f) {
                throw Failure(f.code(), input, f.what());
            }
            std::vector<LineExtent> extents;
            for (const EncodedLine& line : lines) {
                extents.push_back({line.width * size / 1000, line.hasInk,
                                   line.inkBottom * size / 1000, line.inkTop * size / 1000});
            }
            PageFrame frame = frameOf(page);
            Placement placement =
                placeLines(frame, extents, size, stampFonts.capHeight() * size / 1000,
                           options_.position, options_.offset);
            if (!placement.fits) {
                pagesTooSmall.push_back(index + 1);
            }
            const std::vector<Matrix>& matrices = placement.matrices;

            // The page gets its own copy of its resources (which may be inherited or shared
            // with other pages) with the font added under a name nothing else uses.
            QPDFObjectHandle resources = page.getAttribute("/Resources", false);
            resources = resources.isDictionary() ? resources.shallowCopy()
                                                 : QPDFObjectHandle::newDictionary();
            QPDFObjectHandle fonts = resources.getKey("/Font");
            fonts = fonts.isDictionary() ? fonts.shallowCopy() : QPDFObjectHandle::newDictionary();
            std::map<int, std::string> fontResources;
            for (const EncodedLine& line : lines) {
                for (const FontRun& run : line.runs) {
                    if (!fontResources.contains(run.font)) {
                        fontResources[run.font] = freeFontName(fonts);
                        fonts.replaceKey(fontResources[run.font],
                                         stampFonts.embeddedDictionary(pdf, run.font));
                    }
                }
            }
            if (fontResources.empty()) {
                fontResources[-1] = freeFontName(fonts);
                fonts.replaceKey(fontResources[-1], fontDictionary);
            }
            resources.replaceKey("/Font", fonts);
            page.getObjectHandle().replaceKey("/Resources", resources);

            std::vector<QPDFObjectHandle> streams = contentStreams(page);
            const Wrapping wrapping = scanner.wrappingFor(streams);
            std::string content =
                stampContent(fontResources, options_, lines, matrices, wrapping.closings);
            auto cached = stampStreams.find(content);
            if (cached == stampStreams.end()) {
                cached = stampStreams.emplace(content, newContentStream(pdf, content)).first;
            }
            auto saves = saveStreams.find(wrapping.saves);
            if (saves == saveStreams.end()) {
                std::string q;
                for (long long i = 0; i < wrapping.saves; ++i) {
                    q += "q\n";
                }
                saves = saveStreams.emplace(wrapping.saves, newContentStream(pdf, q)).first;
            }
            // New streams around the existing ones: the page's content is only read to count
            // its saves and restores, and is copied to the output as it is, never rewritten.
            QPDFObjectHandle contents = QPDFObjectHandle::newArray({saves->second});
            for (QPDFObjectHandle& stream : streams) {
                contents.appendItem(stream);
            }
            contents.appendItem(cached->second);
            page.getObjectHandle().replaceKey("/Contents", contents);
        }
        stampFonts.writeEmbedded(pdf);
    } catch (const Failure&) {
        throw;
    } catch (const QPDFExc& e) {
        throw Failure(ExitCode::UnreadableInput, input,
                      "damaged beyond repair (" + e.getMessageDetail() + ")");
    } catch (const std::runtime_error& e) {
        // Such as a file using object numbers so large that no object can be added.
        throw Failure(ExitCode::UnreadableInput, input,
                      std::string("cannot be stamped (") + e.what() + ")");
    }

    warnTextLargerThanPages(pagesTooSmall);
    stateKeyLength(pdf);

    OutputFile output(options_.output);
    try {
        QPDFWriter writer(pdf);
        writer.setOutputFile(options_.output.c_str(), output.stream(), false);
        // Streams are copied as they are: nothing is decoded or recompressed.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        if (stampFonts.embedsOpenType()) {
            writer.setMinimumPDFVersion("1.6");
        }
        writer.write();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        if (output.hasWriteError()) {
            throw Failure(ExitCode::UnwritableOutput, options_.output,
                          "cannot write the output: " + std::string(e.what()));
        }
        if (const auto* qpdfError = dynamic_cast<const QPDFExc*>(&e)) {
            throw Failure(ExitCode::UnreadableInput, input,
                          "damaged beyond repair (" + qpdfError->getMessageDetail() + ")");
        }
        throw Failure(ExitCode::UnreadableInput, input,
                      std::string("cannot be copied: ") + e.what());
    }
    output.commit();
}

int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string subject = "cpdf";
    try {
        CommandLine commandLine = parseCommandLine(args);
        switch (commandLine.request) {
        case Request::Help:
            out << helpText();
            return 0;
        case Request::Version:
            out << versionText();
            return 0;
        case Request::Stamp:
            break;
        }
        subject = commandLine.options.input;
        Stamper stamper(std::move(commandLine.options), err);
        stamper.run();
        return 0;
    } catch (const Failure& f) {
        err << "cpdf: " << f.subject() << ": " << f.what() << "\n";
        return static_cast<int>(f.code());
    } catch (const std::bad_alloc&) {
        err << "cpdf: " << subject << ": out of memory\n";
    } catch (const std::exception& e) {
        err << "cpdf: " << subject << ": unexpected error: " << e.what() << "\n";
    }
    return static_cast<int>(ExitCode::Internal);
}

} // namespace cpdf
