#include "PageFrame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace cpdf {
namespace {

// Coordinates beyond this are not meant (a page is at most 14,400 units wide); a box with
// such numbers, or numbers too long to be read at all, counts as missing.
constexpr double kLargestCoordinate = 1e7;

constexpr Box kLetter{0, 0, 612, 792};

// The keys of a page's frame that a page may inherit from the nodes above it.
enum Inherited { kMediaBox, kCropBox, kRotate, kInheritedCount };
constexpr const char* kInheritedKeys[kInheritedCount] = {"/MediaBox", "/CropBox", "/Rotate"};

// The page's values for the inheritable keys of its frame: its own, or the nearest ancestor's,
// found in one walk up the tree. A null value counts as none, and a loop of parents ends the
// walk. Cheaper than QPDFPageObjectHelper::getAttribute for each key, which matters on
// documents of many small pages.
std::array<QPDFObjectHandle, kInheritedCount> inheritedValues(QPDFObjectHandle page) {
    std::array<QPDFObjectHandle, kInheritedCount> values;
    int missing = kInheritedCount;
    std::vector<QPDFObjGen> seen;
    QPDFObjectHandle node = page;
    while (missing > 0 && node.isDictionary()) {
        for (int key = 0; key < kInheritedCount; ++key) {
            if (values[key].isInitialized() || !node.hasKey(kInheritedKeys[key])) {
                continue;
            }
            QPDFObjectHandle value = node.getKey(kInheritedKeys[key]);
            if (!value.isNull()) {
                values[key] = value;
                --missing;
            }
        }
        if (missing == 0 || !node.hasKey("/Parent")) {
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
    return values;
}

// The number's value, by its type asked once (getValueAsNumber asks it several times over).
bool numberOf(QPDFObjectHandle number, double& value) {
    switch (number.getTypeCode()) {
    case ::ot_integer:
        value = static_cast<double>(number.getIntValue());
        return true;
    case ::ot_real:
        value = number.getNumericValue();
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<Box> readBox(QPDFObjectHandle box) {
    if (!box.isInitialized() || !box.isArray() || box.getArrayNItems() != 4) {
        return std::nullopt;
    }
    double v[4];
    for (int i = 0; i < 4; ++i) {
        if (!numberOf(box.getArrayItem(i), v[i]) || !std::isfinite(v[i]) ||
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
    std::array<QPDFObjectHandle, kInheritedCount> inherited =
        inheritedValues(page.getObjectHandle());
    if (auto media = readBox(inherited[kMediaBox])) {
        frame.box = *media;
    } else {
        frame.box = kLetter;
        page.getObjectHandle().replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 612 792]"));
    }
    if (auto crop = readBox(inherited[kCropBox])) {
        Box clipped{std::max(crop->llx, frame.box.llx), std::max(crop->lly, frame.box.lly),
                    std::min(crop->urx, frame.box.urx), std::min(crop->ury, frame.box.ury)};
        if (clipped.width() > 0 && clipped.height() > 0) {
            frame.box = clipped;
        }
    }
    double rotate = 0;
    if (inherited[kRotate].isInitialized() && inherited[kRotate].getValueAsNumber(rotate)) {
        frame.rotate = normaliseRotation(rotate);
    }
    // /UserUnit is not inherited. A unit outside 0.01 to 75000 points is not meant: the unit
    // is then a point.
    double unit = 1;
    // hasKey first: getKey makes a null object, with its description, for a missing key.
    QPDFObjectHandle dictionary = page.getObjectHandle();
    if (dictionary.hasKey("/UserUnit") && dictionary.getKey("/UserUnit").getValueAsNumber(unit) &&
        std::isfinite(unit) && unit >= 0.01 && unit <= 75000) {
        frame.userUnit = unit;
    }
    return frame;
}

} // namespace cpdf
