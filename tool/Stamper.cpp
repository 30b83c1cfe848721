#include "Stamper.h"

#include "DocumentWriter.h"
#include "OutputFile.h"
#include "PageFrame.h"
#include "PageTree.h"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFSystemError.hh>

#include <cstring>
#include <ctime>
#include <new>
#include <ostream>

namespace cpdf {
namespace {

// A resource name not yet used in this font dictionary.
std::string freeFontName(QPDFObjectHandle fonts) {
    std::string name = "/VxStamp";
    for (int n = 1; fonts.hasKey(name); ++n) {
        name = "/VxStamp" + std::to_string(n);
    }
    return name;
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

std::string fileNameOf(const std::string& path) {
    std::u8string name = pathFromUtf8(path).filename().u8string();
    return toValidUtf8(std::string(name.begin(), name.end()));
}

} // namespace

Stamper::Stamper(StampOptions options, std::ostream& warnings)
    : options_(std::move(options)), warnings_(warnings) {
    if (!options_.font) {
        options_.font = findStandardFont("Times-Roman");
    }
}

Stamper::~Stamper() = default;

void Stamper::run() {
    checkPaths(options_.input, options_.output);
    open();
    try {
        prepareFont();
        for (std::size_t index = 0; index < pages_.size(); ++index) {
            stampPage(pages_[index], static_cast<int>(index) + 1);
        }
        fonts_->writeEmbedded(pdf_);
    } catch (const Failure&) {
        throw;
    } catch (const QPDFExc& e) {
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      "damaged beyond repair (" + e.getMessageDetail() + ")");
    } catch (const std::runtime_error& e) {
        // Such as a file using object numbers so large that no object can be added.
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      std::string("cannot be stamped (") + e.what() + ")");
    }
    warnTextLargerThanPages();
    write();
}

// Reads the input and finds its pages; throws Failure(UnreadableInput).
void Stamper::open() {
    const std::string& input = options_.input;
    try {
        pdf_.processFile(input.c_str());
        pages_ = findPages(pdf_, input, warnings_);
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
    textContext_.pageCount = pageCount();
    textContext_.fileName = fileNameOf(input);
    textContext_.now = localNow();
    scanner_ = std::make_unique<SaveDepthScanner>(pdf_);
}

// Chooses the stamp's fonts and adds the standard font's dictionary, used by every page whose
// text it shows.
void Stamper::prepareFont() {
    fonts_ = std::make_unique<StampFonts>(options_, declaredPdfaPart(pdf_));
    const StandardFont& font = *options_.font;
    QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
    dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
    dictionary.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + std::string(font.name)));
    if (!font.builtInEncoding) {
        dictionary.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    }
    standardFont_ = pdf_.makeIndirectObject(dictionary);
}

void Stamper::stampPage(QPDFPageObjectHelper& page, int number) {
    std::vector<EncodedLine> lines = encodeLines(number);
    Placement placement = place(page, lines);
    if (!placement.fits) {
        pagesTooSmall_.push_back(number);
    }
    std::map<int, std::string> fontResources = addFontResources(page, lines);
    wrapContents(page, fontResources, lines, placement.matrices);
}

// The stamp's lines on this page, with its codes replaced, in the stamp's fonts.
std::vector<EncodedLine> Stamper::encodeLines(int number) {
    textContext_.page = number;
    try {
        return fonts_->encode(splitLines(expandCodes(options_.text, textContext_)));
    } catch (const Failure& f) {
        throw Failure(f.code(), options_.input, f.what());
    }
}

Placement Stamper::place(QPDFPageObjectHelper& page, const std::vector<EncodedLine>& lines) {
    const double size = options_.fontSize;
    std::vector<LineExtent> extents;
    for (const EncodedLine& line : lines) {
        extents.push_back({line.width * size / 1000, line.hasInk, line.inkBottom * size / 1000,
                           line.inkTop * size / 1000});
    }
    return placeLines(readPageFrame(page), extents, size, fonts_->capHeight() * size / 1000,
                      options_.position, options_.offset);
}

// The page gets its own copy of its resources (which may be inherited or shared with other
// pages) with the stamp's fonts added under names nothing else uses. Returns those names: the
// standard font under -1, the embedded fonts under their index.
std::map<int, std::string> Stamper::addFontResources(QPDFPageObjectHelper& page,
                                                     const std::vector<EncodedLine>& lines) {
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    resources =
        resources.isDictionary() ? resources.shallowCopy() : QPDFObjectHandle::newDictionary();
    QPDFObjectHandle fonts = resources.getKey("/Font");
    fonts = fonts.isDictionary() ? fonts.shallowCopy() : QPDFObjectHandle::newDictionary();
    std::map<int, std::string> names;
    for (const EncodedLine& line : lines) {
        for (const FontRun& run : line.runs) {
            if (!names.contains(run.font)) {
                names[run.font] = freeFontName(fonts);
                fonts.replaceKey(names[run.font], fonts_->embeddedDictionary(pdf_, run.font));
            }
        }
    }
    if (names.empty()) {
        names[-1] = freeFontName(fonts);
        fonts.replaceKey(names[-1], standardFont_);
    }
    resources.replaceKey("/Font", fonts);
    page.getObjectHandle().replaceKey("/Resources", resources);
    return names;
}

// New streams around the existing ones: the page's content is only read to count its saves
// and restores, and is copied to the output as it is, never rewritten.
void Stamper::wrapContents(QPDFPageObjectHelper& page,
                           const std::map<int, std::string>& fontResources,
                           const std::vector<EncodedLine>& lines,
                           const std::vector<Matrix>& matrices) {
    std::vector<QPDFObjectHandle> streams = contentStreams(page);
    const Wrapping wrapping = scanner_->wrappingFor(streams);
    std::string content = stampContent(fontResources, options_, lines, matrices, wrapping.closings);
    auto stamp = stampStreams_.find(content);
    if (stamp == stampStreams_.end()) {
        stamp = stampStreams_.emplace(content, newContentStream(pdf_, content)).first;
    }
    auto saves = saveStreams_.find(wrapping.saves);
    if (saves == saveStreams_.end()) {
        std::string q;
        for (long long i = 0; i < wrapping.saves; ++i) {
            q += "q\n";
        }
        saves = saveStreams_.emplace(wrapping.saves, newContentStream(pdf_, q)).first;
    }
    QPDFObjectHandle contents = QPDFObjectHandle::newArray({saves->second});
    for (QPDFObjectHandle& stream : streams) {
        contents.appendItem(stream);
    }
    contents.appendItem(stamp->second);
    page.getObjectHandle().replaceKey("/Contents", contents);
}

void Stamper::write() {
    writeFullCopy(pdf_, options_.input, options_.output, fonts_->embedsOpenType() ? "1.6" : "");
}

void Stamper::warnTextLargerThanPages() const {
    const std::vector<int>& pages = pagesTooSmall_;
    if (pages.empty()) {
        return;
    }
    warnings_ << "WARNING: " << options_.input << ": the text is larger than ";
    if (pages.size() == pages_.size()) {
        warnings_ << (pages.size() == 1 ? "the page" : "every page");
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

} // namespace cpdf
