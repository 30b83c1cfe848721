#pragma once

// Where the stamp goes on a page, computed on the page as a viewer shows it and mapped back
// into the page's default user space.

#include "StampOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace cpdf {

// A PDF transformation [a b c d e f]: x' = a x + c y + e, y' = b x + d y + f.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// first, then second.
Matrix concatenate(const Matrix& first, const Matrix& second);

struct Box {
    double llx = 0, lly = 0, urx = 0, ury = 0;
    double width() const { return urx - llx; }
    double height() const { return ury - lly; }
};

// The visible area of a page in default user space (crop box within the media box), its
// clockwise /Rotate, one of 0, 90, 180, 270, and the size of its unit in points (/UserUnit).
struct PageFrame {
    Box box;
    int rotate = 0;
    double userUnit = 1;

    // In points.
    double visibleWidth() const {
        return (rotate % 180 == 0 ? box.width() : box.height()) * userUnit;
    }
    double visibleHeight() const {
        return (rotate % 180 == 0 ? box.height() : box.width()) * userUnit;
    }
    // Maps the upright view (origin at its bottom left, y up, in points) into default user
    // space.
    Matrix viewToUser() const;
};

// Normalises any /Rotate value: multiples of 90 modulo 360; anything else (a fraction, a
// number too large to be meant, not a number) counts as 0.
int normaliseRotation(double rotate);

// Extent of one line in points.
struct LineExtent {
    double width = 0;
    bool hasInk = false;
    double inkBottom = 0; // relative to the baseline
    double inkTop = 0;
    double inkLeft = 0; // relative to the start of the line
    double inkRight = 0;
};

struct Placement {
    std::vector<Matrix> matrices; // one a line
    bool fits = true;             // false when the text is larger than the visible page
};

// Text matrices (font size not included) for each line, in default user space. The position's
// rule places the text; where its ink then crosses an edge of the visible page, the text moves
// inwards just enough to keep it inside, as far as it fits. turnDegrees, where given, turns the
// text counter-clockwise about its anchor (the diagonals: replaces their angle).
Placement placeLines(const PageFrame& frame, const std::vector<LineExtent>& lines, double fontSize,
                     double capHeight, Position position, Offset offset,
                     std::optional<double> turnDegrees = std::nullopt);

// The matrix that places a box of the given size in points (a picture), with its lower left
// corner at the origin, in default user space. The box's edges take the position's distances
// (for -top its top edge, for -topleft its top left corner; -center, -left, -right, -top and
// -bottom centre it across), it is turned like a text, and moved inwards like one.
Placement placeBox(const PageFrame& frame, double width, double height, Position position,
                   Offset offset, std::optional<double> turnDegrees = std::nullopt);

double lineSpacing(double fontSize);

// A number for a content stream: C locale, no exponent, five decimals (more for numbers below
// 1, to keep six significant digits); anything not finite gives 0.
std::string formatNumber(double value);

} // namespace cpdf
