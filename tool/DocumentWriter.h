#pragma once

// Writes the stamped document to its output file, safely: nothing is left behind on failure.

#include <qpdf/QPDF.hh>

#include <string>

namespace cpdf {

// An encrypted document's /Encrypt dictionary made to state the key length the reader used
// (see DocumentWriter.cpp); the writer takes the length from there.
void stateKeyLength(QPDF& pdf);

// A full copy of the document, written by qpdf. Streams are copied as they are; an encrypted
// document keeps its encryption. minimumVersion, where not empty, raises the PDF version. With
// idFromContent an unencrypted copy's document ID is derived from its content (an encrypted
// copy keeps the input's ID, which its key is made from).
// Throws Failure: UnwritableOutput for a write error, UnreadableInput for input damage found
// only while copying.
void writeFullCopy(QPDF& pdf, const std::string& input, const std::string& output,
                   const std::string& minimumVersion, bool idFromContent);

} // namespace cpdf
