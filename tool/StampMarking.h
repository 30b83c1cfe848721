#pragma once

// Everything a stamp adds to a page is marked, so that it stays out of the way of those who
// read the page's structure and can be found again to take it off:
// - what a stamp draws is a pagination artifact (/Artifact with /Type /Pagination and a
//   /Subtype by where it stands), so screen readers and reflow skip it and a tagged document's
//   structure stays valid; its property list carries the private key /VxStamp;
// - every stream and annotation this program adds to a page carries /VxStamp in its
//   dictionary, naming its role, and nothing else does.
// Any kind of stamp (text, image, a page of another PDF) is wrapped by markedDrawing.

#include "StampOptions.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <string>
#include <string_view>

namespace cpdf {

// The role of something the stamp added, the value of its /VxStamp key.
enum class StampPart {
    Drawing,     // what the stamp draws
    Saves,       // the saves before the page's own content
    PageContent, // the page's broken content, drawn apart as a form
    Annotation,  // the stamp as an annotation
};

// "/Header" for the top row of positions, "/Footer" for the bottom row, "/Watermark" for the
// rest (the centre, the diagonals, and the middle of the left and right edges, which belong
// to neither a header nor a footer).
std::string_view artifactSubtype(Position position);

// The drawing operators of a stamp, as a marked artifact:
// /Artifact <</Type /Pagination /Subtype /Header /VxStamp true>> BDC ... EMC.
std::string markedDrawing(const std::string& drawing, Position position);

// Marks a stream or an annotation dictionary as a stamp's part.
void markStampPart(QPDFObjectHandle object, StampPart part);

// The part an object is, if this program added it.
std::optional<StampPart> stampPartOf(QPDFObjectHandle object);

} // namespace cpdf
