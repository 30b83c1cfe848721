/*
 * Computes where stamped text or a box goes on a page, as one matrix per line. placeLines and
 * placeBox first place lines or the box in an upright view of the visible page according to
 * Position and Offset, optionally turned. keepInside then shifts them inward, and each view matrix
 * is concatenated with PageFrame::viewToUser, which accounts for the page's rotation, box origin
 * and user unit. formatNumber writes numbers in fixed notation with trailing zeros removed.
 */
#include "Layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace cpdf {

// Applies m first, then n, with points as row vectors (x' = a·x + c·y + e). For example, a move by
// 5 along x followed by a scale of 2 gives {2, 0, 0, 2, 10, 0}.
Matrix concatenate(const Matrix& m, const Matrix& n) {
    return {m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d,       m.c * n.a + m.d * n.c,
            m.c * n.b + m.d * n.d, m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

// Scales view points to user units, then turns and moves them to the box origin. With rotate 0 and
// userUnit 2, view point (100, 50) maps to (x0 + 50, y0 + 25).
Matrix PageFrame::viewToUser() const {
    const double x0 = box.llx, y0 = box.lly;
    // The visible size in user units.
    const double w = visibleWidth() / userUnit, h = visibleHeight() / userUnit;
    Matrix turn;
    switch (rotate) {
    case 90: // shown turned clockwise: the view's up is user space's -x
        turn = {0, 1, -1, 0, x0 + h, y0};
        break;
    case 180:
        turn = {-1, 0, 0, -1, x0 + w, y0 + h};
        break;
    case 270:
        turn = {0, -1, 1, 0, x0, y0 + w};
        break;
    default:
        turn = {1, 0, 0, 1, x0, y0};
        break;
    }
    const double scale = 1 / userUnit; // points to user units
    return concatenate(Matrix{scale, 0, 0, scale, 0, 0}, turn);
}

// Only finite whole numbers up to 1e9 in size are accepted; others give 0. The value is brought
// into [0, 360), and anything not a multiple of 90 gives 0. For example, -90 gives 270, 450 gives
// 90 and 45 gives 0.
int normaliseRotation(double rotate) {
    if (!std::isfinite(rotate) || std::fabs(rotate) > 1e9 || rotate != std::floor(rotate)) {
        return 0;
    }
    const long long r = ((static_cast<long long>(rotate) % 360) + 360) % 360;
    return r % 90 == 0 ? static_cast<int>(r) : 0;
}

double lineSpacing(double fontSize) {
    // For example, a 10-point font gives 12 points between baselines.
    return 1.2 * fontSize;
}

namespace {

// How far to move [low, high] so that it lies within [0, size]; 0 when it cannot fit.
double inwardShift(double low, double high, double size, bool& fits) {
    // fits is only ever cleared here, never set. Example: low -5, high 20, size 100 gives a shift
    // of 5.
    if (high - low > size) {
        fits = false;
        return 0;
    }
    if (low < 0) {
        return -low;
    }
    if (high > size) {
        return size - high;
    }
    return 0;
}

// Moves the lines, placed in the upright view, inwards just enough to keep the box around
// their (possibly turned) ink inside the visible page, as far as it fits.
void keepInside(std::vector<Matrix>& view, const std::vector<LineExtent>& lines, double w, double h,
                bool& fits) {
    // The bounds span all four ink corners of each inked line after its matrix is applied.
    double left = 0, right = 0, bottom = 0, top = 0;
    bool first = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].hasInk) {
            continue;
        }
        const Matrix& m = view[i];
        for (double px : {lines[i].inkLeft, lines[i].inkRight}) {
            for (double py : {lines[i].inkBottom, lines[i].inkTop}) {
                const double u = m.a * px + m.c * py + m.e, v = m.b * px + m.d * py + m.f;
                left = first ? u : std::min(left, u);
                right = first ? u : std::max(right, u);
                bottom = first ? v : std::min(bottom, v);
                top = first ? v : std::max(top, v);
                first = false;
            }
        }
    }
    // With no inked line there is nothing to keep inside.
    if (first) {
        return;
    }
    const double dx = inwardShift(left, right, w, fits);
    const double dy = inwardShift(bottom, top, h, fits);
    // Every matrix gets the same shift, so the lines keep their positions relative to each other.
    for (Matrix& m : view) {
        m.e += dx;
        m.f += dy;
    }
}

// The point a position's text is turned about: where its rule anchors the text.
void anchorOf(Position position, Offset offset, double w, double h, double& x, double& y) {
    // For example, TopRight with offset (20, 30) on a 600 by 800 view gives the anchor (580, 770).
    switch (position) {
    case Position::TopLeft:
    case Position::Left:
    case Position::BottomLeft:
        x = offset.x;
        break;
    case Position::TopRight:
    case Position::Right:
    case Position::BottomRight:
        x = w - offset.x;
        break;
    case Position::Top:
    case Position::Bottom:
        x = w / 2 + offset.x;
        break;
    default:
        x = w / 2;
        break;
    }
    switch (position) {
    case Position::Top:
    case Position::TopLeft:
    case Position::TopRight:
        y = h - offset.y;
        break;
    case Position::Bottom:
    case Position::BottomLeft:
    case Position::BottomRight:
        y = offset.y;
        break;
    case Position::Left:
    case Position::Right:
        y = h / 2 + offset.y;
        break;
    default:
        y = h / 2;
        break;
    }
}

constexpr double kPi = 3.14159265358979323846;

// Where something `width` wide starts across a page `pageWidth` wide: the left positions `offset.x`
// in from the left edge, the right ones as far in from the right, the top and bottom centres
// moved right by `offset.x`, the rest centred.
double horizontalStart(Position position, const Offset& offset, double pageWidth, double width) {
    switch (position) {
    case Position::TopLeft:
    case Position::Left:
    case Position::BottomLeft:
        return offset.x;
    case Position::TopRight:
    case Position::Right:
    case Position::BottomRight:
        // For example, Right on a page 600 wide, with offset.x 20 and width 100, starts at 480.
        return pageWidth - offset.x - width;
    case Position::Top:
    case Position::Bottom:
        return pageWidth / 2 + offset.x - width / 2;
    default:
        return pageWidth / 2 - width / 2;
    }
}

} // namespace

Placement placeLines(const PageFrame& frame, const std::vector<LineExtent>& lines, double fontSize,
                     double capHeight, Position position, Offset offset,
                     std::optional<double> turnDegrees) {
    const double w = frame.visibleWidth(), h = frame.visibleHeight();
    const double leading = lineSpacing(fontSize);
    const std::size_t n = lines.size();

    // Baselines relative to the first one, and the ink extent of the whole block.
    std::vector<double> baseline(n);
    bool anyInk = false;
    double inkTop = 0, inkBottom = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Baselines go downward from the first one: a 10-point font gives 0, -12, -24.
        baseline[i] = -static_cast<double>(i) * leading;
        if (lines[i].hasInk) {
            double top = baseline[i] + lines[i].inkTop, bottom = baseline[i] + lines[i].inkBottom;
            inkTop = anyInk ? std::max(inkTop, top) : top;
            inkBottom = anyInk ? std::min(inkBottom, bottom) : bottom;
            anyInk = true;
        }
    }
    // Without ink, the block is taken to run from capHeight above the first baseline down to the
    // last baseline.
    if (!anyInk) {
        inkTop = capHeight;
        inkBottom = n ? baseline[n - 1] : 0;
    }
    // The middle of the ink is what gets centred vertically.
    const double middle = (inkTop + inkBottom) / 2;
    const double lastBaseline = n ? baseline[n - 1] : 0;

    Placement result;
    std::vector<Matrix> view;
    view.reserve(n);

    if (position == Position::Diagonal || position == Position::ReverseDiagonal) {
        // By default the angle follows the diagonal from bottom-left to top-right, negated for the
        // reverse diagonal. A given turnDegrees, even 0, replaces it.
        double angle = std::atan2(h, w);
        if (position == Position::ReverseDiagonal) {
            angle = -angle;
        }
        if (turnDegrees) {
            angle = *turnDegrees * kPi / 180;
        }
        const double cs = std::cos(angle), sn = std::sin(angle);
        // Centred on the page, the text fits when the box around its turned ink does.
        for (std::size_t i = 0; i < n; ++i) {
            // Each line is centred on its own width, and the block's ink middle is placed at the
            // page centre after turning.
            const double x = -lines[i].width / 2, y = baseline[i] - middle;
            view.push_back({cs, sn, -sn, cs, w / 2 + cs * x - sn * y, h / 2 + sn * x + cs * y});
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const double lineWidth = lines[i].width;
            const double u = horizontalStart(position, offset, w, lineWidth);
            double v = 0;
            switch (position) {
            case Position::Top:
            case Position::TopLeft:
            case Position::TopRight:
                // Top puts the first baseline offset.y below the top edge. Bottom puts the last
                // baseline offset.y above the bottom, so three 10-point lines with offset.y 20 get
                // v = 44, 32 and 20.
                v = h - offset.y + baseline[i];
                break;
            case Position::Bottom:
            case Position::BottomLeft:
            case Position::BottomRight:
                v = offset.y + baseline[i] - lastBaseline;
                break;
            case Position::Left:
            case Position::Right:
                v = h / 2 + offset.y + baseline[i] - middle;
                break;
            default:
                v = h / 2 + baseline[i] - middle;
                break;
            }
            view.push_back(Matrix{1, 0, 0, 1, u, v});
        }
        if (turnDegrees && *turnDegrees != 0) {
            // Turned counter-clockwise about the anchor.
            double ax = 0, ay = 0;
            anchorOf(position, offset, w, h, ax, ay);
            const double angle = *turnDegrees * kPi / 180;
            const double cs = std::cos(angle), sn = std::sin(angle);
            // Turning about the anchor leaves the anchor in place: applying this matrix to (ax,
            // ay) returns (ax, ay).
            const Matrix turn{cs, sn, -sn, cs, ax - cs * ax + sn * ay, ay - sn * ax - cs * ay};
            for (Matrix& m : view) {
                m = concatenate(m, turn);
            }
        }
    }
    // The shift happens in upright view points, before the conversion to user space.
    keepInside(view, lines, w, h, result.fits);
    const Matrix toUser = frame.viewToUser();
    result.matrices.reserve(n);
    for (const Matrix& m : view) {
        result.matrices.push_back(concatenate(m, toUser));
    }
    return result;
}

Placement placeBox(const PageFrame& frame, double width, double height, Position position,
                   Offset offset, std::optional<double> turnDegrees) {
    const double w = frame.visibleWidth(), h = frame.visibleHeight();
    Matrix view;
    if (position == Position::Diagonal || position == Position::ReverseDiagonal) {
        double angle = std::atan2(h, w);
        if (position == Position::ReverseDiagonal) {
            angle = -angle;
        }
        if (turnDegrees) {
            angle = *turnDegrees * kPi / 180;
        }
        const double cs = std::cos(angle), sn = std::sin(angle);
        // The box's centre is placed at the page centre, then the box is turned about it.
        const double x = -width / 2, y = -height / 2;
        view = {cs, sn, -sn, cs, w / 2 + cs * x - sn * y, h / 2 + sn * x + cs * y};
    } else {
        const double u = horizontalStart(position, offset, w, width);
        double v = 0;
        switch (position) {
        case Position::Top:
        case Position::TopLeft:
        case Position::TopRight:
            // Top puts the box's top edge offset.y below the page's top edge.
            v = h - offset.y - height;
            break;
        case Position::Bottom:
        case Position::BottomLeft:
        case Position::BottomRight:
            v = offset.y;
            break;
        case Position::Left:
        case Position::Right:
            v = h / 2 + offset.y - height / 2;
            break;
        default:
            v = h / 2 - height / 2;
            break;
        }
        view = {1, 0, 0, 1, u, v};
        if (turnDegrees && *turnDegrees != 0) {
            double ax = 0, ay = 0;
            anchorOf(position, offset, w, h, ax, ay);
            const double angle = *turnDegrees * kPi / 180;
            const double cs = std::cos(angle), sn = std::sin(angle);
            view = concatenate(
                view, Matrix{cs, sn, -sn, cs, ax - cs * ax + sn * ay, ay - sn * ax - cs * ay});
        }
    }
    Placement result;
    std::vector<Matrix> placed{view};
    // keepInside receives the box as one inked line, so it is shifted as a whole.
    keepInside(placed, {LineExtent{width, true, 0, height, 0, width}}, w, h, result.fits);
    result.matrices.push_back(concatenate(placed.front(), frame.viewToUser()));
    return result;
}

std::string formatNumber(double value) {
    // Non-finite values and values within 1e-12 of zero print as "0".
    if (!std::isfinite(value) || std::fabs(value) < 1e-12) {
        return "0";
    }
    int decimals = 5;
    // Values below 1 get more decimals: 0.0012 has floor(log10) of -3, so it gets 8 decimals,
    // "0.00120000", which trims to "0.0012".
    if (std::fabs(value) < 1) {
        decimals =
            std::clamp(5 - static_cast<int>(std::floor(std::log10(std::fabs(value)))), 5, 17);
    }
    char buffer[128];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // When the fixed text would not fit in 128 characters, to_chars reports an error and "0" is
    // returned.
    if (error != std::errc()) {
        return "0";
    }
    std::string text(buffer, end);
    // Only text with a decimal point is trimmed, so "100" keeps its zeros while "2.50000" becomes
    // "2.5" and "3.00000" becomes "3".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

} // namespace cpdf
