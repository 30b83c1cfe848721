#include "Stamper.h"

#include "AppendedUpdate.h"
#include "DecodingBounds.h"
#include "DocumentWriter.h"
#include "OutputFile.h"
#include "PageFrame.h"
#include "PageTree.h"
#include "StampGraphic.h"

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

Stamper::Stamper(StampOptions options, std::ostream& messages)
    : options_(std::move(options)), warnings_(messages, options_.input),
      readerWarnings_(warnings_) {
    if (!options_.font) {
        options_.font = findStandardFont("Times-Roman");
    }
    for (Stamp& stamp : options_.moreStamps) {
        if (!stamp.font) {
            stamp.font = findStandardFont("Times-Roman");
        }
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
        failNoPageChosen();
    }
    checkBatesRange();
    if (pass == Pass::MayAppend && canAppendUpdate()) {
        lastSection_ = findLastSection(options_.input);
        if (lastSection_) {
            prepareNewObjects();
        }
    }
    try {
        prepareStamps();
        for (int number : selected) {
            stampPage(pages_[static_cast<std::size_t>(number - 1)], number);
        }
        for (PreparedStamp& prepared : stamps_) {
            if (prepared.fonts) {
                prepared.fonts->writeEmbedded(newObjects());
            }
        }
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
    stamps_.clear();
    scanner_.reset();
    saveStreams_.clear();
    stampStreams_.clear();
    isolatingStreams_.clear();
    isolatedPages_.clear();
    isolationBudget_ = SaveDepthScanner::kDocumentBudget;
    transparencyInPdfa_ = false;
    damageWhileStamping_ = 0;
    isolationNeedsFullCopy_ = false;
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

// The run's stamps in the order they are drawn.
std::vector<const Stamp*> Stamper::stampList() const {
    std::vector<const Stamp*> list{&options_};
    for (const Stamp& stamp : options_.moreStamps) {
        list.push_back(&stamp);
    }
    return list;
}

// The pages any stamp chooses.
std::vector<int> Stamper::selectedPages() const {
    const std::vector<const Stamp*> list = stampList();
    std::vector<int> selected;
    for (int number = 1; number <= pageCount(); ++number) {
        if (std::any_of(list.begin(), list.end(), [&](const Stamp* stamp) {
                return stamp->pages.selects(number, pageCount());
            })) {
            selected.push_back(number);
        }
    }
    return selected;
}

void Stamper::failNoPageChosen() {
    warnings_.setMuted(false);
    const std::string pages = std::to_string(pageCount()) + (pageCount() == 1 ? " page" : " pages");
    if (options_.moreStamps.empty()) {
        warnings_.add(Warning::NoPageChosen,
                      "-pages " + options_.pages.text + " chooses none of the document's " + pages);
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      "no page matches -pages " + options_.pages.text);
    }
    warnings_.add(Warning::NoPageChosen,
                  "the -pages of every stamp choose none of the document's " + pages);
    throw Failure(ExitCode::UnreadableInput, options_.input,
                  "no page matches the -pages of any stamp");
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

// The next number of the first stamp that shows %Bates.
std::optional<long long> Stamper::nextBates() const {
    for (const Stamp* stamp : stampList()) {
        if (!stamp->graphic && usesBatesCode(stamp->text)) {
            long long stamped = 0;
            for (const PreparedStamp& prepared : stamps_) {
                if (prepared.stamp == stamp) {
                    stamped = prepared.stampedPages;
                }
            }
            return stamp->batesStart + stamped;
        }
    }
    return std::nullopt;
}

// A run that uses %Bates must leave a next number that -bates accepts: the numbers run out at
// the end of that range, and the run that would pass it fails before it stamps anything.
void Stamper::checkBatesRange() const {
    for (const Stamp* stamp : stampList()) {
        if (stamp->graphic || !usesBatesCode(stamp->text)) {
            continue;
        }
        long long pages = 0;
        for (int number = 1; number <= pageCount(); ++number) {
            pages += stamp->pages.selects(number, pageCount()) ? 1 : 0;
        }
        if (stamp->batesStart > kLargestBates - pages) {
            throw Failure(ExitCode::BadCommandLine, options_.input,
                          "the Bates numbers run out: from -bates " +
                              std::to_string(stamp->batesStart) + ", the " + std::to_string(pages) +
                              " pages to stamp would leave a next number beyond " +
                              std::to_string(kLargestBates) + ", the largest -bates accepts");
        }
    }
}

// What each stamp uses on every page: its fonts or its picture, and its opacity's graphics
// state. Transparency (an opacity below 1, a picture's own) is refused in a PDF/A-1 document
// unless its claim may be dropped.
void Stamper::prepareStamps() {
    const int pdfaPart = declaredPdfaPart(*pdf_);
    const std::vector<const Stamp*> list = stampList();
    const bool anyOpacity = std::any_of(list.begin(), list.end(),
                                        [](const Stamp* stamp) { return stamp->opacity < 1; });
    const bool pictureTransparency = std::any_of(list.begin(), list.end(), [](const Stamp* s) {
        return s->graphic && s->graphic->hasTransparency();
    });
    if (pdfaPart == 1 && (anyOpacity || pictureTransparency)) {
        if (!options_.dropPdfaClaim) {
            throw Failure(ExitCode::BadCommandLine, options_.input,
                          anyOpacity
                              ? "is a PDF/A-1 document, which allows no transparency: -opacity "
                                "below 1 would break its conformance (give -drop-pdfa to stamp "
                                "it and remove its PDF/A claim)"
                              : "is a PDF/A-1 document, which allows no transparency: the "
                                "image's transparent parts would break its conformance (give "
                                "-drop-pdfa to stamp it and remove its PDF/A claim)");
        }
        removePdfaClaim(*pdf_);
        transparencyInPdfa_ = true;
    }
    // Every stamp keeps its place: the stamps refer into stamps_ by index while it grows.
    stamps_.reserve(list.size());
    for (const Stamp* stamp : list) {
        PreparedStamp& prepared = stamps_.emplace_back();
        prepared.stamp = stamp;
        if (stamp->graphic) {
            prepared.picture = stamp->graphic->embed(newObjects());
        } else {
            prepared.fonts = std::make_unique<StampFonts>(*stamp, pdfaPart);
            prepareFont(prepared);
        }
        if (stamp->opacity < 1) {
            QPDFObjectHandle state = QPDFObjectHandle::newDictionary();
            state.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
            state.replaceKey("/ca", QPDFObjectHandle::newReal(stamp->opacity, 4));
            state.replaceKey("/CA", QPDFObjectHandle::newReal(stamp->opacity, 4));
            prepared.opacityState = newObjects().makeIndirectObject(state);
        }
    }
}

// Adds the standard font's dictionary, used by every page whose text it shows.
void Stamper::prepareFont(PreparedStamp& prepared) {
    const StandardFont& font = *prepared.stamp->font;
    QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
    dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
    dictionary.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + std::string(font.name)));
    if (!font.builtInEncoding) {
        dictionary.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    }
    prepared.standardFont = newObjects().makeIndirectObject(dictionary);
}

// Draws every stamp that chooses this page, in the list's order: those underneath before the
// page's content, the others after it.
void Stamper::stampPage(QPDFPageObjectHelper& page, int number) {
    // Never a stamp written onto something that is not a page: the copy would have none.
    if (!page.getObjectHandle().isDictionary()) {
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      "page " + std::to_string(number) + " is not a page dictionary");
    }
    QPDFObjectHandle ownResources = page.getAttribute("/Resources", false);
    std::vector<StampDrawing> under, over;
    for (PreparedStamp& prepared : stamps_) {
        const Stamp& stamp = *prepared.stamp;
        if (!stamp.pages.selects(number, pageCount())) {
            continue;
        }
        StampDrawing drawing;
        drawing.operators = stamp.graphic ? drawPicture(prepared, page, number, drawing.stateName)
                                          : drawText(prepared, page, number, drawing.stateName);
        (stamp.underneath ? under : over).push_back(std::move(drawing));
        ++prepared.stampedPages;
    }
    wrapContents(page, number, ownResources, under, over);
    changedObjects_.push_back(page.getObjectHandle().getObjGen());
}

// The text's drawing on this page; its fonts and opacity are added to the page's resources.
std::string Stamper::drawText(PreparedStamp& prepared, QPDFPageObjectHelper& page, int number,
                              std::string& stateName) {
    std::vector<EncodedLine> lines = encodeLines(prepared, number);
    for (const EncodedLine& line : lines) {
        prepared.anyInk = prepared.anyInk || line.hasInk;
    }
    Placement placement = place(prepared, page, lines);
    if (!placement.fits) {
        prepared.pagesTooSmall.push_back(number);
    }
    ResourceNames names = addResources(prepared, page, lines);
    stateName = names.state;
    return textDrawing(names.fonts, *prepared.stamp, lines, placement.matrices);
}

// The picture's drawing on this page, sized and placed; its XObject and opacity are added to
// the page's own copy of its resources.
std::string Stamper::drawPicture(PreparedStamp& prepared, QPDFPageObjectHelper& page, int number,
                                 std::string& stateName) {
    const Stamp& stamp = *prepared.stamp;
    StampGraphic& graphic = *stamp.graphic;
    double width = graphic.width(), height = graphic.height();
    const PictureSize& size = stamp.pictureSize;
    switch (size.kind) {
    case PictureSize::Kind::Scale:
        width *= size.value;
        height *= size.value;
        break;
    case PictureSize::Kind::Width:
        height *= size.value / width;
        width = size.value;
        break;
    case PictureSize::Kind::Height:
        width *= size.value / height;
        height = size.value;
        break;
    }
    prepared.anyInk = true;
    Placement placement = placeBox(readPageFrame(page), width, height, stamp.position, stamp.offset,
                                   stamp.turnDegrees);
    if (!placement.fits) {
        prepared.pagesTooSmall.push_back(number);
    }
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    resources =
        resources.isDictionary() ? resources.shallowCopy() : QPDFObjectHandle::newDictionary();
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    xobjects = xobjects.isDictionary() ? xobjects.shallowCopy() : QPDFObjectHandle::newDictionary();
    const std::string name = freeResourceName(xobjects, "/VxStampPicture");
    xobjects.replaceKey(name, inDocument(prepared.picture));
    resources.replaceKey("/XObject", xobjects);
    stateName = addOpacityState(prepared, resources);
    page.getObjectHandle().replaceKey("/Resources", resources);
    const Matrix natural = graphic.toNaturalBox();
    const Matrix scaled{width / graphic.width(), 0, 0, height / graphic.height(), 0, 0};
    return pictureDrawing(name,
                          concatenate(concatenate(natural, scaled), placement.matrices.front()));
}

// Names the stamp's opacity state in the page's own resources; empty where it is opaque.
std::string Stamper::addOpacityState(const PreparedStamp& prepared, QPDFObjectHandle resources) {
    if (!prepared.opacityState.isInitialized()) {
        return {};
    }
    QPDFObjectHandle states = resources.getKey("/ExtGState");
    states = states.isDictionary() ? states.shallowCopy() : QPDFObjectHandle::newDictionary();
    const std::string name = freeResourceName(states, "/VxStampGS");
    states.replaceKey(name, inDocument(prepared.opacityState));
    resources.replaceKey("/ExtGState", states);
    return name;
}

// The stamp's lines on this page, with its codes replaced, in the stamp's fonts.
std::vector<EncodedLine> Stamper::encodeLines(PreparedStamp& prepared, int number) {
    const Stamp& stamp = *prepared.stamp;
    textContext_.page = number;
    textContext_.bates = stamp.batesStart + prepared.stampedPages;
    textContext_.batesDigits = stamp.batesDigits;
    try {
        return prepared.fonts->encode(splitLines(expandCodes(stamp.text, textContext_)));
    } catch (const Failure& f) {
        throw Failure(f.code(), options_.input, f.what());
    }
}

Placement Stamper::place(const PreparedStamp& prepared, QPDFPageObjectHelper& page,
                         const std::vector<EncodedLine>& lines) {
    const Stamp& stamp = *prepared.stamp;
    const double size = stamp.fontSize;
    std::vector<LineExtent> extents;
    for (const EncodedLine& line : lines) {
        extents.push_back({line.width * size / 1000, line.hasInk, line.inkBottom * size / 1000,
                           line.inkTop * size / 1000, line.inkLeft * size / 1000,
                           line.inkRight * size / 1000});
    }
    return placeLines(readPageFrame(page), extents, size, prepared.fonts->capHeight() * size / 1000,
                      stamp.position, stamp.offset, stamp.turnDegrees);
}

// The page gets its own copy of its resources (which may be inherited or shared with other
// pages) with the stamp's fonts, and its opacity, added under names nothing else uses.
Stamper::ResourceNames Stamper::addResources(const PreparedStamp& prepared,
                                             QPDFPageObjectHelper& page,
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
                fonts.replaceKey(names[run.font], inDocument(prepared.fonts->embeddedDictionary(
                                                      newObjects(), run.font)));
            }
        }
    }
    if (names.empty()) {
        names[-1] = freeFontName(fonts);
        fonts.replaceKey(names[-1], inDocument(prepared.standardFont));
    }
    resources.replaceKey("/Font", fonts);
    const std::string stateName = addOpacityState(prepared, resources);
    page.getObjectHandle().replaceKey("/Resources", resources);
    return {std::move(names), stateName};
}

// New streams around the existing ones: the page's content is only read to count its saves
// and restores, and is copied to the output as it is, never rewritten. Stamps underneath come
// first, drawn from the state every page starts with, so nothing needs counting. Broken
// content (see Wrapping) is drawn apart instead, as a form, and the stamps after it.
void Stamper::wrapContents(QPDFPageObjectHelper& page, int number, QPDFObjectHandle ownResources,
                           const std::vector<StampDrawing>& under,
                           const std::vector<StampDrawing>& over) {
    std::vector<QPDFObjectHandle> streams = contentStreams(page);
    damageWhileStamping_ += readerWarnings_.report(*pdf_);
    QPDFObjectHandle contents = QPDFObjectHandle::newArray();
    if (!under.empty()) {
        contents.appendItem(stampStream(stampContent(0, under)));
    }
    if (over.empty()) {
        for (QPDFObjectHandle& stream : streams) {
            contents.appendItem(stream);
        }
        page.getObjectHandle().replaceKey("/Contents", contents);
        return;
    }
    Wrapping wrapping = scanner_->wrappingFor(streams);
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
    QPDFObjectHandle stamp = stampStream(stampContent(wrapping.closings, over));
    if (form) {
        contents.appendItem(isolatingStream(page, *form));
        contents.appendItem(stamp);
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
    contents.appendItem(saves->second);
    for (QPDFObjectHandle& stream : streams) {
        contents.appendItem(stream);
    }
    contents.appendItem(stamp);
    page.getObjectHandle().replaceKey("/Contents", contents);
}

// The stream of this content, shared by every page whose stamps draw the same.
QPDFObjectHandle Stamper::stampStream(const std::string& content) {
    auto stamp = stampStreams_.find(content);
    if (stamp == stampStreams_.end()) {
        stamp = stampStreams_.emplace(content, inDocument(newContentStream(newObjects(), content)))
                    .first;
    }
    return stamp->second;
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
    std::string version;
    auto atLeast = [&version](const std::string& needed) {
        if (versionNumber(needed) > versionNumber(version)) {
            version = needed;
        }
    };
    for (const PreparedStamp& prepared : stamps_) {
        if (prepared.fonts && prepared.fonts->embedsOpenType()) {
            atLeast("1.6");
        }
        if (prepared.stamp->opacity < 1) {
            atLeast("1.4");
        }
        if (prepared.stamp->graphic) {
            atLeast(prepared.stamp->graphic->neededVersion());
        }
    }
    return version;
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
    const bool anyInk = std::any_of(stamps_.begin(), stamps_.end(),
                                    [](const PreparedStamp& prepared) { return prepared.anyInk; });
    if (!anyInk) {
        warnings_.add(Warning::NoVisibleStamp,
                      options_.text.empty() && options_.moreStamps.empty()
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

// Each stamp that does not fit is named: in a list, by its place in it.
void Stamper::warnTextLargerThanPages() {
    for (std::size_t i = 0; i < stamps_.size(); ++i) {
        const std::vector<int>& pages = stamps_[i].pagesTooSmall;
        if (pages.empty()) {
            continue;
        }
        std::string where;
        if (pages.size() == pages_.size()) {
            where = pages.size() == 1 ? "the page" : "every page";
        } else {
            where = listPages(pages);
        }
        std::string stamp = stamps_[i].stamp->graphic ? "the picture" : "the text";
        if (stamps_.size() > 1) {
            stamp += " of stamp " + std::to_string(i + 1);
        }
        warnings_.add(Warning::TextLargerThanPage,
                      stamp + " is larger than " + where +
                          "; part of it lies outside the visible page");
    }
}

} // namespace cpdf
