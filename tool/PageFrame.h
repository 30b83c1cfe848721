#pragma once

// Reads a page's boxes, rotation and unit: the frame the stamp is laid out in.

#include "Layout.h"

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <optional>

namespace cpdf {

// A page box ([llx lly urx ury] in any corner order); nothing when it is missing, malformed,
// empty or holds numbers no page has.
std::optional<Box> readBox(QPDFObjectHandle box);

// The area a viewer shows: the crop box clipped to the media box, the media box without a
// usable crop box. A page without a usable media box gets the Letter size viewers assume,
// written into the page.
PageFrame readPageFrame(QPDFPageObjectHelper& page);

} // namespace cpdf
