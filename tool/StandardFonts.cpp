/*
 * Finds standard fonts and their byte codes: encode binary-searches the font's table sorted by
 * unicode, and findStandardFont compares names with ASCII letter case folded.
 */
#include "StandardFontMetrics.h"

#include <algorithm>

namespace cpdf {

std::optional<std::uint8_t> StandardFont::encode(char32_t c) const {
    const UnicodeCode* end = codes + codeCount;
    // lower_bound finds the first entry whose unicode is not below c, so a miss shows as the end
    // or a different character.
    const UnicodeCode* it =
        std::lower_bound(codes, end, c, [](const UnicodeCode& entry, char32_t value) {
            return entry.unicode < value;
        });
    if (it == end || it->unicode != c) {
        return std::nullopt;
    }
    return it->code;
}

const StandardFont* findStandardFont(std::string_view name) {
    auto lower = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? char(ch - 'A' + 'a') : ch; };
    for (const StandardFont& font : kStandardFonts) {
        // The four-iterator std::equal also needs equal lengths, so "Helvetica" does not match
        // "Helvetica-Bold".
        if (std::equal(font.name.begin(), font.name.end(), name.begin(), name.end(),
                       [&](char a, char b) { return lower(a) == lower(b); })) {
            return &font;
        }
    }
    return nullptr;
}

} // namespace cpdf
