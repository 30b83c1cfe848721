#include "Stamper.h"

#include "AppendedUpdate.h"
#include "DecodingBounds.h"
#include "DocumentWriter.h"
#include "OutputFile.h"
#include "PageFrame.h"
#include "PageTree.h"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <ostream>
#include <stdexcept>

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

// A document read for -only-page, kept for the next such call on the same unchanged file in
// a long-lived tool process: reading a long document's page tree is most of what showing one
// of its pages costs. Only a document that opened cleanly is kept, so a call that reuses it
// says and writes exactly what a call that reads the file would.
struct KeptDocument {
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    std::unique_ptr<QPDF> pdf;
    std::vector<QPDFPageObjectHelper> pages;
};

// Never destroyed: at the process's end qpdf's own state may be gone before it.
std::optional<KeptDocument>& keptDocument() {
    static auto* kept = new std::optional<KeptDocument>;
    return *kept;
}

// The size and time of the file at `path`; nullopt when it cannot be read.
std::optional<std::pair<std::uintmax_t, std::filesystem::file_time_type>>
fileState(const std::string& path) {
    std::error_code error;
    const std::filesystem::path file = pathFromUtf8(path);
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        return std::nullopt;
    }
    const std::filesystem::file_time_type modified = std::filesystem::last_write_time(file, error);
    if (error) {
        return std::nullopt;
    }
    return std::make_pair(size, modified);
}

std::string fileNameOf(const std::string& path) {
    std::u8string name = pathFromUtf8(path).filename().u8string();
    return toValidUtf8(std::string(name.begin(), name.end()));
}

} // namespace

Stamper::Stamper(StampOptions options, std::ostream& messages)
    : options_(std::move(options)), warnings_(messages, options_.input),
      readerWarnings_(warnings_) {
    if (!options_.font) {
        options_.font = findStandardFont("Times-Roman");
    }
}

Stamper::~Stamper() = default;

void Stamper::run() {
    checkPaths(options_.input, options_.output);
    try {
        std::optional<Pass> pass = Pass::MayAppend;
        while (pass) {
            pass = stampAndWrite(*pass);
            // A later pass repeats what the first one said about the document until it writes.
            warnings_.setMuted(pass.has_value());
        }
    } catch (...) {
        // What the reader found explains the failure, which comes last.
        warnings_.setMuted(false);
        if (pdf_) {
            readerWarnings_.report(*pdf_);
        }
        readerWarnings_.finish();
        throw;
    }
    readerWarnings_.finish();
}

// One pass over the document; the pass to make instead where this one cannot finish.
std::optional<Stamper::Pass> Stamper::stampAndWrite(Pass pass) {
    reset();
    try {
        open(pass);
    } catch (const std::range_error&) {
        // The page tree's repair needs objects, and the object numbers leave no room.
        if (pass == Pass::Renumbered) {
            throw Failure(ExitCode::UnreadableInput, options_.input,
                          "cannot be stamped: its object numbers reach the largest a PDF file "
                          "allows, and its page tree needs repair");
        }
        return Pass::Renumbered;
    }
    const std::vector<int> selected = selectedPages();
    if (selected.empty()) {
        warnings_.setMuted(false);
        warnings_.add(Warning::NoPageChosen,
                      "-pages " + options_.pages.text + " chooses none of the document's " +
                          std::to_string(pageCount()) + (pageCount() == 1 ? " page" : " pages"));
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      "no page matches -pages " + options_.pages.text);
    }
    checkBatesRange(selected.size());
    if (options_.onlyPage > 0) {
        stampOnlyPage(selected);
        return std::nullopt;
    }
    if (pass == Pass::MayAppend && canAppendUpdate()) {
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
    } catch (const std::range_error& e) {
        // The file uses object numbers so large that no object can be added after them.
        if (pass == Pass::Renumbered) {
            throw Failure(ExitCode::UnreadableInput, options_.input,
                          std::string("cannot be stamped (") + e.what() + ")");
        }
        return Pass::Renumbered;
    } catch (const std::runtime_error& e) {
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      std::string("cannot be stamped (") + e.what() + ")");
    }
    damageWhileStamping_ += readerWarnings_.report(*pdf_);
    if (lastSection_ && (damageWhileStamping_ > 0 || isolationNeedsFullCopy_)) {
        // Reading for the stamp found damage the opening did not: a full copy instead.
        return Pass::FullCopy;
    }
    warnings_.setMuted(false);
    warnAfterStamping();
    write();
    readerWarnings_.report(*pdf_);
    return std::nullopt;
}

void Stamper::reset() {
    pages_.clear();
    fonts_.reset();
    standardFont_ = QPDFObjectHandle();
    opacityState_ = QPDFObjectHandle();
    scanner_.reset();
    sourcePages_.clear();
    source_.reset();
    saveStreams_.clear();
    stampStreams_.clear();
    isolatingStreams_.clear();
    pagesTooSmall_.clear();
    isolatedPages_.clear();
    isolationBudget_ = SaveDepthScanner::kDocumentBudget;
    anyInk_ = false;
    transparencyInPdfa_ = false;
    damageWhileStamping_ = 0;
    isolationNeedsFullCopy_ = false;
    stampedPages_ = 0;
    changedObjects_.clear();
    lastSection_.reset();
    encryption_.reset();
    standIns_.clear();
    scratch_.reset();
    pdf_ = std::make_unique<QPDF>();
    ReaderWarnings::silence(*pdf_);
    renumbered_.reset();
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

// Reads the input and finds its pages; throws Failure(UnreadableInput), and std::range_error
// where repairing the page tree needs objects and the object numbers leave no room for them.
void Stamper::open(Pass pass) {
    const std::string& input = options_.input;
    if (pass == Pass::MayAppend && reuseKeptDocument()) {
        return;
    }
    try {
        pdf_->processFile(input.c_str());
        std::size_t damage = readerWarnings_.report(*pdf_);
        checkObjectStreamSizes(*pdf_, input);
        bool rebuilt = false;
        pages_ = findPages(*pdf_, warnings_, rebuilt);
        damage += readerWarnings_.report(*pdf_);
        openedCleanly_ = !rebuilt && damage == 0;
        if (pass == Pass::Renumbered) {
            renumber();
            pages_ = findPages(*pdf_, warnings_, rebuilt);
            readerWarnings_.report(*pdf_);
        }
    } catch (const Failure&) {
        throw;
    } catch (const std::range_error&) {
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
    prepareTextContext();
}

void Stamper::prepareTextContext() {
    textContext_.pageCount = pageCount();
    textContext_.fileName = fileNameOf(options_.input);
    textContext_.now = localNow();
    scanner_ = std::make_unique<SaveDepthScanner>(*pdf_);
}

// For -only-page: the document an earlier call of this process read, where the file is still
// the same.
bool Stamper::reuseKeptDocument() {
    std::optional<KeptDocument>& kept = keptDocument();
    if (options_.onlyPage <= 0 || !kept) {
        return false;
    }
    const auto state = fileState(options_.input);
    if (kept->path != options_.input || !state || state->first != kept->size ||
        state->second != kept->modified) {
        kept.reset();
        return false;
    }
    pdf_ = std::move(kept->pdf);
    pages_ = std::move(kept->pages);
    kept.reset();
    openedCleanly_ = true;
    prepareTextContext();
    return true;
}

// After a -only-page call: the input, read cleanly, is kept for the next call.
void Stamper::keepDocument() {
    const auto state = fileState(options_.input);
    if (!source_ || !openedCleanly_ || renumbered_ || !state) {
        return;
    }
    keptDocument() = KeptDocument{options_.input, state->first, state->second, std::move(source_),
                                  std::move(sourcePages_)};
}

// Writes the document into memory and reads it back: its objects are numbered from 1 again,
// and references to objects that do not exist are left out. For a file that refers to an
// object numbered near the largest number a PDF file allows, so that no object can be added.
void Stamper::renumber() {
    stateKeyLength(*pdf_);
    QPDFWriter writer(*pdf_);
    writer.setOutputMemory();
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(false);
    writer.write();
    renumbered_ = writer.getBufferSharedPointer();
    auto renumbered = std::make_unique<QPDF>();
    ReaderWarnings::silence(*renumbered);
    renumbered->processMemoryFile(options_.input.c_str(),
                                  reinterpret_cast<const char*>(renumbered_->getBuffer()),
                                  renumbered_->getSize());
    pages_.clear();
    pdf_ = std::move(renumbered);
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
    QPDFObjectHandle references =
        key(key(key(wholeDocument().getRoot(), "/Perms"), "/DocMDP"), "/Reference");
    if (!references.isArray()) {
        return;
    }
    for (QPDFObjectHandle& reference : references.getArrayAsVector()) {
        if (!key(reference, "/TransformMethod").isNameAndEquals("/DocMDP")) {
            continue;
        }
        QPDFObjectHandle permission = key(key(reference, "/TransformParams"), "/P");
        if (permission.isInteger() && permission.getIntValue() == 1) {
            warnings_.add(Warning::CertifiedNoChanges,
                          "the document is certified with no changes allowed; viewers will show "
                          "the certification as broken by the stamp");
            return;
        }
    }
}

// Whether the document holds a signature, found through the interactive form's fields (a
// bounded walk: the field tree may loop).
bool Stamper::hasSignatures() const {
    QPDF& pdf = *pdf_;
    auto key = [](QPDFObjectHandle dictionary, const char* name) {
        return dictionary.isDictionary() ? dictionary.getKey(name) : QPDFObjectHandle::newNull();
    };
    QPDFObjectHandle form = key(pdf.getRoot(), "/AcroForm");
    QPDFObjectHandle flags = key(form, "/SigFlags");
    if (flags.isInteger() && (flags.getIntValue() & 1) != 0) {
        return true;
    }
    std::vector<QPDFObjectHandle> pending;
    QPDFObjectHandle fields = key(form, "/Fields");
    if (fields.isArray()) {
        pending = fields.getArrayAsVector();
    }
    std::set<QPDFObjGen> seen;
    constexpr std::size_t kMostFields = 100000;
    for (std::size_t visited = 0; !pending.empty() && visited < kMostFields; ++visited) {
        QPDFObjectHandle field = pending.back();
        pending.pop_back();
        if (!field.isDictionary() ||
            (field.isIndirect() && !seen.insert(field.getObjGen()).second)) {
            continue;
        }
        if (key(field, "/FT").isNameAndEquals("/Sig") && key(field, "/V").isDictionary()) {
            return true;
        }
        QPDFObjectHandle kids = key(field, "/Kids");
        if (kids.isArray()) {
            for (QPDFObjectHandle& kid : kids.getArrayAsVector()) {
                pending.push_back(kid);
            }
        }
    }
    return false;
}

// A document of the one page -only-page names, stamped as the whole run stamps it: its codes
// take the values the page has in the whole document, and %Bates counts the pages before it
// that -pages chooses. Only that page's objects are read and written.
void Stamper::stampOnlyPage(const std::vector<int>& selected) {
    const long long number = options_.onlyPage;
    if (number > pageCount()) {
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      "has no page " + std::to_string(number) + ": it has " +
                          std::to_string(pageCount()) + (pageCount() == 1 ? " page" : " pages"));
    }
    const auto chosen = std::lower_bound(selected.begin(), selected.end(), number);
    if (chosen == selected.end() || *chosen != number) {
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      "-pages " + options_.pages.text + " does not choose page " +
                          std::to_string(number) + ", which -only-page names");
    }
    try {
        isolatePage(static_cast<int>(number));
        prepareFont();
        stampedPages_ = chosen - selected.begin();
        stampPage(pages_.front(), static_cast<int>(number));
        fonts_->writeEmbedded(newObjects());
    } catch (const Failure&) {
        throw;
    } catch (const QPDFExc& e) {
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      "damaged beyond repair (" + e.getMessageDetail() + ")");
    } catch (const std::runtime_error& e) {
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      std::string("cannot be stamped (") + e.what() + ")");
    }
    readerWarnings_.report(*source_);
    warnings_.setMuted(false);
    warnAfterStamping();
    writeFullCopy(*pdf_, options_.input, options_.output, neededVersion(), options_.idFromInput);
    keepDocument();
}

// Makes a new document of page `number` alone the one stamped. The page keeps what it
// inherits from the page tree; references from it to other pages become null.
void Stamper::isolatePage(int number) {
    QPDFPageObjectHelper& page = pages_[static_cast<std::size_t>(number - 1)];
    QPDFObjectHandle dictionary = page.getObjectHandle();
    if (!dictionary.isDictionary()) {
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      "page " + std::to_string(number) + " is not a page dictionary");
    }
    for (const char* key : {"/MediaBox", "/CropBox", "/Rotate", "/Resources"}) {
        if (!dictionary.hasKey(key)) {
            QPDFObjectHandle inherited = page.getAttribute(key, false);
            if (!inherited.isNull()) {
                dictionary.replaceKey(key, inherited);
            }
        }
    }
    auto single = std::make_unique<QPDF>();
    ReaderWarnings::silence(*single);
    single->emptyPDF();
    QPDFPageDocumentHelper(*single).addPage(page, false);
    source_ = std::move(pdf_);
    sourcePages_ = std::move(pages_);
    pdf_ = std::move(single);
    pages_ = QPDFPageDocumentHelper(*pdf_).getAllPages();
    scanner_ = std::make_unique<SaveDepthScanner>(*pdf_);
}

std::optional<long long> Stamper::nextBates() const {
    if (!usesBatesCode(options_.text)) {
        return std::nullopt;
    }
    return options_.batesStart + stampedPages_;
}

// A run that uses %Bates must leave a next number that -bates accepts: the numbers run out at
// the end of that range, and the run that would pass it fails before it stamps anything.
void Stamper::checkBatesRange(std::size_t pages) const {
    if (!usesBatesCode(options_.text)) {
        return;
    }
    if (options_.batesStart > kLargestBates - static_cast<long long>(pages)) {
        throw Failure(ExitCode::BadCommandLine, options_.input,
                      "the Bates numbers run out: from -bates " +
                          std::to_string(options_.batesStart) + ", the " + std::to_string(pages) +
                          " pages to stamp would leave a next number beyond " +
                          std::to_string(kLargestBates) + ", the largest -bates accepts");
    }
}

// Chooses the stamp's fonts and adds the standard font's dictionary, used by every page whose
// text it shows.
void Stamper::prepareFont() {
    const int pdfaPart = declaredPdfaPart(wholeDocument());
    if (pdfaPart == 1 && options_.opacity < 1) {
        if (!options_.dropPdfaClaim) {
            throw Failure(ExitCode::BadCommandLine, options_.input,
                          "is a PDF/A-1 document, which allows no transparency: -opacity below 1 "
                          "would break its conformance (give -drop-pdfa to stamp it and remove "
                          "its PDF/A claim)");
        }
        removePdfaClaim(*pdf_);
        transparencyInPdfa_ = true;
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
    // Never a stamp written onto something that is not a page: the copy would have none.
    if (!page.getObjectHandle().isDictionary()) {
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      "page " + std::to_string(number) + " is not a page dictionary");
    }
    std::vector<EncodedLine> lines = encodeLines(number);
    for (const EncodedLine& line : lines) {
        anyInk_ = anyInk_ || line.hasInk;
    }
    Placement placement = place(page, lines);
    if (!placement.fits) {
        pagesTooSmall_.push_back(number);
    }
    QPDFObjectHandle ownResources = page.getAttribute("/Resources", false);
    ResourceNames names = addResources(page, lines);
    wrapContents(page, number, ownResources, names, lines, placement.matrices);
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
// Broken content (see Wrapping) is drawn apart instead, as a form, and the stamp after it.
void Stamper::wrapContents(QPDFPageObjectHelper& page, int number, QPDFObjectHandle ownResources,
                           const ResourceNames& names, const std::vector<EncodedLine>& lines,
                           const std::vector<Matrix>& matrices) {
    std::vector<QPDFObjectHandle> streams = contentStreams(page);
    damageWhileStamping_ += readerWarnings_.report(*pdf_);
    Wrapping wrapping = options_.underneath ? Wrapping{0, 0, {}} : scanner_->wrappingFor(streams);
    std::optional<QPDFObjectHandle> form;
    if (!wrapping.broken.empty() && scratch_) {
        // The form would refer to the page's resources from among the new objects, which an
        // appended update cannot do: a full copy instead.
        isolationNeedsFullCopy_ = true;
        wrapping = Wrapping{};
    } else if (!wrapping.broken.empty()) {
        unsigned long long budget = std::min(SaveDepthScanner::kPageBudget, isolationBudget_);
        const unsigned long long before = budget;
        form = isolatedContent(newObjects(), page, streams, ownResources, budget);
        isolationBudget_ -= std::min(isolationBudget_, before - budget);
        if (form) {
            isolatedPages_[wrapping.broken].push_back(number);
        } else {
            wrapping = Wrapping{}; // cannot be decoded: wrapped as content that cannot be counted
        }
    }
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
    if (form) {
        page.getObjectHandle().replaceKey(
            "/Contents", QPDFObjectHandle::newArray({isolatingStream(page, *form), stamp->second}));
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

// The stream that draws the page's content, isolated in a form, in a state of its own; the
// form is named in the page's resources (the page's own copy, see addResources).
QPDFObjectHandle Stamper::isolatingStream(QPDFPageObjectHelper& page, QPDFObjectHandle form) {
    QPDFObjectHandle resources = page.getObjectHandle().getKey("/Resources");
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    xobjects = xobjects.isDictionary() ? xobjects.shallowCopy() : QPDFObjectHandle::newDictionary();
    const std::string name = freeResourceName(xobjects, "/VxPageContent");
    xobjects.replaceKey(name, inDocument(form));
    resources.replaceKey("/XObject", xobjects);
    auto stream = isolatingStreams_.find(name);
    if (stream == isolatingStreams_.end()) {
        stream = isolatingStreams_
                     .emplace(name,
                              inDocument(newContentStream(newObjects(), "q\n" + name + " Do\nQ\n")))
                     .first;
    }
    return stream->second;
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
        warnAboutFullCopy();
        writeFullCopy(*pdf_, options_.input, options_.output, version, options_.idFromInput);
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
                        changedObjects_, *last, encryption_ ? &*encryption_ : nullptr,
                        options_.idFromInput);
}

namespace {

// "page 3", "pages 1, 2 and 5 more".
std::string listPages(const std::vector<int>& pages) {
    constexpr std::size_t kListed = 10;
    std::string text = pages.size() == 1 ? "page " : "pages ";
    for (std::size_t i = 0; i < pages.size() && i < kListed; ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(pages[i]);
    }
    if (pages.size() > kListed) {
        text += " and " + std::to_string(pages.size() - kListed) + " more";
    }
    return text;
}

} // namespace

// What the stamping found, said once the copy is about to be written.
void Stamper::warnAfterStamping() {
    if (!anyInk_) {
        warnings_.add(Warning::NoVisibleStamp,
                      options_.text.empty()
                          ? "the text is empty: the copy has no visible stamp"
                          : "the text shows nothing but blanks: the copy has no visible stamp");
    }
    for (const auto& [why, pages] : isolatedPages_) {
        warnings_.add(Warning::ContentIsolated,
                      "the content of " + listPages(pages) + " is broken (" + why +
                          "); it is drawn apart, as a form, so the stamp shows");
    }
    warnTextLargerThanPages();
    if (transparencyInPdfa_) {
        warnings_.add(Warning::TransparencyInPdfa,
                      "the document declared PDF/A-1, which allows no transparency; with "
                      "-opacity below 1 and -drop-pdfa the copy no longer claims PDF/A");
    }
    warnCertification();
}

// A full copy rewrites every byte: signatures over the input's bytes no longer validate, and
// RC4 through crypt filters becomes AES-128.
void Stamper::warnAboutFullCopy() {
    if (hasSignatures()) {
        warnings_.add(Warning::SignatureInvalidated,
                      options_.rewrite
                          ? "the document is signed and -rewrite writes a full copy: its "
                            "signatures no longer validate"
                          : "the document is signed and cannot get an appended update (it needed "
                            "repair): the full copy's signatures no longer validate");
    }
    int revision = 0, permissions = 0, version = 0;
    QPDF::encryption_method_e streams = QPDF::e_none, strings = QPDF::e_none, files = QPDF::e_none;
    if (pdf_->isEncrypted(revision, permissions, version, streams, strings, files) &&
        version == 4 && (streams == QPDF::e_rc4 || strings == QPDF::e_rc4)) {
        warnings_.add(Warning::EncryptionChanged,
                      "the document is encrypted with RC4 through crypt filters; the full copy "
                      "is encrypted with AES-128 instead, with the same passwords and "
                      "permissions");
    }
}

void Stamper::warnTextLargerThanPages() {
    const std::vector<int>& pages = pagesTooSmall_;
    if (pages.empty()) {
        return;
    }
    std::string where;
    if (pages.size() == pages_.size()) {
        where = pages.size() == 1 ? "the page" : "every page";
    } else {
        where = listPages(pages);
    }
    warnings_.add(Warning::TextLargerThanPage, "the text is larger than " + where +
                                                   "; part of it lies outside the visible page");
}

} // namespace cpdf
