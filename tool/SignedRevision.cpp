/*
 * Reads the first bytes of a file up to a given end and asks qpdf, with recovery turned off, which
 * objects that prefix's cross-reference entries fail to lead to, and whether a document carries a
 * signature. hasSignatures looks at /SigFlags and then walks the form field tree with a stack;
 * objectsMisplaced resolves every offset entry one at a time, clearing warnings after each so that
 * any warning that follows belongs to the next object alone.
 */
#include "SignedRevision.h"

#include "OutputFile.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>

#include <fstream>
#include <map>
#include <set>

namespace cpdf {
namespace {

// Fails on a file that cannot be opened, a non-positive end, or a file shorter than end; on
// success it returns end + 1 bytes, a newline after the prefix.
std::optional<std::string> readPrefix(const std::string& input, long long end) {
    std::ifstream file(pathFromUtf8(input), std::ios::binary);
    if (!file || end <= 0) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(end), '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(end));
    if (file.gcount() != static_cast<std::streamsize>(end)) {
        return std::nullopt;
    }
    bytes += "\n";
    return bytes;
}

} // namespace

// Whether the document holds a signature, found through the interactive form's fields (a
// bounded walk: the field tree may loop).
bool hasSignatures(QPDF& pdf) {
    // Any lookup on a non-dictionary yields null, so missing /AcroForm or /Fields entries need no
    // separate checks.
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
    // Caps the walk; skipped and repeated entries count toward the cap too.
    constexpr std::size_t kMostFields = 100000;
    for (std::size_t visited = 0; !pending.empty() && visited < kMostFields; ++visited) {
        QPDFObjectHandle field = pending.back();
        pending.pop_back();
        if (!field.isDictionary() ||
            (field.isIndirect() && !seen.insert(field.getObjGen()).second)) {
            continue;
        }
        // A signature field counts only once it has a value dictionary, so an unsigned signature
        // field does not.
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

std::optional<std::vector<QPDFObjGen>> objectsMisplaced(const std::string& input, long long end) {
    const std::optional<std::string> bytes = readPrefix(input, end);
    if (!bytes) {
        return std::nullopt;
    }
    std::vector<QPDFObjGen> misplaced;
    try {
        // Without recovery the reader trusts the cross-references alone: an entry that points
        // beside its object shows as a warning about that object, never as a rebuilt table.
        QPDF strict;
        strict.setSuppressWarnings(true);
        strict.setAttemptRecovery(false);
        strict.processMemoryFile(input.c_str(), bytes->data(), bytes->size());
        // A warning while opening means the prefix cannot be read through its cross-references
        // alone.
        if (strict.anyWarnings()) {
            return std::nullopt;
        }
        for (const auto& [id, entry] : strict.getXRefTable()) {
            // Only entries of type 1, which give a byte offset, are checked; entries of other
            // types are skipped.
            if (entry.getType() != 1) {
                continue;
            }
            strict.getObject(id).getTypeCode();
            if (strict.anyWarnings()) {
                // Taking the warnings empties qpdf's list, so the next object is judged on its own
                // warnings.
                strict.getWarnings();
                misplaced.push_back(id);
            }
        }
    } catch (const QPDFExc&) {
        return std::nullopt;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    return misplaced;
}

} // namespace cpdf
