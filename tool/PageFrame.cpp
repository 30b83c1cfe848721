#include "PageFrame.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace cpdf {
namespace {

// Coordinates beyond this are not meant (a page is at most 14,400 units wide); a box with
// such numbers, or numbers too long to be read at all, counts as missing.
constexpr double kLargestCoordinate = 1e7;

constexpr Box kLetter{0, 0, 612, 792};

// The page's value for an inheritable key: its own, or the nearest ancestor's. A null value
// counts as none, and a loop of parents ends the search. Cheaper than
// QPDFPageObjectHelper::getAttribute, which matters on documents of many small pages.
QPDFObjectHandle inheritedValue(QPDFObjectHandle page, const std::string& key) {
    std::vector<QPDFObjGen> seen;
    QPDFObjectHandle node = page;
    while (node.isDictionary()) {
        if (node.hasKey(key)) {
            QPDFObjectHandle value = node.getKey(key);
            if (!value.isNull()) {
                return value;
            }
        }
        if (!node.hasKey("/Parent")) {
            break;
        }
        if (node.isIndirect()) {
            const QPDFObjGen id = node.getObjGen();
            if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
                break;
            }
            seen.push_back(id);
        }
        node = node.getKey("/Parent");
    }
    return QPDFObjectHandle::newNull();
}

} // namespace

std::optional<Box> readBox(QPDFObjectHandle box) {
    if (!box.isArray() || box.getArrayNItems() != 4) {
        return std::nullopt;
    }
    double v[4];
    for (int i = 0; i < 4; ++i) {
        if (!box.getArrayItem(i).getValueAsNumber(v[i]) || !std::isfinite(v[i]) ||
            std::fabs(v[i]) > kLargestCoordinate) {
            return std::nullopt;
        }
    }
    Box result{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
               std::max(v[1], v[3])};
    if (result.width() <= 0 || result.height() <= 0) {
        return std::nullopt;
    }
    return result;
}

PageFrame readPageFrame(QPDFPageObjectHelper& page) {
    PageFrame frame;
    if (auto media = readBox(inheritedValue(page.getObjectHandle(), "/MediaBox"))) {
        frame.box = *media;
    } else {
        frame.box = kLetter;
        page.getObjectHandle().replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 612 792]"));
    }
    if (auto crop = readBox(inheritedValue(page.getObjectHandle(), "/CropBox"))) {
        Box clipped{std::max(crop->llx, frame.box.llx), std::max(crop->lly, frame.box.lly),
                    std::min(crop->urx, frame.box.urx), std::min(crop->ury, frame.box.ury)};
        if (clipped.width() > 0 && clipped.height() > 0) {
            frame.box = clipped;
        }
    }
    double rotate = 0;
    if (inheritedValue(page.getObjectHandle(), "/Rotate").getValueAsNumber(rotate)) {
        frame.rotate = normaliseRotation(rotate);
    }
    // /UserUnit is not inherited. A unit outside 0.01 to 75000 points is not meant: the unit
    // is then a point.
    double unit = 1;
    if (page.getObjectHandle().getKey("/UserUnit").getValueAsNumber(unit) && std::isfinite(unit) &&
        unit >= 0.01 && unit <= 75000) {
        frame.userUnit = unit;
    }
    return frame;
}

} // namespace cpdf
