#pragma once

// Metrics of the 14 standard PDF fonts. The table itself is generated (StandardFontMetrics.cpp,
// see generate_font_metrics.py); this header adds the look-ups the stamper needs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace cpdf {

// Advance width and ink box of one glyph, in 1/1000 of the font size from its origin.
// width is -1 where the encoding has no glyph at that code.
struct GlyphMetrics {
    std::int16_t width;
    std::int16_t lly;
    std::int16_t ury;
    std::int16_t llx;
    std::int16_t urx;
};

struct UnicodeCode {
    char32_t unicode;
    std::uint8_t code;
};

struct StandardFont {
    std::string_view name;
    // Symbol and ZapfDingbats use their own built-in encoding; the 12 Latin fonts are
    // written with /WinAnsiEncoding.
    bool builtInEncoding;
    int capHeight;
    const GlyphMetrics* glyphs; // 256 entries indexed by the byte code
    const UnicodeCode* codes;   // sorted by unicode
    std::size_t codeCount;

    // The byte code that shows this character, if the font has it.
    std::optional<std::uint8_t> encode(char32_t c) const;
    const GlyphMetrics& metrics(std::uint8_t code) const { return glyphs[code]; }
};

extern const std::array<StandardFont, 14> kStandardFonts;

// The standard font of this name (letter case ignored), or nullptr.
const StandardFont* findStandardFont(std::string_view name);

} // namespace cpdf
