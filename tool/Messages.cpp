/*
 * Builds the tool's standard-error lines. A table pairs each Warning with its stable code and the
 * meaning shown by -help. warningCode looks codes up in that table, and warningCodesHelp wraps the
 * meanings into an indented list. warningLine and failureLine assemble the two message forms,
 * passing every caller-supplied part through escapeControlCharacters. Warnings binds one stream
 * and file name and writes each warning at once, unless muted.
 */
#include "Messages.h"

#include <algorithm>
#include <ostream>

namespace cpdf {
namespace {

struct WarningKind {
    Warning warning;
    std::string_view code;
    std::string_view meaning; // for -help
};

// Every warning once: its code and what it means. Codes are kept as they are: programs match
// them.
constexpr WarningKind kWarnings[] = {
    {Warning::Damaged, "damaged",
     "the file is damaged; the reader repaired or worked around it (the text says what and "
     "where)"},
    {Warning::PageTreeRebuilt, "page-tree-rebuilt",
     "the page tree is damaged (a loop, entries that are not pages, wrong page counts, too "
     "deep a nesting) or lost, and is replaced by one holding every page found"},
    {Warning::PageLeftOut, "page-left-out",
     "an entry of the page tree is not a page (a missing object, a number, an empty node) and "
     "is left out"},
    {Warning::NoPageChosen, "no-page-chosen",
     "-pages chooses none of the document's pages; nothing is written (exit code 6)"},
    {Warning::NoVisibleStamp, "no-visible-stamp",
     "the text is empty or blank, so the copy has no visible stamp"},
    {Warning::TextLargerThanPage, "text-larger-than-page",
     "the text does not fit on some pages; part of it lies outside the visible page"},
    {Warning::ContentIsolated, "content-isolated",
     "a page's content is broken (it ends inside a string, array, dictionary or inline image, "
     "an operator lacks operands, or it restores far more states than it saves); it is drawn "
     "apart, as a form, so the stamp is drawn in a clean state and shows in every viewer"},
    {Warning::CertifiedNoChanges, "certified-no-changes",
     "the document is certified with no changes allowed; viewers will show the certification "
     "as broken by the stamp"},
    {Warning::CertificationBroken, "certification-broken",
     "the document is certified allowing only form filling and signing (DocMDP 2, also where "
     "the permission is not given), or those and annotations (DocMDP 3); a stamp in the page "
     "content, or an annotation under DocMDP 2, is a change it forbids, and viewers will show "
     "the certification as broken"},
    {Warning::SignatureInvalidated, "signature-invalidated",
     "the document is signed and a full copy is written (after a repair, or with -rewrite): "
     "its signatures no longer validate"},
    {Warning::TransparencyInPdfa, "transparency-in-pdfa",
     "-opacity below 1 and -drop-pdfa on a document that declares PDF/A-1, which allows no "
     "transparency: the copy is stamped and its PDF/A claim removed (without -drop-pdfa the "
     "file fails, exit code 2)"},
    {Warning::EncryptionChanged, "encryption-changed",
     "a full copy of a document encrypted with RC4 through crypt filters is encrypted with "
     "AES-128 instead (same passwords and permissions)"},
};

// Linear search over the table; a value with no entry falls back to the first entry's code instead
// of failing.
const WarningKind& kindOf(Warning warning) {
    for (const WarningKind& kind : kWarnings) {
        if (kind.warning == warning) {
            return kind;
        }
    }
    return kWarnings[0];
}

} // namespace

std::string_view warningCode(Warning warning) {
    return kindOf(warning).code;
}

std::string warningCodesHelp() {
    // kIndent is the column where every meaning starts, kWidth the longest line written.
    constexpr std::size_t kIndent = 24, kWidth = 92;
    std::string help;
    for (const WarningKind& kind : kWarnings) {
        std::string line = "  " + std::string(kind.code);
        // Pads the code to column 24 with at least one space after it, e.g. "  page-tree-rebuilt"
        // (19 characters) becomes 24; only a code of 22 or more characters would overrun.
        line.resize(std::max(line.size() + 1, kIndent), ' ');
        // An overrunning code stands on its own line, and its meaning starts on the next line at
        // the indent.
        if (line.size() > kIndent) {
            help += line + "\n";
            line = std::string(kIndent, ' ');
        }
        std::string_view rest = kind.meaning;
        while (!rest.empty()) {
            // The line is always exactly kIndent long here, so room is 68 and cannot underflow.
            std::size_t room = kWidth - line.size();
            std::size_t cut = rest.size();
            if (cut > room) {
                // Breaks at the last space at or before room, so the chunk never exceeds it; a
                // word longer than room is cut hard.
                cut = rest.rfind(' ', room);
                if (cut == std::string_view::npos) {
                    cut = room;
                }
            }
            line += rest.substr(0, cut);
            help += line + "\n";
            rest.remove_prefix(cut);
            // Drops the spaces at the break so continuation lines start exactly at the indent.
            while (!rest.empty() && rest.front() == ' ') {
                rest.remove_prefix(1);
            }
            line = std::string(kIndent, ' ');
        }
    }
    return help;
}

std::string escapeControlCharacters(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Only bytes 0x00 to 0x1F and 0x7F are rewritten, e.g. a newline becomes "\x0a"; bytes
        // from 0x80 up pass unchanged, so UTF-8 names survive.
        if (byte < 0x20 || byte == 0x7f) {
            result += "\\x";
            result += kDigits[byte >> 4];
            result += kDigits[byte & 15];
        } else {
            result += c;
        }
    }
    return result;
}

std::string warningLine(std::string_view file, Warning warning, std::string_view text) {
    return "cpdf: " + escapeControlCharacters(file) +
           ": warning: " + std::string(warningCode(warning)) + ": " +
           escapeControlCharacters(text) + "\n";
}

std::string failureLine(std::string_view subject, std::string_view reason) {
    return "cpdf: " + escapeControlCharacters(subject) + ": " + escapeControlCharacters(reason) +
           "\n";
}

Warnings::Warnings(std::ostream& out, std::string file) : out_(out), file_(std::move(file)) {}

void Warnings::add(Warning warning, std::string_view text) {
    // Muted warnings are dropped, not held back, so unmuting never replays them.
    if (muted_) {
        return;
    }
    // Flushed per line so each warning is written out before the run goes on.
    out_ << warningLine(file_, warning, text) << std::flush;
}

} // namespace cpdf
