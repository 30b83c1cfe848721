#include "Layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace cpdf {

Matrix concatenate(const Matrix& m, const Matrix& n) {
    return {m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d,       m.c * n.a + m.d * n.c,
            m.c * n.b + m.d * n.d, m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

Matrix PageFrame::viewToUser() const {
    const double x0 = box.llx, y0 = box.lly;
    const double w = visibleWidth(), h = visibleHeight();
    switch (rotate) {
    case 90: // shown turned clockwise: the view's up is user space's -x
        return {0, 1, -1, 0, x0 + h, y0};
    case 180:
        return {-1, 0, 0, -1, x0 + w, y0 + h};
    case 270:
        return {0, -1, 1, 0, x0, y0 + w};
    default:
        return {1, 0, 0, 1, x0, y0};
    }
}

int normaliseRotation(long long rotate) {
    long long r = ((rotate % 360) + 360) % 360;
    return r % 90 == 0 ? static_cast<int>(r) : 0;
}

double lineSpacing(double fontSize) {
    return 1.2 * fontSize;
}

std::vector<Matrix> placeLines(const PageFrame& frame, const std::vector<LineExtent>& lines,
                               double fontSize, double capHeight, Position position,
                               Offset offset) {
    const double w = frame.visibleWidth(), h = frame.visibleHeight();
    const double leading = lineSpacing(fontSize);
    const std::size_t n = lines.size();

    // Baselines relative to the first one, and the ink extent of the whole block.
    std::vector<double> baseline(n);
    bool anyInk = false;
    double inkTop = 0, inkBottom = 0;
    for (std::size_t i = 0; i < n; ++i) {
        baseline[i] = -static_cast<double>(i) * leading;
        if (lines[i].hasInk) {
            double top = baseline[i] + lines[i].inkTop, bottom = baseline[i] + lines[i].inkBottom;
            inkTop = anyInk ? std::max(inkTop, top) : top;
            inkBottom = anyInk ? std::min(inkBottom, bottom) : bottom;
            anyInk = true;
        }
    }
    if (!anyInk) {
        inkTop = capHeight;
        inkBottom = n ? baseline[n - 1] : 0;
    }
    const double middle = (inkTop + inkBottom) / 2;
    const double lastBaseline = n ? baseline[n - 1] : 0;

    const Matrix toUser = frame.viewToUser();
    std::vector<Matrix> result;
    result.reserve(n);

    if (position == Position::Diagonal || position == Position::ReverseDiagonal) {
        double angle = std::atan2(h, w);
        if (position == Position::ReverseDiagonal) {
            angle = -angle;
        }
        const double cs = std::cos(angle), sn = std::sin(angle);
        for (std::size_t i = 0; i < n; ++i) {
            const double x = -lines[i].width / 2, y = baseline[i] - middle;
            Matrix m{cs, sn, -sn, cs, w / 2 + cs * x - sn * y, h / 2 + sn * x + cs * y};
            result.push_back(concatenate(m, toUser));
        }
        return result;
    }

    for (std::size_t i = 0; i < n; ++i) {
        const double lineWidth = lines[i].width;
        double u = 0, v = 0;
        switch (position) {
        case Position::TopLeft:
        case Position::Left:
        case Position::BottomLeft:
            u = offset.x;
            break;
        case Position::TopRight:
        case Position::Right:
        case Position::BottomRight:
            u = w - offset.x - lineWidth;
            break;
        case Position::Top:
        case Position::Bottom:
            u = w / 2 + offset.x - lineWidth / 2;
            break;
        default:
            u = w / 2 - lineWidth / 2;
            break;
        }
        switch (position) {
        case Position::Top:
        case Position::TopLeft:
        case Position::TopRight:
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
        result.push_back(concatenate(Matrix{1, 0, 0, 1, u, v}, toUser));
    }
    return result;
}

std::string formatNumber(double value) {
    if (std::fabs(value) < 5e-6) {
        return "0";
    }
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 5);
    if (error != std::errc()) {
        return "0";
    }
    std::string text(buffer, end);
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
