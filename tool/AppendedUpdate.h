#pragma once

// Writes the stamped document as the input's bytes, unchanged, followed by an appended
// (incremental) update: the changed and new objects, a cross-reference section of the same kind
// as the input's last one (a table or a stream) and a trailer whose /Prev leads to the input's
// own sections. Everything the stamp did not touch stays byte for byte, so signatures over the
// input's bytes stay valid. An object that lives in an object stream is overridden by the new
// section. An encrypted document stays encrypted with its own key and ciphers.

#include "ObjectEncryption.h"

#include <qpdf/QPDF.hh>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cpdf {

// The input's last cross-reference section, as its final startxref names it.
struct LastSection {
    long long offset = 0;
    bool isStream = false; // a cross-reference stream, not a table
    long long end = 0;     // where the input ends, before any zero bytes and blanks padding it
};

// Nothing when the input does not end the way an update can follow (no startxref, no section
// where it points, bytes before the %PDF header). Zero bytes and blanks after the last
// startxref (padding some programs leave) do not hide it.
std::optional<LastSection> findLastSection(const std::string& input);

// The key of the update's trailer that holds the input's size: where the update starts.
constexpr const char* kStampUpdateKey = "/VxStampUpdate";

// Writes the output: the input's bytes, then the objects changed (as given) and every new
// object they lead to. New objects live in `made`; pdf refers to them by the numbers in
// madeIds. An encrypted document's encryption is given: what the update writes is encrypted
// with it, and the trailer keeps the document's /Encrypt and /ID. With idFromContent the new
// part of the document ID is derived from the bytes written, not random. Throws Failure.
void writeAppendedUpdate(QPDF& pdf, QPDF& made, const std::set<QPDFObjGen>& madeIds,
                         const std::string& input, const std::string& output,
                         const std::vector<QPDFObjGen>& changed, const LastSection& last,
                         const ObjectEncryption* encryption, bool idFromContent);

} // namespace cpdf
