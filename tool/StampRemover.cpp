/*
 * Removes this program's stamps from a PDF by two routes. run first cuts stamp updates off the end
 * of the raw bytes, one at a time, for as long as stampUpdateStart finds one that ends the file.
 * It then opens what is left with qpdf and drops marked streams and annotations page by page. If
 * only cutting removed anything, the shortened bytes are written unchanged; if any page changed, a
 * full copy is written, with a warning where the document holds signatures.
 */
#include "StampRemover.h"

#include "AppendedUpdate.h"
#include "DocumentWriter.h"
#include "OutputFile.h"
#include "PageTree.h"
#include "SignedRevision.h"
#include "StampMarking.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFExc.hh>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace cpdf {
namespace {

// The offset the last "startxref" in the bytes names; nothing where there is none.
std::optional<long long> lastStartxref(std::string_view bytes) {
    // rfind takes the last keyword, the one at the end of the latest appended section.
    const std::size_t at = bytes.rfind("startxref");
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    // 9 is the length of "startxref"; spaces and line ends before the number are skipped.
    std::size_t i = at + 9;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n')) {
        ++i;
    }
    long long offset = 0;
    const std::size_t digits = i;
    // At most 15 digits are read, which keeps the value far inside a long long;
    // "startxref\n1234\n%%EOF" gives 1234.
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - digits < 15) {
        offset = offset * 10 + (bytes[i++] - '0');
    }
    // No digit after the keyword means no offset.
    if (i == digits) {
        return std::nullopt;
    }
    return offset;
}

std::size_t occurrences(std::string_view bytes, std::string_view word) {
    std::size_t count = 0;
    // Matches never overlap: each search resumes past the end of the last match.
    for (std::size_t at = bytes.find(word); at != std::string_view::npos;
         at = bytes.find(word, at + word.size())) {
        ++count;
    }
    return count;
}

// The name a page's content drawn apart is drawn by: "q\n/Name Do\nQ\n".
std::optional<std::string> drawnFormName(QPDFObjectHandle stream) {
    const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    const std::string text(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    // Takes the first slash and the first " Do" after it, so "q\n/Fm0 Do\nQ\n" gives "/Fm0", slash
    // included, ready as a resource key.
    const std::size_t name = text.find('/');
    const std::size_t end = text.find(" Do", name);
    if (name == std::string::npos || end == std::string::npos) {
        return std::nullopt;
    }
    return text.substr(name, end - name);
}

} // namespace

StampRemover::StampRemover(StampOptions options, std::ostream& messages)
    : options_(std::move(options)), warnings_(messages, options_.input),
      readerWarnings_(warnings_) {}

void StampRemover::run() {
    checkPaths(options_.input, options_.output);
    const std::string input = readInput();
    std::string_view bytes = input;
    bool cut = false;
    // Each pass cuts one update from the end, so several stamps appended in turn are all cut,
    // stopping at the first ending that is not a stamp update.
    while (const std::optional<std::size_t> start = stampUpdateStart(bytes)) {
        bytes = bytes.substr(0, *start);
        cut = true;
    }
    QPDF pdf;
    ReaderWarnings::silence(pdf);
    std::size_t removed = 0;
    try {
        // Only the bytes left after cutting are opened, so stamps already cut away are not looked
        // for again.
        pdf.processMemoryFile(options_.input.c_str(), bytes.data(), bytes.size());
        readerWarnings_.report(pdf);
        removed = removeFromPages(pdf);
        readerWarnings_.report(pdf);
    } catch (const Failure&) {
        // A Failure raised while removing keeps its own code instead of being reported as
        // unreadable input.
        throw;
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password) {
            throw Failure(ExitCode::UnreadableInput, options_.input,
                          "a password is needed to open this file");
        }
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      "not a PDF file, or damaged beyond repair (" + e.getMessageDetail() + ")");
    } catch (const std::runtime_error& e) {
        throw Failure(ExitCode::UnreadableInput, options_.input,
                      std::string("cannot be read (") + e.what() + ")");
    }
    // No marked object was left in the pages.
    if (removed == 0) {
        if (!cut) {
            throw Failure(ExitCode::NothingToDo, options_.input,
                          "has no stamp made by this program to remove");
        }
        // Something was cut and nothing else changed: the cut bytes, exactly as the file had them
        // before its stamps, are the whole result.
        writeBytes(bytes);
        readerWarnings_.finish();
        return;
    }
    // Reached only when pages changed, and a rewritten copy no longer matches the signed bytes.
    if (hasSignatures(pdf)) {
        warnings_.add(Warning::SignatureInvalidated,
                      "the stamps to remove are not the file's last updates, so a full copy is "
                      "written: the document's signatures no longer validate");
    }
    writeFullCopy(pdf, options_.input, options_.output, "", options_.idFromInput);
    readerWarnings_.finish();
}

std::string StampRemover::readInput() const {
    std::ifstream file(pathFromUtf8(options_.input), std::ios::binary);
    if (!file) {
        throw Failure(ExitCode::UnreadableInput, options_.input, "cannot be opened");
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Reaching the end of the file is not an error here; only badbit, a failed read, is.
    if (file.bad()) {
        throw Failure(ExitCode::UnreadableInput, options_.input, "cannot be read");
    }
    return bytes;
}

// Where the stamp's update starts, where the bytes end with one that nothing came after: its
// trailer names its start, exactly one cross-reference section lies after it, and the bytes
// before it end with the section the update's trailer continues.
std::optional<std::size_t> StampRemover::stampUpdateStart(std::string_view bytes) {
    QPDF pdf;
    ReaderWarnings::silence(pdf);
    try {
        pdf.processMemoryFile(options_.input.c_str(), bytes.data(), bytes.size());
        // A file that opens only with warnings has been read through repair, so its trailer and
        // offsets are not relied on for a cut; getWarnings clears them.
        if (pdf.anyWarnings()) {
            pdf.getWarnings();
            return std::nullopt; // damaged: nothing is cut from a file not understood
        }
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle start = trailer.getKey(kStampUpdateKey);
        QPDFObjectHandle previous = trailer.getKey("/Prev");
        // Both keys must be integers, and the start must lie after byte 0 and inside the bytes.
        if (!start.isInteger() || !previous.isInteger() || start.getIntValue() <= 0 ||
            static_cast<unsigned long long>(start.getIntValue()) >= bytes.size()) {
            return std::nullopt;
        }
        const auto at = static_cast<std::size_t>(start.getIntValue());
        // For an update starting at 5000 whose trailer has /Prev 3000, the cut is made only if
        // exactly one startxref follows byte 5000 and the last startxref before it names 3000.
        if (occurrences(bytes.substr(at), "startxref") != 1 ||
            lastStartxref(bytes.substr(0, at)) != previous.getIntValue()) {
            return std::nullopt;
        }
        return at;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::size_t StampRemover::removeFromPages(QPDF& pdf) {
    bool rebuilt = false;
    std::vector<QPDFPageObjectHelper> pages = findPages(pdf, warnings_, rebuilt);
    std::size_t removed = 0;
    for (QPDFPageObjectHelper& page : pages) {
        // Counts pages whose contents or annotations changed, not objects dropped; run only tests
        // the total against zero.
        removed += removeFromContents(page) ? 1 : 0;
        removed += removeAnnotations(page) ? 1 : 0;
    }
    return removed;
}

// Drops the stamp's streams from the page's content; the page's content drawn apart, as a
// form, becomes its content again.
bool StampRemover::removeFromContents(QPDFPageObjectHelper& page) {
    QPDFObjectHandle dictionary = page.getObjectHandle();
    QPDFObjectHandle contents = dictionary.getKey("/Contents");
    std::vector<QPDFObjectHandle> streams;
    // /Contents may be one stream or an array; anything else gives no streams and leaves the page
    // untouched.
    if (contents.isArray()) {
        streams = contents.getArrayAsVector();
    } else if (contents.isStream()) {
        streams.push_back(contents);
    }
    std::vector<QPDFObjectHandle> kept;
    bool removed = false;
    for (QPDFObjectHandle& stream : streams) {
        const std::optional<StampPart> part = stampPartOf(stream);
        if (!part) {
            kept.push_back(stream);
            continue;
        }
        removed = true;
        // Drawing and Saves streams are only dropped; PageContent refers to the page's own
        // drawing, moved into a form.
        if (*part != StampPart::PageContent) {
            continue;
        }
        QPDFObjectHandle xobjects = dictionary.getKey("/Resources").getKey("/XObject");
        const std::optional<std::string> name = drawnFormName(stream);
        // If no stream form is found under that name, the PageContent stream is dropped with
        // nothing put in its place.
        if (name && xobjects.isDictionary() && xobjects.getKey(*name).isStream()) {
            QPDFObjectHandle form = xobjects.getKey(*name);
            const std::shared_ptr<Buffer> data = form.getStreamData(qpdf_dl_generalized);
            // The form's decoded data becomes a new content stream at the same place in the list,
            // so the page's drawing order is kept; the form's entry is then taken out of the
            // resources.
            kept.push_back(page.getObjectHandle().getOwningQPDF()->newStream(
                std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize())));
            xobjects.removeKey(*name);
        }
    }
    if (removed) {
        // The contents are rewritten as an array even when a single stream remains.
        dictionary.replaceKey("/Contents", QPDFObjectHandle::newArray(kept));
    }
    return removed;
}

bool StampRemover::removeAnnotations(QPDFPageObjectHelper& page) {
    QPDFObjectHandle dictionary = page.getObjectHandle();
    QPDFObjectHandle annotations = dictionary.getKey("/Annots");
    if (!annotations.isArray()) {
        return false;
    }
    std::vector<QPDFObjectHandle> kept;
    bool removed = false;
    for (QPDFObjectHandle& annotation : annotations.getArrayAsVector()) {
        if (stampPartOf(annotation) == StampPart::Annotation) {
            removed = true;
        } else {
            kept.push_back(annotation);
        }
    }
    if (removed) {
        // An array left empty is removed instead of kept as an empty /Annots.
        if (kept.empty()) {
            dictionary.removeKey("/Annots");
        } else {
            dictionary.replaceKey("/Annots", QPDFObjectHandle::newArray(kept));
        }
    }
    return removed;
}

void StampRemover::writeBytes(std::string_view bytes) {
    OutputFile file(options_.output, options_.input);
    // Both the count fwrite returns and the file's error flag are checked.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size() ||
        file.hasWriteError()) {
        throw Failure(ExitCode::UnwritableOutput, options_.output, "cannot be written");
    }
    file.commit();
}

} // namespace cpdf
