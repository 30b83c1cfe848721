#pragma once

// The objects of a document's object streams, read faster than qpdf reads them where they are
// plain. A document of many pages keeps its page dictionaries in object streams, and qpdf's
// general parser (a tokenizer that handles every kind of token, a description kept for every
// value) spends most of the time it takes to stamp such a document. The objects of nearly every
// object stream are plain: dictionaries and arrays of names, numbers, references, booleans and
// nulls.

#include <qpdf/QPDF.hh>

#include <cstddef>

namespace cpdf {

// Reads each object stream whose every object is plain and hands its objects to `pdf` as the
// document's objects, so that qpdf never parses that stream: the objects are the ones qpdf
// would read there. A stream with anything else (a string, a comment, an escape in a name, a
// duplicated key, an unusual header, objects the cross-reference data places elsewhere, a
// decoding problem) is left whole to qpdf, which reads it as it always does. Call it before
// any object of an object stream is read or changed. Returns how many objects it read.
std::size_t readPlainObjectStreams(QPDF& pdf);

} // namespace cpdf
