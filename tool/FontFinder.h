#pragma once

// Finds installed font files: one that shows a given character in a given style, and the
// metric-compatible embeddable face of a standard font. fontconfig on Linux and other Unix
// systems, the system font folder on Windows.

#include "StandardFontMetrics.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace cpdf {

// A face inside a font file (collections such as .ttc hold several).
struct FontFace {
    std::string path;
    int index = 0;

    bool operator<(const FontFace& other) const {
        return std::tie(path, index) < std::tie(other.path, other.index);
    }
    bool operator==(const FontFace& other) const = default;
};

struct FontStyle {
    enum class Family { Serif, Sans, Mono };
    Family family = Family::Serif;
    bool bold = false;
    bool italic = false;
};

// What a face is looked for: the characters it must all show, the style it should have, the
// language the text is in where the characters alone do not tell (Chinese, Japanese and
// Korean share the Han characters but not their glyph forms), and whether only TrueType
// outlines will do (PDF/A-1).
struct FaceRequest {
    std::u32string characters;
    FontStyle style;
    std::string language; // a fontconfig language tag such as "ja" or "zh-cn"; empty for any
    bool trueTypeOnly = false;
};

// Serif for Times and Symbol, sans for Helvetica and ZapfDingbats, monospace for Courier;
// bold and italic (oblique) as in the name.
FontStyle styleOf(const StandardFont& font);

class FontFinder {
public:
    FontFinder();
    ~FontFinder();
    FontFinder(const FontFinder&) = delete;
    FontFinder& operator=(const FontFinder&) = delete;

    // The installed font of this style that is preferred for text in general.
    std::optional<FontFace> preferredFace(const FontStyle& style, bool trueTypeOnly);
    // An installed font that shows all the characters, as close to the style as the fonts
    // allow: of the fonts that show them all, the first in fontconfig's order whose family
    // is of the style's kind (serif, sans, monospace), else the first. Answers are kept for
    // the run and remembered between runs.
    std::optional<FontFace> faceCovering(const FaceRequest& request);
    // The embeddable face with the metrics of this standard font: the URW base 35 face (CFF
    // outlines), or with trueTypeOnly the Liberation face (TrueType; none for Symbol and
    // ZapfDingbats).
    std::optional<FontFace> standardFace(const StandardFont& font, bool trueTypeOnly);
    // Writes the look-ups found so far to the file kept between runs (also done on
    // destruction); a process that stamps many files calls it after each.
    void saveLookups();

private:
    struct Platform;
    Platform* platform_;
    std::map<std::string, std::optional<FontFace>> cache_;
};

} // namespace cpdf
