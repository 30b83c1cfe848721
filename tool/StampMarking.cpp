/*
 * Writes and reads the /VxStamp marker that sets a stamp's additions apart from a page's own
 * objects. markedDrawing wraps drawing operators in an /Artifact marked-content sequence whose
 * property list holds the key. markStampPart and stampPartOf store and read back a part's role as
 * a name under that key, both going through the one kPartNames table.
 */
#include "StampMarking.h"

namespace cpdf {
namespace {

constexpr const char* kMarkerKey = "/VxStamp";

struct PartName {
    StampPart part;
    std::string_view name;
};

// stampPartOf maps names back through this same table, so a role added here is also read back, and
// a name not listed reads as no part at all.
constexpr PartName kPartNames[] = {
    {StampPart::Drawing, "/Drawing"},
    {StampPart::Saves, "/Saves"},
    {StampPart::PageContent, "/PageContent"},
    {StampPart::Annotation, "/Annotation"},
};

} // namespace

std::string_view artifactSubtype(Position position) {
    switch (position) {
    case Position::Top:
    case Position::TopLeft:
    case Position::TopRight:
        return "/Header";
    case Position::Bottom:
    case Position::BottomLeft:
    case Position::BottomRight:
        return "/Footer";
    case Position::Left:
    case Position::Right:
    case Position::Diagonal:
    case Position::ReverseDiagonal:
    case Position::Center:
        break;
    }
    // Reached through the break of the last five cases: the left and right middles, both diagonals
    // and the centre all give /Watermark.
    return "/Watermark";
}

std::string markedDrawing(const std::string& drawing, Position position) {
    // The drawing is placed as given between BDC and EMC, so it needs to end with whitespace for
    // EMC to stay a separate operator.
    return "/Artifact <</Type /Pagination /Subtype " + std::string(artifactSubtype(position)) +
           " " + kMarkerKey + " true>> BDC\n" + drawing + "EMC\n";
}

void markStampPart(QPDFObjectHandle object, StampPart part) {
    // A stream's marker goes in its stream dictionary; an annotation is already a dictionary.
    QPDFObjectHandle dictionary = object.isStream() ? object.getDict() : object;
    for (const PartName& named : kPartNames) {
        if (named.part == part) {
            dictionary.replaceKey(kMarkerKey, QPDFObjectHandle::newName(std::string(named.name)));
        }
    }
}

std::optional<StampPart> stampPartOf(QPDFObjectHandle object) {
    QPDFObjectHandle dictionary = object.isStream() ? object.getDict() : object;
    if (!dictionary.isDictionary()) {
        return std::nullopt;
    }
    QPDFObjectHandle marker = dictionary.getKey(kMarkerKey);
    if (!marker.isName()) {
        return std::nullopt;
    }
    for (const PartName& named : kPartNames) {
        if (marker.getName() == named.name) {
            return named.part;
        }
    }
    return std::nullopt;
}

} // namespace cpdf
