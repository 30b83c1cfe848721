#pragma once

// A picture stamped instead of a text: a PNG or JPEG image, a page of a PDF file, or an SVG
// drawing (made into a PDF page first). It is read and checked with the command line, before
// any PDF is stamped, and embedded into each output once, as one XObject that every stamped
// page shows.

#include "Layout.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace cpdf {

// The largest picture file read.
constexpr unsigned long long kLargestPictureFile = 256ULL << 20;
// Bounds on an image's pixels, far beyond any logo or scanned stamp, that keep a small file
// declaring huge dimensions from taking the machine's memory.
constexpr unsigned long long kMostImagePixels = 50000000;
constexpr unsigned kLongestImageSide = 30000;
// The largest size a drawing (an SVG file, a PDF page) may state, in points.
constexpr double kLargestDrawingSide = 100000;

class StampGraphic {
public:
    virtual ~StampGraphic() = default;

    // The size it is shown at with -scale 1, in points: an image's pixels at the resolution
    // the file states (72 pixels an inch where it states none), a page's visible area.
    double width() const { return width_; }
    double height() const { return height_; }

    // Whether it brings transparency of its own (an image's alpha channel).
    virtual bool hasTransparency() const { return false; }
    // The PDF version its objects need; empty for any.
    virtual std::string neededVersion() const { return {}; }
    // Makes its XObject, with everything it needs, in `pdf`. Throws Failure.
    virtual QPDFObjectHandle embed(QPDF& pdf) = 0;
    // Maps the XObject's own space onto the box [0, width()] x [0, height()].
    virtual Matrix toNaturalBox() const = 0;

protected:
    double width_ = 0;
    double height_ = 0;
};

// Reads the picture, its kind known from its first bytes (PNG, JPEG, PDF, SVG). page chooses
// the page of a PDF file (from 1); given for another kind it is refused. Throws
// Failure(BadCommandLine) naming the path and what is wrong with it.
std::shared_ptr<StampGraphic> loadStampGraphic(const std::string& path,
                                               std::optional<long long> page);

// Where an SVG text refers to something outside itself (a file, an address, an external
// entity): that reference; nothing for a self-contained drawing.
std::optional<std::string> outsideReference(std::string_view svg);

} // namespace cpdf
