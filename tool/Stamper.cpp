#include "Stamper.h"

#include "AppendedUpdate.h"
#include "DocumentWriter.h"
#include "OutputFile.h"
#include "PageFrame.h"
#include "PageTree.h"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFSystemError.hh>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <ostream>

namespace cpdf {
namespace {

// A resource name not yet used in this resource dictionary.
std::string freeResourceName(QPDFObjectHandle dictionary, const std::string& stem) {
    std::string name = stem;
    for (int n = 1; dictionary.hasKey(name); ++n) {
        name = stem + std::to_string(n);
    }
    return name;
}

std::string freeFontName(QPDFObjectHandle fonts) {
    return freeResourceName(fonts, "/VxStamp");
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

// "1.7" as 107; anything unreadable as 0.
int versionNumber(const std::string& version) {
    int major = 0, minor = 0;
    std::size_t i = 0;
    while (i < version.size() && version[i] >= '0' && version[i] <= '9' && major < 100) {
        major = major * 10 + (version[i++] - '0');
    }
    if (i < version.size() && version[i] == '.') {
        ++i;
        while (i < version.size() && version[i] >= '0' && version[i] <= '9' && minor < 100) {
            minor = minor * 10 + (version[i++] - '0');
        }
    }
    return major * 100 + minor;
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
    if (!stampAndWrite(true)) {
        // Reading for the stamp found damage the opening did not: start again for a full copy,
        // without repeating the reader's warnings.
        stampAndWrite(false);
    }
}

// One pass over the document; false when a pass that was to append an update found damage.
bool Stamper::stampAndWrite(bool mayAppend) {
    reset(!mayAppend);
    open();
    const std::vector<int> selected = selectedPages();
    if (selected.empty()) {
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      "no page matches -pages " + options_.pages.text);
    }
    if (mayAppend && canAppendUpdate()) {
        lastSection_ = findLastSection(options_.input);
        if (lastSection_) {
            prepareNewObjects();
        }
    }
    try {
        prepareFont();
        for (int number : selected) {
            stampPage(pages_[static_cast<std::size_t>(number - 1)], number);
        }
        fonts_->writeEmbedded(newObjects());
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
    if (lastSection_ && pdf_->numWarnings() != warningsAtOpen_ + scanner_->warningsCaused()) {
        return false;
    }
    warnCertification();
    warnTextLargerThanPages();
    write();
    return true;
}

void Stamper::reset(bool quiet) {
    pages_.clear();
    fonts_.reset();
    standardFont_ = QPDFObjectHandle();
    opacityState_ = QPDFObjectHandle();
    scanner_.reset();
    saveStreams_.clear();
    stampStreams_.clear();
    pagesTooSmall_.clear();
    stampedPages_ = 0;
    changedObjects_.clear();
    lastSection_.reset();
    encryption_.reset();
    standIns_.clear();
    scratch_.reset();
    pdf_ = std::make_unique<QPDF>();
    pdf_->setSuppressWarnings(quiet);
    quiet_ = quiet;
}

// For an appended update, new objects are made in a document of their own whose numbers start
// beyond every number of the input, and the input refers to them by those numbers. Making an
// object in the input itself would first have the reader parse every object of the file,
// which is most of the time a full copy takes.
void Stamper::prepareNewObjects() {
    long long first = 3;
    QPDFObjectHandle size = pdf_->getTrailer().getKey("/Size");
    if (size.isInteger()) {
        first = std::max(first, size.getIntValue());
    }
    const std::map<QPDFObjGen, QPDFXRefEntry> table = pdf_->getXRefTable();
    if (!table.empty()) {
        first = std::max(first, static_cast<long long>(table.rbegin()->first.getObj()) + 1);
    }
    // A document of a catalog, an empty page tree and a null numbered just below the first
    // new number.
    std::string pdf = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    const std::string bodies[] = {"<< /Type /Catalog /Pages 2 0 R >>",
                                  "<< /Type /Pages /Kids [] /Count 0 >>", "null"};
    const long long numbers[] = {1, 2, first - 1};
    for (int i = 0; i < 3; ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(numbers[i]) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const std::size_t table_ = pdf.size();
    pdf += "xref\n1 2\n";
    char line[32];
    for (int i = 0; i < 2; ++i) {
        std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", offsets[i]);
        pdf += line;
    }
    pdf += std::to_string(first - 1) + " 1\n";
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", offsets[2]);
    pdf += line;
    pdf += "trailer\n<< /Size " + std::to_string(first) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(table_) + "\n%%EOF\n";
    scratchBytes_ = std::move(pdf);
    scratch_ = std::make_unique<QPDF>();
    scratch_->processMemoryFile("new objects", scratchBytes_.data(), scratchBytes_.size());
}

QPDF& Stamper::newObjects() {
    return scratch_ ? *scratch_ : *pdf_;
}

// The handle by which the input refers to an object made by newObjects(). In the input the
// number stands for a stand-in that is never written (an empty dictionary: a null would make
// the key that refers to it vanish from its dictionary).
QPDFObjectHandle Stamper::inDocument(QPDFObjectHandle made) {
    if (!scratch_) {
        return made;
    }
    const QPDFObjGen id = made.getObjGen();
    if (standIns_.insert(id).second) {
        pdf_->replaceObject(id, QPDFObjectHandle::newDictionary());
    }
    return pdf_->getObject(id);
}

// Reads the input and finds its pages; throws Failure(UnreadableInput).
void Stamper::open() {
    const std::string& input = options_.input;
    try {
        pdf_->processFile(input.c_str());
        bool rebuilt = false;
        pages_ = findPages(*pdf_, input, warnings_, rebuilt);
        warningsAtOpen_ = pdf_->numWarnings();
        openedCleanly_ = !rebuilt && warningsAtOpen_ == 0;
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
    scanner_ = std::make_unique<SaveDepthScanner>(*pdf_, quiet_);
}

std::vector<int> Stamper::selectedPages() const {
    std::vector<int> selected;
    for (int number = 1; number <= pageCount(); ++number) {
        if (options_.pages.selects(number, pageCount())) {
            selected.push_back(number);
        }
    }
    return selected;
}

// A document certified with "no changes allowed" (DocMDP permission 1) is stamped all the
// same; viewers will then show its certification as broken.
void Stamper::warnCertification() {
    // Each step checks the type first: the reader warns about a key asked of a non-dictionary,
    // and a warning would count as damage.
    auto key = [](QPDFObjectHandle dictionary, const char* name) {
        return dictionary.isDictionary() ? dictionary.getKey(name) : QPDFObjectHandle::newNull();
    };
    QPDFObjectHandle references = key(key(key(pdf_->getRoot(), "/Perms"), "/DocMDP"), "/Reference");
    if (!references.isArray()) {
        return;
    }
    for (QPDFObjectHandle& reference : references.getArrayAsVector()) {
        if (!key(reference, "/TransformMethod").isNameAndEquals("/DocMDP")) {
            continue;
        }
        QPDFObjectHandle permission = key(key(reference, "/TransformParams"), "/P");
        if (permission.isInteger() && permission.getIntValue() == 1) {
            warnings_ << "WARNING: " << options_.input
                      << ": the document is certified with no changes allowed; viewers will "
                         "show the certification as broken by the stamp\n";
            return;
        }
    }
}

std::optional<long long> Stamper::nextBates() const {
    if (!usesBatesCode(options_.text)) {
        return std::nullopt;
    }
    return options_.batesStart + stampedPages_;
}

// Chooses the stamp's fonts and adds the standard font's dictionary, used by every page whose
// text it shows.
void Stamper::prepareFont() {
    const int pdfaPart = declaredPdfaPart(*pdf_);
    if (pdfaPart == 1 && options_.opacity < 1) {
        if (!options_.dropPdfaClaim) {
            throw Failure(ExitCode::BadCommandLine, options_.input,
                          "is a PDF/A-1 document, which allows no transparency: -opacity below 1 "
                          "would break its conformance (give -drop-pdfa to stamp it and remove "
                          "its PDF/A claim)");
        }
        removePdfaClaim(*pdf_);
    }
    fonts_ = std::make_unique<StampFonts>(options_, pdfaPart);
    const StandardFont& font = *options_.font;
    QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
    dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
    dictionary.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + std::string(font.name)));
    if (!font.builtInEncoding) {
        dictionary.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    }
    standardFont_ = newObjects().makeIndirectObject(dictionary);
    if (options_.opacity < 1) {
        QPDFObjectHandle state = QPDFObjectHandle::newDictionary();
        state.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
        state.replaceKey("/ca", QPDFObjectHandle::newReal(options_.opacity, 4));
        state.replaceKey("/CA", QPDFObjectHandle::newReal(options_.opacity, 4));
        opacityState_ = newObjects().makeIndirectObject(state);
    }
}

void Stamper::stampPage(QPDFPageObjectHelper& page, int number) {
    std::vector<EncodedLine> lines = encodeLines(number);
    Placement placement = place(page, lines);
    if (!placement.fits) {
        pagesTooSmall_.push_back(number);
    }
    ResourceNames names = addResources(page, lines);
    wrapContents(page, names, lines, placement.matrices);
    changedObjects_.push_back(page.getObjectHandle().getObjGen());
    ++stampedPages_;
}

// The stamp's lines on this page, with its codes replaced, in the stamp's fonts.
std::vector<EncodedLine> Stamper::encodeLines(int number) {
    textContext_.page = number;
    textContext_.bates = options_.batesStart + stampedPages_;
    textContext_.batesDigits = options_.batesDigits;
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
                           line.inkTop * size / 1000, line.inkLeft * size / 1000,
                           line.inkRight * size / 1000});
    }
    return placeLines(readPageFrame(page), extents, size, fonts_->capHeight() * size / 1000,
                      options_.position, options_.offset, options_.turnDegrees);
}

// The page gets its own copy of its resources (which may be inherited or shared with other
// pages) with the stamp's fonts, and its opacity, added under names nothing else uses.
Stamper::ResourceNames Stamper::addResources(QPDFPageObjectHelper& page,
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
                fonts.replaceKey(names[run.font],
                                 inDocument(fonts_->embeddedDictionary(newObjects(), run.font)));
            }
        }
    }
    if (names.empty()) {
        names[-1] = freeFontName(fonts);
        fonts.replaceKey(names[-1], inDocument(standardFont_));
    }
    resources.replaceKey("/Font", fonts);
    std::string stateName;
    if (opacityState_.isInitialized()) {
        QPDFObjectHandle states = resources.getKey("/ExtGState");
        states = states.isDictionary() ? states.shallowCopy() : QPDFObjectHandle::newDictionary();
        stateName = freeResourceName(states, "/VxStampGS");
        states.replaceKey(stateName, inDocument(opacityState_));
        resources.replaceKey("/ExtGState", states);
    }
    page.getObjectHandle().replaceKey("/Resources", resources);
    return {std::move(names), stateName};
}

// New streams around the existing ones: the page's content is only read to count its saves
// and restores, and is copied to the output as it is, never rewritten. A stamp underneath
// comes first, drawn from the state every page starts with, so nothing needs counting.
void Stamper::wrapContents(QPDFPageObjectHelper& page, const ResourceNames& names,
                           const std::vector<EncodedLine>& lines,
                           const std::vector<Matrix>& matrices) {
    std::vector<QPDFObjectHandle> streams = contentStreams(page);
    const Wrapping wrapping = options_.underneath ? Wrapping{0, 0} : scanner_->wrappingFor(streams);
    std::string content =
        stampContent(names.fonts, options_, lines, matrices, wrapping.closings, names.state);
    auto stamp = stampStreams_.find(content);
    if (stamp == stampStreams_.end()) {
        stamp = stampStreams_.emplace(content, inDocument(newContentStream(newObjects(), content)))
                    .first;
    }
    if (options_.underneath) {
        QPDFObjectHandle contents = QPDFObjectHandle::newArray({stamp->second});
        for (QPDFObjectHandle& stream : streams) {
            contents.appendItem(stream);
        }
        page.getObjectHandle().replaceKey("/Contents", contents);
        return;
    }
    auto saves = saveStreams_.find(wrapping.saves);
    if (saves == saveStreams_.end()) {
        std::string q;
        for (long long i = 0; i < wrapping.saves; ++i) {
            q += "q\n";
        }
        saves = saveStreams_.emplace(wrapping.saves, inDocument(newContentStream(newObjects(), q)))
                    .first;
    }
    QPDFObjectHandle contents = QPDFObjectHandle::newArray({saves->second});
    for (QPDFObjectHandle& stream : streams) {
        contents.appendItem(stream);
    }
    contents.appendItem(stamp->second);
    page.getObjectHandle().replaceKey("/Contents", contents);
}

// The PDF version the stamp needs: OpenType font files came with 1.6, transparency with 1.4.
std::string Stamper::neededVersion() const {
    if (fonts_->embedsOpenType()) {
        return "1.6";
    }
    return options_.opacity < 1 ? "1.4" : "";
}

// An update can be appended where the input opened without repair and, if it is encrypted,
// where the update can encrypt what it writes exactly as the document does.
bool Stamper::canAppendUpdate() {
    if (options_.rewrite || options_.dropPdfaClaim || !openedCleanly_) {
        return false;
    }
    if (!pdf_->isEncrypted()) {
        return true;
    }
    encryption_ = ObjectEncryption::of(*pdf_);
    return encryption_.has_value();
}

void Stamper::write() {
    const std::string version = neededVersion();
    const std::optional<LastSection>& last = lastSection_;
    if (!last) {
        writeFullCopy(*pdf_, options_.input, options_.output, version);
        return;
    }
    // The header cannot change: a newer version is stated in the catalog.
    if (!version.empty() && versionNumber(version) > versionNumber(pdf_->getPDFVersion())) {
        QPDFObjectHandle root = pdf_->getRoot();
        QPDFObjectHandle stated = root.getKey("/Version");
        if (!(stated.isName() &&
              versionNumber(stated.getName().substr(1)) >= versionNumber(version))) {
            root.replaceKey("/Version", QPDFObjectHandle::newName("/" + version));
            changedObjects_.push_back(root.getObjGen());
        }
    }
    writeAppendedUpdate(*pdf_, newObjects(), standIns_, options_.input, options_.output,
                        changedObjects_, *last, encryption_ ? &*encryption_ : nullptr);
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
