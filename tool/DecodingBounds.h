#pragma once

// Bounds on what the reader decodes to read a document, so that a small hostile file cannot
// take the machine's memory. qpdf decodes an object stream whole, into memory, to read any
// object in it: a few kilobytes of compressed filler can decode to gigabytes.

#include <qpdf/QPDF.hh>

#include <string>

namespace cpdf {

// Object streams hold the small objects of a document (pages, fonts, resources), far below
// these sizes in any real file.
constexpr unsigned long long kLargestObjectStream = 64ULL << 20;
constexpr unsigned long long kObjectStreamsTotal = 512ULL << 20;

// Decodes each object stream the cross-reference data names, counting its bytes, before the
// reader needs any of them (a stream whose encoded size bounds what it can decode to below
// the limits is not decoded); throws Failure(UnreadableInput) naming `input` where one decodes
// to more than kLargestObjectStream bytes, or all of them to more than kObjectStreamsTotal.
void checkObjectStreamSizes(QPDF& pdf, const std::string& input);

} // namespace cpdf
