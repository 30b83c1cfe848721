#include "Stamper.h"

#include "AppendedUpdate.h"
#include "DecodingBounds.h"
#include "DocumentWriter.h"
#include "ObjectStreams.h"
#include "OutputFile.h"
#include "PageFrame.h"
#include "PageTree.h"
#include "SignedRevision.h"
#include "StampGraphic.h"
#include "StampMarking.h"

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
    std::optional<std::string> password; // the one it was opened with
    std::unique_ptr<QPDF> pdf;
    std::vector<QPDFPageObjectHelper> pages;
};

// Never destroyed: at the process's end qpdf's own state may be gone before it.
std::optional<KeptDocument>& keptDocument() {
    static auto* kept = new std::optional<KeptDocument>;
    return *kept;
}

// Documents a one-file run leaves for the process's end to reclaim. Held from here, they stay
// reachable, so a leak checker does not count them.
struct LeftToProcessExit {
    std::vector<std::unique_ptr<QPDF>> documents;
    std::vector<std::shared_ptr<Buffer>> buffers;
    std::vector<std::string> bytes;
};

LeftToProcessExit& leftToProcessExit() {
    static auto* left = new LeftToProcessExit;
    return *left;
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

Stamper::Stamper(StampOptions options, std::ostream& messages, SharedFonts* fonts)
    : options_(std::move(options)), warnings_(messages, options_.input), readerWarnings_(warnings_),
      sharedFonts_(fonts) {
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

void Stamper::leaveDocumentsToProcessExit() {
    LeftToProcessExit& left = leftToProcessExit();
    // The pages' handles first: they refer into the documents.
    pages_.clear();
    sourcePages_.clear();
    for (std::unique_ptr<QPDF>* document : {&pdf_, &source_, &scratch_}) {
        if (*document) {
            left.documents.push_back(std::move(*document));
        }
    }
    if (renumbered_) {
        left.buffers.push_back(std::move(renumbered_));
    }
    left.bytes.push_back(std::move(scratchBytes_)); // what scratch_ reads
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
    if (options_.onlyPage > 0) {
        stampOnlyPage(selected);
        return std::nullopt;
    }
    if ((pass == Pass::MayAppend || pass == Pass::AppendAfterRepair) && canAppendUpdate(pass)) {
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
        // Fonts go into an appended update as text kept between files; an encrypted update
        // encrypts each object with its own number, so there they are made as objects.
        TextObjects* fontsAsText = scratch_ && !encryption_ ? &textObjects_ : nullptr;
        for (PreparedStamp& prepared : stamps_) {
            if (prepared.fonts) {
                prepared.fonts->writeEmbedded(newObjects(), fontsAsText);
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
    stamps_.clear();
    scanner_.reset();
    sourcePages_.clear();
    source_.reset();
    saveStreams_.clear();
    stampStreams_.clear();
    stampedPages_.clear();
    isolatingStreams_.clear();
    sharedResources_.clear();
    isolatedPages_.clear();
    isolationBudget_ = SaveDepthScanner::kDocumentBudget;
    transparencyInPdfa_ = false;
    damageWhileStamping_ = 0;
    isolationNeedsFullCopy_ = false;
    changedObjects_.clear();
    repairedObjects_.clear();
    lastSection_.reset();
    encryption_.reset();
    standIns_.clear();
    newOfInput_.clear();
    textObjects_.clear();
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
    if (pass == Pass::MayAppend && reuseKeptDocument()) {
        return;
    }
    try {
        openProtected(input);
        std::size_t damage = readerWarnings_.report(*pdf_);
        checkObjectStreamSizes(*pdf_, input);
        readPlainObjectStreams(*pdf_);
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
        state->second != kept->modified || kept->password != options_.password) {
        kept.reset();
        return false;
    }
    pdf_ = std::move(kept->pdf);
    pages_ = std::move(kept->pages);
    kept.reset();
    openedCleanly_ = true;
    pageTreeRebuilt_ = false;
    prepareTextContext();
    return true;
}

// After a -only-page call: the input, read cleanly, is kept for the next call.
void Stamper::keepDocument() {
    const auto state = fileState(options_.input);
    if (!source_ || !openedCleanly_ || renumbered_ || !state) {
        return;
    }
    keptDocument() = KeptDocument{options_.input,    state->first,       state->second,
                                  options_.password, std::move(source_), std::move(sourcePages_)};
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
        throw Failure(ExitCode::NothingToDo, options_.input,
                      "no page matches -pages " + options_.pages.text);
    }
    warnings_.add(Warning::NoPageChosen,
                  "the -pages of every stamp choose none of the document's " + pages);
    throw Failure(ExitCode::NothingToDo, options_.input, "no page matches the -pages of any stamp");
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
    QPDFObjectHandle signature = key(key(wholeDocument().getRoot(), "/Perms"), "/DocMDP");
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

// A document of the one page -only-page names, stamped as the whole run stamps it: its codes
// take the values the page has in the whole document, and each stamp's %Bates counts the pages
// before it that the stamp's -pages chooses. Only that page's objects are read and written.
void Stamper::stampOnlyPage(const std::vector<int>& selected) {
    const long long number = options_.onlyPage;
    if (number > pageCount()) {
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      "has no page " + std::to_string(number) + ": it has " +
                          std::to_string(pageCount()) + (pageCount() == 1 ? " page" : " pages"));
    }
    if (!std::binary_search(selected.begin(), selected.end(), number)) {
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      (options_.moreStamps.empty() ? "-pages " + options_.pages.text
                                                   : std::string("the -pages of no stamp")) +
                          " does not choose page " + std::to_string(number) +
                          ", which -only-page names");
    }
    const int page = static_cast<int>(number);
    try {
        isolatePage(page);
        prepareStamps();
        for (PreparedStamp& prepared : stamps_) {
            prepared.stampedPages = pagesChosenBefore(*prepared.stamp, page);
        }
        stampPage(pages_.front(), page);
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

// How many pages before page `number` the stamp chooses.
long long Stamper::pagesChosenBefore(const Stamp& stamp, int number) const {
    long long chosen = 0;
    for (int before = 1; before < number; ++before) {
        chosen += stamp.pages.selects(before, pageCount()) ? 1 : 0;
    }
    return chosen;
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
    const int pdfaPart = declaredPdfaPart(wholeDocument());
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
            prepared.fonts = std::make_unique<StampFonts>(*stamp, pdfaPart, sharedFonts_);
            prepareFont(prepared);
        }
        if (stamp->opacity < 1) {
            QPDFObjectHandle state = QPDFObjectHandle::newDictionary();
            state.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
            state.replaceKey("/ca", QPDFObjectHandle::newReal(stamp->opacity, kOpacityDecimals));
            state.replaceKey("/CA", QPDFObjectHandle::newReal(stamp->opacity, kOpacityDecimals));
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

namespace {

// The frame's numbers as their exact bytes, for a key.
void appendFrame(std::string& key, const PageFrame& frame) {
    const double numbers[] = {frame.box.llx, frame.box.lly,        frame.box.urx,
                              frame.box.ury, double(frame.rotate), frame.userUnit};
    key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
}

// Bounds the pages remembered: a document whose every page differs (page numbers) keeps no
// more than this.
constexpr std::size_t kMostStampedPagesRemembered = 256;

} // namespace

// Draws every stamp that chooses this page, in the list's order: those underneath before the
// page's content, the others after it. With -as-annotation each stamp is an annotation of the
// page instead, and the page's content stays as it is.
// A page alike an earlier one (see stampedPageKey) takes what was made for that page.
void Stamper::stampPage(QPDFPageObjectHelper& page, int number) {
    // Never a stamp written onto something that is not a page: the copy would have none.
    if (!page.getObjectHandle().isDictionary()) {
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      "page " + std::to_string(number) + " is not a page dictionary");
    }
    QPDFObjectHandle ownResources = page.getAttribute("/Resources", false);
    const PageFrame frame = readPageFrame(page);
    // Each text stamp's text on this page, codes replaced; empty where it is not drawn here.
    std::vector<std::string> texts(stamps_.size());
    for (std::size_t i = 0; i < stamps_.size(); ++i) {
        const Stamp& stamp = *stamps_[i].stamp;
        if (!stamp.graphic && stamp.pages.selects(number, pageCount())) {
            texts[i] = expandedText(stamps_[i], number);
        }
    }
    const std::optional<std::string> key = stampedPageKey(ownResources, frame, number, texts);
    if (key) {
        auto same = stampedPages_.find(*key);
        if (same != stampedPages_.end()) {
            takeStampedPage(page, number, ownResources, same->second);
            return;
        }
    }
    StampedPage made;
    std::vector<StampDrawing> under, over;
    for (std::size_t i = 0; i < stamps_.size(); ++i) {
        PreparedStamp& prepared = stamps_[i];
        const Stamp& stamp = *prepared.stamp;
        if (!stamp.pages.selects(number, pageCount())) {
            continue;
        }
        const std::size_t tooSmallBefore = prepared.pagesTooSmall.size();
        if (options_.asAnnotation) {
            annotate(prepared, page, number, frame, texts[i]);
            ++prepared.stampedPages;
            continue;
        }
        StampDrawing drawing;
        drawing.position = stamp.position;
        drawing.operators =
            stamp.graphic ? drawPicture(prepared, page, number, frame, drawing.stateName)
                          : drawText(prepared, page, number, frame, texts[i], drawing.stateName);
        (stamp.underneath ? under : over).push_back(std::move(drawing));
        ++prepared.stampedPages;
        made.stamps.push_back(
            {i, prepared.pagesTooSmall.size() == tooSmallBefore, prepared.anyInk});
    }
    if (!options_.asAnnotation) {
        shareResources(page, ownResources);
        wrapContents(page, number, ownResources, contentStreams(page), under, over);
    }
    changedObjects_.push_back(page.getObjectHandle().getObjGen());
    QPDFObjectHandle resources = page.getObjectHandle().getKey("/Resources");
    if (key && resources.isIndirect() && stampedPages_.size() < kMostStampedPagesRemembered) {
        made.resources = resources;
        made.under = std::move(under);
        made.over = std::move(over);
        stampedPages_.emplace(*key, std::move(made));
    }
}

// What makes a page's stamps the same as another page's: the resources they are added to (by
// object: pages that share it), the frame they are laid out in, and each stamp's text on the
// page. Nothing for pages that cannot share what was made for another: stamped as
// annotations, or with resources of their own.
std::optional<std::string> Stamper::stampedPageKey(QPDFObjectHandle ownResources,
                                                   const PageFrame& frame, int number,
                                                   const std::vector<std::string>& texts) const {
    if (options_.asAnnotation || !ownResources.isIndirect() || !ownResources.isDictionary()) {
        return std::nullopt;
    }
    const QPDFObjGen resources = ownResources.getObjGen();
    std::string key;
    key += std::to_string(resources.getObj());
    key += ' ';
    key += std::to_string(resources.getGen());
    appendFrame(key, frame);
    for (std::size_t i = 0; i < stamps_.size(); ++i) {
        key += stamps_[i].stamp->pages.selects(number, pageCount()) ? '\1' : '\0';
        key += std::to_string(texts[i].size());
        key += ':';
        key += texts[i];
    }
    return key;
}

// A page whose stamps are the same as an earlier page's: it takes that page's resources and
// drawings, around its own content. Where its content streams are also those of an earlier such
// page, it takes the /Contents made for that one.
void Stamper::takeStampedPage(QPDFPageObjectHelper& page, int number, QPDFObjectHandle ownResources,
                              StampedPage& same) {
    for (const StampedPage::DrawnStamp& stamp : same.stamps) {
        PreparedStamp& prepared = stamps_[stamp.index];
        if (!stamp.fits) {
            prepared.pagesTooSmall.push_back(number);
        }
        prepared.anyInk = prepared.anyInk || stamp.anyInk;
        ++prepared.stampedPages;
    }
    QPDFObjectHandle dictionary = page.getObjectHandle();
    dictionary.replaceKey("/Resources", same.resources);
    changedObjects_.push_back(dictionary.getObjGen());
    std::vector<QPDFObjectHandle> streams = contentStreams(page);
    std::vector<QPDFObjGen> ids;
    ids.reserve(streams.size());
    for (QPDFObjectHandle& stream : streams) {
        ids.push_back(stream.getObjGen());
    }
    auto made = same.contents.find(ids);
    if (made != same.contents.end()) {
        damageWhileStamping_ += readerWarnings_.report(*pdf_);
        dictionary.replaceKey("/Contents", made->second);
        return;
    }
    const bool shareable =
        wrapContents(page, number, ownResources, std::move(streams), same.under, same.over);
    if (shareable && same.contents.size() < kMostStampedPagesRemembered) {
        same.contents.emplace(std::move(ids), dictionary.getKey("/Contents"));
    }
}

// The stamp's text on this page, its codes replaced.
std::string Stamper::expandedText(const PreparedStamp& prepared, int number) {
    const Stamp& stamp = *prepared.stamp;
    textContext_.page = number;
    textContext_.bates = stamp.batesStart + prepared.stampedPages;
    textContext_.batesDigits = stamp.batesDigits;
    return expandCodes(stamp.text, textContext_);
}

// The text's lines and where they go on this page, noting whether they show anything and fit.
Stamper::TextOnPage Stamper::layText(PreparedStamp& prepared, const PageFrame& frame, int number,
                                     const std::string& text) {
    TextOnPage laid;
    laid.lines = encodeLines(prepared, text);
    for (const EncodedLine& line : laid.lines) {
        prepared.anyInk = prepared.anyInk || line.hasInk;
    }
    laid.placement = place(prepared, frame, laid.lines);
    if (!laid.placement.fits) {
        prepared.pagesTooSmall.push_back(number);
    }
    return laid;
}

// The text's drawing on this page; its fonts and opacity are added to the page's resources.
std::string Stamper::drawText(PreparedStamp& prepared, QPDFPageObjectHelper& page, int number,
                              const PageFrame& frame, const std::string& expanded,
                              std::string& stateName) {
    const TextOnPage text = layText(prepared, frame, number, expanded);
    ResourceNames names = addResources(prepared, page, text.lines);
    stateName = names.state;
    return textDrawing(names.fonts, *prepared.stamp, text.lines, text.placement.matrices);
}

// The picture's drawing on this page, sized and placed; its XObject and opacity are added to
// the page's own copy of its resources.
std::string Stamper::drawPicture(PreparedStamp& prepared, QPDFPageObjectHelper& page, int number,
                                 const PageFrame& frame, std::string& stateName) {
    const PictureOnPage picture = placePicture(prepared, frame, number);
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    resources =
        resources.isDictionary() ? resources.shallowCopy() : QPDFObjectHandle::newDictionary();
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    xobjects = xobjects.isDictionary() ? xobjects.shallowCopy() : QPDFObjectHandle::newDictionary();
    const std::string name = freeResourceName(xobjects, "/VxStampPicture");
    xobjects.replaceKey(name, inDocument(prepared.picture));
    resources.replaceKey("/XObject", xobjects);
    stateName = addOpacityState(prepared, resources,
                                [this](QPDFObjectHandle made) { return inDocument(made); });
    page.getObjectHandle().replaceKey("/Resources", resources);
    return pictureDrawing(name, picture.matrix);
}

// The picture's size (its own, scaled, or to a width or height) and its place on this page.
Stamper::PictureOnPage Stamper::placePicture(PreparedStamp& prepared, const PageFrame& frame,
                                             int number) {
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
    Placement placement =
        placeBox(frame, width, height, stamp.position, stamp.offset, stamp.turnDegrees);
    if (!placement.fits) {
        prepared.pagesTooSmall.push_back(number);
    }
    const Matrix natural = graphic.toNaturalBox();
    const Matrix scaled{width / graphic.width(), 0, 0, height / graphic.height(), 0, 0};
    PictureOnPage picture;
    picture.matrix = concatenate(concatenate(natural, scaled), placement.matrices.front());
    // The corners of the picture's box as drawn, turned with it where it is turned.
    const Matrix& m = placement.matrices.front();
    bool first = true;
    for (double x : {0.0, width}) {
        for (double y : {0.0, height}) {
            const double px = m.a * x + m.c * y + m.e, py = m.b * x + m.d * y + m.f;
            picture.box.llx = first ? px : std::min(picture.box.llx, px);
            picture.box.urx = first ? px : std::max(picture.box.urx, px);
            picture.box.lly = first ? py : std::min(picture.box.lly, py);
            picture.box.ury = first ? py : std::max(picture.box.ury, py);
            first = false;
        }
    }
    return picture;
}

// Names the stamp's opacity state in the resources, referred to as `refer` gives it; empty
// where it is opaque.
std::string
Stamper::addOpacityState(const PreparedStamp& prepared, QPDFObjectHandle resources,
                         const std::function<QPDFObjectHandle(QPDFObjectHandle)>& refer) {
    if (!prepared.opacityState.isInitialized()) {
        return {};
    }
    QPDFObjectHandle states = resources.getKey("/ExtGState");
    states = states.isDictionary() ? states.shallowCopy() : QPDFObjectHandle::newDictionary();
    const std::string name = freeResourceName(states, "/VxStampGS");
    states.replaceKey(name, refer(prepared.opacityState));
    resources.replaceKey("/ExtGState", states);
    return name;
}

// The stamp's lines of this text in the stamp's fonts.
std::vector<EncodedLine> Stamper::encodeLines(PreparedStamp& prepared, const std::string& text) {
    try {
        return prepared.fonts->encode(splitLines(text));
    } catch (const Failure& f) {
        throw Failure(f.code(), options_.input, f.what());
    }
}

Placement Stamper::place(const PreparedStamp& prepared, const PageFrame& frame,
                         const std::vector<EncodedLine>& lines) {
    const Stamp& stamp = *prepared.stamp;
    const double size = stamp.fontSize;
    std::vector<LineExtent> extents;
    for (const EncodedLine& line : lines) {
        extents.push_back({line.width * size / 1000, line.hasInk, line.inkBottom * size / 1000,
                           line.inkTop * size / 1000, line.inkLeft * size / 1000,
                           line.inkRight * size / 1000});
    }
    return placeLines(frame, extents, size, prepared.fonts->capHeight() * size / 1000,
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
    ResourceNames names = addStampResources(
        prepared, resources, lines, [this](QPDFObjectHandle made) { return inDocument(made); });
    page.getObjectHandle().replaceKey("/Resources", resources);
    return names;
}

// The stamp's fonts and opacity added to a resource dictionary, each referred to as `refer`
// gives it.
Stamper::ResourceNames
Stamper::addStampResources(const PreparedStamp& prepared, QPDFObjectHandle resources,
                           const std::vector<EncodedLine>& lines,
                           const std::function<QPDFObjectHandle(QPDFObjectHandle)>& refer) {
    QPDFObjectHandle fonts = resources.getKey("/Font");
    fonts = fonts.isDictionary() ? fonts.shallowCopy() : QPDFObjectHandle::newDictionary();
    std::map<int, std::string> names;
    for (const EncodedLine& line : lines) {
        for (const FontRun& run : line.runs) {
            if (!names.contains(run.font)) {
                names[run.font] = freeFontName(fonts);
                fonts.replaceKey(names[run.font],
                                 refer(prepared.fonts->embeddedDictionary(newObjects(), run.font)));
            }
        }
    }
    if (names.empty()) {
        names[-1] = freeFontName(fonts);
        fonts.replaceKey(names[-1], refer(prepared.standardFont));
    }
    resources.replaceKey("/Font", fonts);
    const std::string stateName = addOpacityState(prepared, resources, refer);
    return {std::move(names), stateName};
}

// Pages that shared one resource dictionary (their own or inherited) and got the same stamp
// resources added share one copy of the result: per page only the page dictionary changes.
void Stamper::shareResources(QPDFPageObjectHelper& page, QPDFObjectHandle original) {
    QPDFObjectHandle stamped = page.getObjectHandle().getKey("/Resources");
    if (!original.isIndirect() || !original.isDictionary() || stamped.isIndirect() ||
        !stamped.isDictionary()) {
        return;
    }
    const std::string key = original.getObjGen().unparse(' ') + '\0' + stamped.unparse();
    auto shared = sharedResources_.find(key);
    if (shared == sharedResources_.end()) {
        shared = sharedResources_.emplace(key, newObjectOfInput(stamped)).first;
    }
    page.getObjectHandle().replaceKey("/Resources", shared->second);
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

// The text stamp as a Stamp annotation whose appearance draws it where it would stand in the
// content: printed, locked, never hidden. The page's content stays as it is.
void Stamper::annotate(PreparedStamp& prepared, QPDFPageObjectHelper& page, int number,
                       const PageFrame& frame, const std::string& expanded) {
    const Stamp& stamp = *prepared.stamp;
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle rectangle;
    std::string contents;
    StampDrawing drawing;
    drawing.position = stamp.position;
    if (stamp.graphic) {
        // The appearance draws the picture as the page would, from its one XObject.
        const PictureOnPage picture = placePicture(prepared, frame, number);
        const std::string name = "/VxStampPicture";
        resources.replaceKey("/XObject",
                             QPDFObjectHandle::newDictionary({{name, prepared.picture}}));
        drawing.stateName =
            addOpacityState(prepared, resources, [](QPDFObjectHandle made) { return made; });
        drawing.operators = pictureDrawing(name, picture.matrix);
        rectangle = QPDFObjectHandle::newArray({QPDFObjectHandle::newReal(picture.box.llx, 3),
                                                QPDFObjectHandle::newReal(picture.box.lly, 3),
                                                QPDFObjectHandle::newReal(picture.box.urx, 3),
                                                QPDFObjectHandle::newReal(picture.box.ury, 3)});
        // The picture's file name, which a reader shows as the annotation's text.
        contents = stamp.imageFile.substr(stamp.imageFile.find_last_of("/\\") + 1);
    } else {
        const TextOnPage text = layText(prepared, frame, number, expanded);
        const ResourceNames names = addStampResources(prepared, resources, text.lines,
                                                      [](QPDFObjectHandle made) { return made; });
        rectangle = inkRectangle(text.lines, text.placement.matrices, stamp.fontSize);
        drawing.stateName = names.state;
        drawing.operators = textDrawing(names.fonts, stamp, text.lines, text.placement.matrices);
        contents = expanded;
    }
    QPDFObjectHandle appearance = newContentStream(newObjects(), markedStampDrawing(drawing));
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
    annotation.replaceKey("/Contents", QPDFObjectHandle::newUnicodeString(contents));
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
// and restores, and is copied to the output as it is, never rewritten. Stamps underneath come
// first, drawn from the state every page starts with, so nothing needs counting. Broken
// content (see Wrapping) is drawn apart instead, as a form, and the stamps after it.
// Whether the /Contents made is all another page with the same streams and drawings needs: not
// where this page's content was drawn apart.
bool Stamper::wrapContents(QPDFPageObjectHelper& page, int number, QPDFObjectHandle ownResources,
                           std::vector<QPDFObjectHandle> streams,
                           const std::vector<StampDrawing>& under,
                           const std::vector<StampDrawing>& over) {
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
        return true;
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
        return false;
    }
    auto saves = saveStreams_.find(wrapping.saves);
    if (saves == saveStreams_.end()) {
        std::string q;
        for (long long i = 0; i < wrapping.saves; ++i) {
            q += "q\n";
        }
        saves = saveStreams_.emplace(wrapping.saves, newStampStream(q, StampPart::Saves)).first;
    }
    contents.appendItem(saves->second);
    for (QPDFObjectHandle& stream : streams) {
        contents.appendItem(stream);
    }
    contents.appendItem(stamp);
    page.getObjectHandle().replaceKey("/Contents", contents);
    return true;
}

// The stream of this content, shared by every page whose stamps draw the same.
QPDFObjectHandle Stamper::stampStream(const std::string& content) {
    auto stamp = stampStreams_.find(content);
    if (stamp == stampStreams_.end()) {
        stamp = stampStreams_.emplace(content, newStampStream(content, StampPart::Drawing)).first;
    }
    return stamp->second;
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
        // Shared with other pages (see shareResources): this page's form is its own.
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
    writeAppendedUpdate(*pdf_, newObjects(), standIns_, newOfInput_, textObjects_, options_.input,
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
