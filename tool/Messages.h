#pragma once

// The tool's messages on standard error, one line each, for people and for programs alike:
//
//   cpdf: FILE: warning: CODE: TEXT    something the run met and went on; any number of them
//   cpdf: FILE: REASON                 the failure; always the last line, and only on failure
//
// FILE is the input as given (for a failure, the input, the output or the offending argument
// of a bad command line). CODE is a short stable name made of a-z, 0-9 and '-' (the table in
// Messages.cpp lists them and -help explains each). In FILE, TEXT and REASON every control
// character (bytes 0x00 to 0x1F and 0x7F) is written as \xHH, two lower-case hexadecimal
// digits, so a message is never split or garbled by a file name; all other bytes stay as they
// are. A program reading the lines knows the FILE it gave and finds it escaped the same way.
// Standard output carries only "next-bates N" (see -help).

#include <iosfwd>
#include <string>
#include <string_view>

namespace cpdf {

// What a warning is about. Each has its code in the message; the codes never change.
enum class Warning {
    Damaged,              // the reader repaired or worked around damage in the file
    PageTreeRebuilt,      // the page tree was damaged and is replaced by a flat one
    PageLeftOut,          // an entry of the page tree is not a page and is left out
    NoPageChosen,         // -pages chooses no page of the document (nothing is written)
    NoVisibleStamp,       // the text shows nothing: the copy has no visible stamp
    TextLargerThanPage,   // the text does not fit on some pages
    ContentIsolated,      // a page's broken content is drawn apart so the stamp shows
    CertifiedNoChanges,   // the document is certified with no changes allowed
    CertificationBroken,  // the certification allows some changes, but not this stamp
    SignatureInvalidated, // a full copy: the document's signatures no longer validate
    TransparencyInPdfa,   // -opacity on a PDF/A-1 document, which allows no transparency
    EncryptionChanged,    // a full copy encrypts with another cipher than the input
};

// The code of a warning, such as "page-tree-rebuilt".
std::string_view warningCode(Warning warning);

// The help text's list of codes with what each means, one indented paragraph each.
std::string warningCodesHelp();

// The text with every control character written as \xHH.
std::string escapeControlCharacters(std::string_view text);

// "cpdf: FILE: warning: CODE: TEXT\n" and "cpdf: SUBJECT: REASON\n", escaped.
std::string warningLine(std::string_view file, Warning warning, std::string_view text);
std::string failureLine(std::string_view subject, std::string_view reason);

// Writes the warnings about one file to a stream.
class Warnings {
public:
    Warnings(std::ostream& out, std::string file);

    void add(Warning warning, std::string_view text);
    const std::string& file() const { return file_; }
    // While muted nothing is written: a second pass over a document would repeat what the
    // first one said.
    void setMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }

private:
    std::ostream& out_;
    std::string file_;
    bool muted_ = false;
};

} // namespace cpdf
