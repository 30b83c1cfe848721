#pragma once

// The stamp text of one page: % codes replaced, split into lines and encoded for the font.

#include "StandardFontMetrics.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace cpdf {

struct PageTextContext {
    int page = 1; // 1-based
    int pageCount = 1;
    std::string fileName; // the input's file name, UTF-8
    std::tm now{};        // local time of the run
};

// Replaces %Page, %EndPage, %roman, %Roman, %filename, %% and the date codes; any other %
// stays as typed. Replaced text is not scanned again.
std::string expandCodes(std::string_view text, const PageTextContext& context);

std::string romanNumeral(int value, bool upperCase);

// The text with every byte sequence that is not UTF-8 replaced by U+FFFD, as for a file name
// written in another encoding.
std::string toValidUtf8(std::string_view bytes);

// Splits at CR LF, LF, CR and at the two characters backslash and n.
std::vector<std::string> splitLines(std::string_view text);

// One line in the font's byte codes, with its extent in 1/1000 of the font size.
struct EncodedLine {
    std::string codes;
    double width = 0;
    bool hasInk = false; // false when the line has no visible glyph (empty or blanks)
    double inkBottom = 0;
    double inkTop = 0;
};

// A tab shows as a space, a soft hyphen as nothing, U+FFFD as "?" in fonts without it.
// Throws Failure(TextNotShowable) naming the first character the font cannot show; the
// failure's subject is left empty for the caller to fill in.
EncodedLine encodeLine(std::string_view utf8, const StandardFont& font);

} // namespace cpdf
