#include "Stamper.h"

#include "AppendedUpdate.h"
#include "DecodingBounds.h"
#include "DocumentWriter.h"
#include "OutputFile.h"
#include "PageFrame.h"
#include "PageTree.h"
#include "SignedRevision.h"
#include "StampMarking.h"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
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

std::string fileNameOf(const std::string& path) {
    std::u8string name = pathFromUtf8(path).filename().u8string();
    return toValidUtf8(std::string(name.begin(), name.end()));
}

} // namespace

Stamper::Stamper(StampOptions options, std::ostream& messages, SharedFonts* fonts)
    : options_(std::move(options)), warnings_(messages, options_.input), readerWarnings_(warnings_),
      sharedFonts_(fonts) {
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
        throw Failure(ExitCode::NothingToDo, options_.input,
                      "no page matches -pages " + options_.pages.text);
    }
    checkBatesRange(selected.size());
    if ((pass == Pass::MayAppend || pass == Pass::AppendAfterRepair) && canAppendUpdate(pass)) {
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
        // Reading for the stamp found damage the opening did not: a full copy instead, except
        // for a signed file whose damaged objects an update can carry again.
        if (isolationNeedsFullCopy_) {
            return Pass::FullCopy;
        }
        if (pass == Pass::MayAppend) {
            return hasSignatures(*pdf_) ? Pass::AppendAfterRepair : Pass::FullCopy;
        }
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
    saveStreams_.clear();
    stampStreams_.clear();
    layouts_.clear();
    stampsByLayout_.clear();
    isolatingStreams_.clear();
    sharedResources_.clear();
    pagesTooSmall_.clear();
    isolatedPages_.clear();
    isolationBudget_ = SaveDepthScanner::kDocumentBudget;
    anyInk_ = false;
    transparencyInPdfa_ = false;
    damageWhileStamping_ = 0;
    isolationNeedsFullCopy_ = false;
    stampedPages_ = 0;
    changedObjects_.clear();
    repairedObjects_.clear();
    lastSection_.reset();
    encryption_.reset();
    standIns_.clear();
    newOfInput_.clear();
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

// A new object that refers to objects of the input (a copy of a page's resources): made in the
// input itself, under a number reserved among the new objects, since an object of newObjects()
// cannot refer to the input's.
QPDFObjectHandle Stamper::newObjectOfInput(QPDFObjectHandle object) {
    if (!scratch_) {
        return pdf_->makeIndirectObject(object);
    }
    const QPDFObjGen id =
        scratch_->makeIndirectObject(QPDFObjectHandle::newDictionary()).getObjGen();
    pdf_->replaceObject(id, object);
    newOfInput_.insert(id);
    return pdf_->getObject(id);
}

// Reads the input with the password given. One password may be given for many files, some
// of which open without one: where the password opens neither as user nor as owner, the file
// is read again without it, and only a file that needs a password fails.
void Stamper::openProtected(const std::string& input) {
    if (!options_.password) {
        pdf_->processFile(input.c_str());
        return;
    }
    try {
        pdf_->processFile(input.c_str(), options_.password->c_str());
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() != qpdf_e_password) {
            throw;
        }
        pdf_ = std::make_unique<QPDF>();
        ReaderWarnings::silence(*pdf_);
        try {
            pdf_->processFile(input.c_str());
        } catch (const QPDFExc& again) {
            if (again.getErrorCode() == qpdf_e_password) {
                throw e;
            }
            throw;
        }
    }
}

// Reads the input and finds its pages; throws Failure(UnreadableInput), and std::range_error
// where repairing the page tree needs objects and the object numbers leave no room for them.
void Stamper::open(Pass pass) {
    const std::string& input = options_.input;
    try {
        openProtected(input);
        std::size_t damage = readerWarnings_.report(*pdf_);
        checkObjectStreamSizes(*pdf_, input);
        bool rebuilt = false;
        pages_ = findPages(*pdf_, warnings_, rebuilt);
        damage += readerWarnings_.report(*pdf_);
        openedCleanly_ = !rebuilt && damage == 0;
        pageTreeRebuilt_ = rebuilt;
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
            throw Failure(ExitCode::PasswordNeeded, input,
                          options_.password ? "wrong password: the password given opens it "
                                              "neither as its user nor as its owner"
                                            : "needs a password: give it with -password-file "
                                              "FILE or CPDF_PASSWORD");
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
    scanner_ = std::make_unique<SaveDepthScanner>(*pdf_);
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

// A certified document is stamped all the same, but its certification names the changes it
// allows after certifying (DocMDP permission P): none (1), filling in forms and signing (2, also
// where P is missing), and those and annotations (3). Page content is none of them; an
// annotation is allowed by P=3 alone. Where the stamp is a change the certification forbids,
// viewers will show it as broken, and a warning says so.
void Stamper::warnCertification() {
    const std::optional<int> permission = certificationPermission();
    if (!permission) {
        return;
    }
    if (*permission == 1) {
        warnings_.add(Warning::CertifiedNoChanges,
                      "the document is certified with no changes allowed; viewers will show "
                      "the certification as broken by the stamp");
        return;
    }
    if (*permission == 3 && options_.asAnnotation) {
        return; // an annotation is among the changes the certification allows
    }
    const std::string allowed =
        *permission == 3 ? "form filling, signing and annotations" : "form filling and signing";
    std::string text = "the document is certified allowing only " + allowed + "; " +
                       (options_.asAnnotation ? "an annotation" : "a stamp in the page content") +
                       " is a change it forbids, so viewers will show the certification as "
                       "broken";
    if (*permission == 3) {
        text += " (-as-annotation stamps it as an annotation, which keeps it valid)";
    }
    warnings_.add(Warning::CertificationBroken, text);
}

// The DocMDP permission of a certified document (1, 2 or 3; 2 where it is not given, or not
// one of those); nothing for a document that is not certified.
std::optional<int> Stamper::certificationPermission() const {
    // Each step checks the type first: the reader warns about a key asked of a non-dictionary,
    // and a warning would count as damage.
    auto key = [](QPDFObjectHandle dictionary, const char* name) {
        return dictionary.isDictionary() ? dictionary.getKey(name) : QPDFObjectHandle::newNull();
    };
    QPDFObjectHandle signature = key(key(pdf_->getRoot(), "/Perms"), "/DocMDP");
    if (!signature.isDictionary()) {
        return std::nullopt;
    }
    QPDFObjectHandle references = key(signature, "/Reference");
    if (references.isArray()) {
        for (QPDFObjectHandle& reference : references.getArrayAsVector()) {
            if (!key(reference, "/TransformMethod").isNameAndEquals("/DocMDP")) {
                continue;
            }
            QPDFObjectHandle permission = key(key(reference, "/TransformParams"), "/P");
            if (permission.isInteger() && permission.getIntValue() >= 1 &&
                permission.getIntValue() <= 3) {
                return static_cast<int>(permission.getIntValue());
            }
            return 2;
        }
    }
    return 2; // a certification signature without a readable permission: the default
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
    const int pdfaPart = declaredPdfaPart(*pdf_);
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
    fonts_ = std::make_unique<StampFonts>(options_, pdfaPart, sharedFonts_);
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
        state.replaceKey("/ca", QPDFObjectHandle::newReal(options_.opacity, kOpacityDecimals));
        state.replaceKey("/CA", QPDFObjectHandle::newReal(options_.opacity, kOpacityDecimals));
        opacityState_ = newObjects().makeIndirectObject(state);
    }
}

void Stamper::stampPage(QPDFPageObjectHelper& page, int number) {
    // Never a stamp written onto something that is not a page: the copy would have none.
    if (!page.getObjectHandle().isDictionary()) {
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      "page " + std::to_string(number) + " is not a page dictionary");
    }
    const StampLayout& layout = layoutFor(number, readPageFrame(page));
    for (const EncodedLine& line : layout.lines) {
        anyInk_ = anyInk_ || line.hasInk;
    }
    if (!layout.placement.fits) {
        pagesTooSmall_.push_back(number);
    }
    if (options_.asAnnotation) {
        annotate(page, layout.lines, layout.placement.matrices);
    } else {
        QPDFObjectHandle ownResources = page.getAttribute("/Resources", false);
        ResourceNames names = addResources(page, ownResources, layout.lines);
        wrapContents(page, number, ownResources, names, layout);
    }
    changedObjects_.push_back(page.getObjectHandle().getObjGen());
    ++stampedPages_;
}

namespace {

// How many layouts and stamp streams a run remembers by their key: enough for the pages of
// every size a document has, not one for each page of a long document numbered page by page.
constexpr std::size_t kRememberedLayouts = 256;

template <typename Value> void appendBytes(std::string& key, const Value& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

// The stamp's layout on this page, with its codes replaced: made once for every page with the
// same text and frame.
const Stamper::StampLayout& Stamper::layoutFor(int number, const PageFrame& frame) {
    textContext_.page = number;
    textContext_.bates = options_.batesStart + stampedPages_;
    textContext_.batesDigits = options_.batesDigits;
    std::string text = expandCodes(options_.text, textContext_);
    std::string key = text;
    key += '\0';
    appendBytes(key, frame.box.llx);
    appendBytes(key, frame.box.lly);
    appendBytes(key, frame.box.urx);
    appendBytes(key, frame.box.ury);
    appendBytes(key, frame.rotate);
    appendBytes(key, frame.userUnit);
    auto known = layouts_.find(key);
    if (known != layouts_.end()) {
        return known->second;
    }
    if (layouts_.size() >= kRememberedLayouts) {
        layouts_.clear();
    }
    std::vector<EncodedLine> lines = encodeLines(text);
    Placement placement = place(frame, lines);
    return layouts_.emplace(key, StampLayout{key, std::move(lines), std::move(placement)})
        .first->second;
}

// The stamp's lines in the stamp's fonts.
std::vector<EncodedLine> Stamper::encodeLines(const std::string& text) {
    try {
        return fonts_->encode(splitLines(text));
    } catch (const Failure& f) {
        throw Failure(f.code(), options_.input, f.what());
    }
}

Placement Stamper::place(const PageFrame& frame, const std::vector<EncodedLine>& lines) {
    const double size = options_.fontSize;
    std::vector<LineExtent> extents;
    for (const EncodedLine& line : lines) {
        extents.push_back({line.width * size / 1000, line.hasInk, line.inkBottom * size / 1000,
                           line.inkTop * size / 1000, line.inkLeft * size / 1000,
                           line.inkRight * size / 1000});
    }
    return placeLines(frame, extents, size, fonts_->capHeight() * size / 1000, options_.position,
                      options_.offset, options_.turnDegrees);
}

namespace {

// The stamp's fonts by index, in the order its lines first use them.
std::vector<int> fontsUsed(const std::vector<EncodedLine>& lines) {
    std::vector<int> fonts;
    for (const EncodedLine& line : lines) {
        for (const FontRun& run : line.runs) {
            if (std::find(fonts.begin(), fonts.end(), run.font) == fonts.end()) {
                fonts.push_back(run.font);
            }
        }
    }
    return fonts;
}

} // namespace

// The page gets a copy of its resources (given: its own or inherited, and possibly shared
// with other pages) with the stamp's fonts, and its opacity, added under names nothing else uses.
// Pages that share one resource dictionary share one copy of it: per page only the page dictionary
// changes.
Stamper::ResourceNames Stamper::addResources(QPDFPageObjectHelper& page, QPDFObjectHandle resources,
                                             const std::vector<EncodedLine>& lines) {
    if (!resources.isIndirect() || !resources.isDictionary()) {
        ResourceNames names = stampResources(resources, lines);
        page.getObjectHandle().replaceKey("/Resources", resources);
        return names;
    }
    const std::pair<QPDFObjGen, std::vector<int>> key(resources.getObjGen(), fontsUsed(lines));
    auto shared = sharedResources_.find(key);
    if (shared == sharedResources_.end()) {
        ResourceNames names = stampResources(resources, lines);
        shared = sharedResources_
                     .emplace(key, SharedResources{newObjectOfInput(resources), std::move(names)})
                     .first;
    }
    page.getObjectHandle().replaceKey("/Resources", shared->second.resources);
    return shared->second.names;
}

// Makes `resources` a direct copy of the given resource dictionary (or a new one) with the
// stamp's resources added; returns their names.
Stamper::ResourceNames Stamper::stampResources(QPDFObjectHandle& resources,
                                               const std::vector<EncodedLine>& lines) {
    resources =
        resources.isDictionary() ? resources.shallowCopy() : QPDFObjectHandle::newDictionary();
    return addStampResources(resources, lines,
                             [this](QPDFObjectHandle made) { return inDocument(made); });
}

// The stamp's fonts and opacity added to a resource dictionary, each referred to as `refer`
// gives it.
Stamper::ResourceNames
Stamper::addStampResources(QPDFObjectHandle resources, const std::vector<EncodedLine>& lines,
                           const std::function<QPDFObjectHandle(QPDFObjectHandle)>& refer) {
    QPDFObjectHandle fonts = resources.getKey("/Font");
    fonts = fonts.isDictionary() ? fonts.shallowCopy() : QPDFObjectHandle::newDictionary();
    std::map<int, std::string> names;
    for (int font : fontsUsed(lines)) {
        names[font] = freeFontName(fonts);
        fonts.replaceKey(names[font], refer(fonts_->embeddedDictionary(newObjects(), font)));
    }
    if (names.empty()) {
        names[-1] = freeFontName(fonts);
        fonts.replaceKey(names[-1], refer(standardFont_));
    }
    resources.replaceKey("/Font", fonts);
    std::string stateName;
    if (opacityState_.isInitialized()) {
        QPDFObjectHandle states = resources.getKey("/ExtGState");
        states = states.isDictionary() ? states.shallowCopy() : QPDFObjectHandle::newDictionary();
        stateName = freeResourceName(states, "/VxStampGS");
        states.replaceKey(stateName, refer(opacityState_));
        resources.replaceKey("/ExtGState", states);
    }
    return {std::move(names), stateName};
}

namespace {

// The box around the ink of the stamp's lines on the page, a point wider on each side; the
// first line's origin where nothing shows.
QPDFObjectHandle inkRectangle(const std::vector<EncodedLine>& lines,
                              const std::vector<Matrix>& matrices, double size) {
    bool any = false;
    double left = 0, bottom = 0, right = 0, top = 0;
    auto include = [&](double x, double y) {
        left = any ? std::min(left, x) : x;
        right = any ? std::max(right, x) : x;
        bottom = any ? std::min(bottom, y) : y;
        top = any ? std::max(top, y) : y;
        any = true;
    };
    for (std::size_t i = 0; i < lines.size() && i < matrices.size(); ++i) {
        const EncodedLine& line = lines[i];
        if (!line.hasInk) {
            continue;
        }
        const Matrix& m = matrices[i];
        for (double x : {line.inkLeft * size / 1000, line.inkRight * size / 1000}) {
            for (double y : {line.inkBottom * size / 1000, line.inkTop * size / 1000}) {
                include(m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f);
            }
        }
    }
    if (!any && !matrices.empty()) {
        include(matrices.front().e, matrices.front().f);
    }
    constexpr double kMargin = 1;
    return QPDFObjectHandle::newArray({QPDFObjectHandle::newReal(left - kMargin, 3),
                                       QPDFObjectHandle::newReal(bottom - kMargin, 3),
                                       QPDFObjectHandle::newReal(right + kMargin, 3),
                                       QPDFObjectHandle::newReal(top + kMargin, 3)});
}

} // namespace

// The stamp as a Stamp annotation whose appearance draws it where it would stand in the
// content: printed, locked, never hidden. The page's content stays as it is.
void Stamper::annotate(QPDFPageObjectHelper& page, const std::vector<EncodedLine>& lines,
                       const std::vector<Matrix>& matrices) {
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    const ResourceNames names =
        addStampResources(resources, lines, [](QPDFObjectHandle made) { return made; });
    const QPDFObjectHandle rectangle = inkRectangle(lines, matrices, options_.fontSize);
    QPDFObjectHandle appearance = newContentStream(
        newObjects(),
        markedDrawing(stampDrawing(names.fonts, options_, lines, matrices, names.state),
                      options_.position));
    QPDFObjectHandle form = appearance.getDict();
    form.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    form.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.replaceKey("/BBox", rectangle);
    form.replaceKey("/Resources", resources);

    constexpr int kPrint = 4, kLocked = 128;
    QPDFObjectHandle annotation = QPDFObjectHandle::newDictionary();
    annotation.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    annotation.replaceKey("/Subtype", QPDFObjectHandle::newName("/Stamp"));
    annotation.replaceKey("/Rect", rectangle);
    annotation.replaceKey("/F", QPDFObjectHandle::newInteger(kPrint | kLocked));
    annotation.replaceKey(
        "/Contents", QPDFObjectHandle::newUnicodeString(expandCodes(options_.text, textContext_)));
    QPDFObjectHandle appearances = QPDFObjectHandle::newDictionary();
    appearances.replaceKey("/N", appearance);
    annotation.replaceKey("/AP", appearances);
    markStampPart(annotation, StampPart::Annotation);

    QPDFObjectHandle existing = page.getObjectHandle().getKey("/Annots");
    QPDFObjectHandle annotations = existing.isArray()
                                       ? QPDFObjectHandle::newArray(existing.getArrayAsVector())
                                       : QPDFObjectHandle::newArray();
    annotations.appendItem(inDocument(newObjects().makeIndirectObject(annotation)));
    page.getObjectHandle().replaceKey("/Annots", annotations);
}

// New streams around the existing ones: the page's content is only read to count its saves
// and restores, and is copied to the output as it is, never rewritten. A stamp underneath
// comes first, drawn from the state every page starts with, so nothing needs counting.
// Broken content (see Wrapping) is drawn apart instead, as a form, and the stamp after it.
void Stamper::wrapContents(QPDFPageObjectHelper& page, int number, QPDFObjectHandle ownResources,
                           const ResourceNames& names, const StampLayout& layout) {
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
    QPDFObjectHandle stamp = stampStream(names, layout, wrapping.closings);
    if (options_.underneath) {
        streams.insert(streams.begin(), stamp);
        page.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newArray(streams));
        return;
    }
    if (form) {
        page.getObjectHandle().replaceKey(
            "/Contents", QPDFObjectHandle::newArray({isolatingStream(page, *form), stamp}));
        return;
    }
    auto saves = saveStreams_.find(wrapping.saves);
    if (saves == saveStreams_.end()) {
        std::string q;
        for (long long i = 0; i < wrapping.saves; ++i) {
            q += "q\n";
        }
        saves = saveStreams_.emplace(wrapping.saves, newStampStream(q, StampPart::Saves)).first;
    }
    streams.insert(streams.begin(), saves->second);
    streams.push_back(stamp);
    page.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newArray(streams));
}

// The stream that draws the stamp: one for every page whose stamp is the same.
QPDFObjectHandle Stamper::stampStream(const ResourceNames& names, const StampLayout& layout,
                                      long long closings) {
    std::string key = layout.key;
    key += '\0' + std::to_string(closings) + '\0' + names.state;
    for (const auto& [font, name] : names.fonts) {
        key += '\0' + std::to_string(font) + name;
    }
    auto known = stampsByLayout_.find(key);
    if (known != stampsByLayout_.end()) {
        return known->second;
    }
    if (stampsByLayout_.size() >= kRememberedLayouts) {
        stampsByLayout_.clear();
    }
    const std::string content = stampContent(names.fonts, options_, layout.lines,
                                             layout.placement.matrices, closings, names.state);
    auto stamp = stampStreams_.find(content);
    if (stamp == stampStreams_.end()) {
        stamp = stampStreams_.emplace(content, newStampStream(content, StampPart::Drawing)).first;
    }
    return stampsByLayout_.emplace(key, stamp->second).first->second;
}

// A new content stream marked as the stamp's part, as the input refers to it.
QPDFObjectHandle Stamper::newStampStream(const std::string& content, StampPart part) {
    QPDFObjectHandle stream = newContentStream(newObjects(), content);
    markStampPart(stream, part);
    return inDocument(stream);
}

// The stream that draws the page's content, isolated in a form, in a state of its own; the
// form is named in the page's resources (the page's own copy, see addResources).
QPDFObjectHandle Stamper::isolatingStream(QPDFPageObjectHelper& page, QPDFObjectHandle form) {
    QPDFObjectHandle resources = page.getObjectHandle().getKey("/Resources");
    if (resources.isIndirect()) {
        // Shared with other pages (see addResources): this page's form is its own.
        resources = resources.shallowCopy();
        page.getObjectHandle().replaceKey("/Resources", resources);
    }
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    xobjects = xobjects.isDictionary() ? xobjects.shallowCopy() : QPDFObjectHandle::newDictionary();
    const std::string name = freeResourceName(xobjects, "/VxPageContent");
    xobjects.replaceKey(name, inDocument(form));
    resources.replaceKey("/XObject", xobjects);
    auto stream = isolatingStreams_.find(name);
    if (stream == isolatingStreams_.end()) {
        stream =
            isolatingStreams_
                .emplace(name, newStampStream("q\n" + name + " Do\nQ\n", StampPart::PageContent))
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

// An update can be appended where the input opened without repair (or, signed, reads through
// its own cross-references but for single objects) and, if it is encrypted, where the update
// can encrypt what it writes exactly as the document does.
bool Stamper::canAppendUpdate(Pass pass) {
    if (options_.rewrite || options_.dropPdfaClaim) {
        return false;
    }
    if (!openedCleanly_ || pass == Pass::AppendAfterRepair) {
        return canAppendAfterRepair();
    }
    if (!pdf_->isEncrypted()) {
        return true;
    }
    encryption_ = ObjectEncryption::of(*pdf_);
    return encryption_.has_value();
}

// A full copy would invalidate the signatures of a document that needed repair. Where its last
// revision reads through its own cross-references, the update follows it and carries again
// the objects those do not lead to, as the repair read them.
bool Stamper::canAppendAfterRepair() {
    if (!hasSignatures(*pdf_) || pageTreeRebuilt_ || pdf_->isEncrypted()) {
        return false;
    }
    const std::optional<LastSection> last = findLastSection(options_.input);
    if (!last) {
        return false;
    }
    std::optional<std::vector<QPDFObjGen>> misplaced = objectsMisplaced(options_.input, last->end);
    if (!misplaced) {
        return false;
    }
    repairedObjects_ = std::move(*misplaced);
    return true;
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
    for (const QPDFObjGen& id : repairedObjects_) {
        if (std::find(changedObjects_.begin(), changedObjects_.end(), id) ==
            changedObjects_.end()) {
            changedObjects_.push_back(id);
        }
    }
    writeAppendedUpdate(*pdf_, newObjects(), standIns_, newOfInput_, options_.input,
                        options_.output, changedObjects_, *last,
                        encryption_ ? &*encryption_ : nullptr, options_.idFromInput);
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
    if (hasSignatures(*pdf_)) {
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
