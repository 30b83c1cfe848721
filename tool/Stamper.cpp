#include "Stamper.h"

#include "Layout.h"
#include "OutputFile.h"
#include "SaveDepth.h"
#include "StampFonts.h"
#include "StampText.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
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

std::optional<Box> readBox(QPDFObjectHandle box) {
    if (!box.isArray() || box.getArrayNItems() != 4) {
        return std::nullopt;
    }
    double v[4];
    for (int i = 0; i < 4; ++i) {
        if (!box.getArrayItem(i).getValueAsNumber(v[i])) {
            return std::nullopt;
        }
    }
    Box result{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
               std::max(v[1], v[3])};
    if (result.width() <= 0 || result.height() <= 0) {
        return std::nullopt;
    }
    return result;
}

// The area a viewer shows: the crop box clipped to the media box, the media box without a
// usable crop box.
PageFrame frameOf(QPDFPageObjectHelper& page) {
    PageFrame frame;
    frame.box = readBox(page.getAttribute("/MediaBox", false)).value_or(kLetter);
    if (auto crop = readBox(page.getAttribute("/CropBox", false))) {
        Box clipped{std::max(crop->llx, frame.box.llx), std::max(crop->lly, frame.box.lly),
                    std::min(crop->urx, frame.box.urx), std::min(crop->ury, frame.box.ury)};
        if (clipped.width() > 0 && clipped.height() > 0) {
            frame.box = clipped;
        }
    }
    QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
    if (rotate.isInteger()) {
        frame.rotate = normaliseRotation(rotate.getIntValue());
    } else if (rotate.isReal()) {
        frame.rotate = normaliseRotation(static_cast<long long>(rotate.getNumericValue()));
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

// Counts the q/Q balance of the page's content streams as they are decoded, chunk by chunk.
// A stream shared by several pages is read once. Content that cannot be decoded or counted
// with confidence gets the plain wrapping (one q before, one Q after), which is right for
// every page that keeps its own saves and restores balanced.
class SaveDepthScanner {
public:
    Wrapping wrappingFor(QPDFPageObjectHelper& page) {
        QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
        std::vector<QPDFObjectHandle> streams;
        if (contents.isStream()) {
            streams.push_back(contents);
        } else if (contents.isArray()) {
            streams = contents.getArrayAsVector();
        } else if (!contents.isNull()) {
            return {};
        }
        SaveDepth depth;
        for (QPDFObjectHandle& stream : streams) {
            std::optional<SaveDepth> part = scan(stream);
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
    std::optional<SaveDepth> scan(QPDFObjectHandle& stream) {
        if (!stream.isStream()) {
            return std::nullopt;
        }
        const QPDFObjGen id = stream.getObjGen();
        auto cached = scanned_.find(id);
        if (cached != scanned_.end()) {
            return cached->second;
        }
        std::optional<SaveDepth> result;
        try {
            SaveDepthCounter counter;
            bool decoded = false;
            // Lossless filters only; warnings are left to the writer, which copies the raw
            // stream anyway.
            if (stream.pipeStreamData(&counter, &decoded, 0, qpdf_dl_specialized, true) &&
                decoded) {
                result = counter.result();
            }
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            result = std::nullopt;
        }
        if (id.isIndirect()) {
            scanned_.emplace(id, result);
        }
        return result;
    }

    std::map<QPDFObjGen, std::optional<SaveDepth>> scanned_;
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

// Rebuilds the page tree from the page objects found in the file, in file order. Used when
// recovering a damaged file has lost the tree.
std::vector<QPDFPageObjectHelper> rebuildPageTree(QPDF& pdf) {
    std::map<QPDFObjGen, QPDFXRefEntry> xref = pdf.getXRefTable();
    auto filePosition = [&](QPDFObjGen og) -> std::tuple<qpdf_offset_t, int> {
        auto it = xref.find(og);
        if (it == xref.end()) {
            return {0, 0};
        }
        if (it->second.getType() == 1) {
            return {it->second.getOffset(), 0};
        }
        if (it->second.getType() == 2) {
            auto stream = xref.find(QPDFObjGen(it->second.getObjStreamNumber(), 0));
            qpdf_offset_t offset = (stream != xref.end() && stream->second.getType() == 1)
                                       ? stream->second.getOffset()
                                       : 0;
            return {offset, it->second.getObjStreamIndex() + 1};
        }
        return {0, 0};
    };

    std::vector<std::pair<std::tuple<qpdf_offset_t, int>, QPDFObjectHandle>> found;
    for (QPDFObjectHandle& object : pdf.getAllObjects()) {
        if (object.isDictionary() && object.getKey("/Type").isNameAndEquals("/Page")) {
            found.emplace_back(filePosition(object.getObjGen()), object);
        }
    }
    if (found.empty()) {
        return {};
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    QPDFObjectHandle tree = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    QPDFObjectHandle kids = QPDFObjectHandle::newArray();
    QPDFObjectHandle fallbackMediaBox;
    for (auto& [position, page] : found) {
        if (readBox(page.getKey("/MediaBox"))) {
            fallbackMediaBox = page.getKey("/MediaBox");
            break;
        }
    }
    for (auto& [position, page] : found) {
        page.replaceKey("/Parent", tree);
        if (!readBox(page.getKey("/MediaBox"))) {
            page.replaceKey("/MediaBox", fallbackMediaBox.isInitialized()
                                             ? fallbackMediaBox.shallowCopy()
                                             : QPDFObjectHandle::parse("[0 0 612 792]"));
        }
        kids.appendItem(page);
    }
    tree.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
    tree.replaceKey("/Kids", kids);
    tree.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(found.size())));
    pdf.getRoot().replaceKey("/Pages", tree);
    pdf.updateAllPagesCache();
    return QPDFPageDocumentHelper(pdf).getAllPages();
}

std::vector<QPDFPageObjectHelper> pagesOf(QPDF& pdf, const std::string& input,
                                          std::ostream& warnings) {
    QPDFObjectHandle tree = pdf.getRoot().getKey("/Pages");
    if (tree.isDictionary()) {
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (!pages.empty()) {
            return pages;
        }
    }
    std::vector<QPDFPageObjectHelper> pages = rebuildPageTree(pdf);
    if (!pages.empty()) {
        warnings << "WARNING: " << input << ": the page tree is lost; rebuilt it from the "
                 << pages.size() << " page" << (pages.size() == 1 ? "" : "s")
                 << " found in the file\n";
    }
    return pages;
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
        pages = pagesOf(pdf, input, warnings_);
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
    if (pages.empty()) {
        throw Failure(ExitCode::UnreadableInput, input, "the document has no pages to stamp");
    }
    pageCount_ = static_cast<int>(pages.size());

    StampFonts stampFonts(options_, pdfaPart(pdf));
    const StandardFont& font = *options_.font;
    QPDFObjectHandle fontDictionary = QPDFObjectHandle::newDictionary();
    fontDictionary.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    fontDictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
    fontDictionary.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + std::string(font.name)));
    if (!font.builtInEncoding) {
        fontDictionary.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    }
    fontDictionary = pdf.makeIndirectObject(fontDictionary);

    // Before each page's content a stream saves the graphics state (once, or more often for
    // content that restores more states than it saves); it is shared by all pages that need
    // the same number. Stamp streams are shared between pages whose stamp is identical.
    std::map<long long, QPDFObjectHandle> saveStreams;
    std::map<std::string, QPDFObjectHandle> stampStreams;
    SaveDepthScanner scanner;

    PageTextContext context;
    context.pageCount = pageCount_;
    {
        std::u8string name = pathFromUtf8(input).filename().u8string();
        context.fileName.assign(name.begin(), name.end());
    }
    context.now = localNow();
    const double size = options_.fontSize;

    try {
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
            std::vector<Matrix> matrices =
                placeLines(frame, extents, size, stampFonts.capHeight() * size / 1000,
                           options_.position, options_.offset);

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

            const Wrapping wrapping = scanner.wrappingFor(page);
            std::string content =
                stampContent(fontResources, options_, lines, matrices, wrapping.closings);
            auto cached = stampStreams.find(content);
            if (cached == stampStreams.end()) {
                cached = stampStreams.emplace(content, pdf.newStream(content)).first;
            }
            auto saves = saveStreams.find(wrapping.saves);
            if (saves == saveStreams.end()) {
                std::string q;
                for (long long i = 0; i < wrapping.saves; ++i) {
                    q += "q\n";
                }
                saves = saveStreams.emplace(wrapping.saves, pdf.newStream(q)).first;
            }
            // New streams around the existing ones: the page's content is only read to count
            // its saves and restores, and is copied to the output as it is, never rewritten.
            page.addPageContents(saves->second, true);
            page.addPageContents(cached->second, false);
        }
        stampFonts.writeEmbedded(pdf);
    } catch (const Failure&) {
        throw;
    } catch (const QPDFExc& e) {
        throw Failure(ExitCode::UnreadableInput, input,
                      "damaged beyond repair (" + e.getMessageDetail() + ")");
    }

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
