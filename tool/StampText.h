#pragma once

// The stamp text of one page: % codes replaced, split into lines and encoded for the font.

#include "StandardFontMetrics.h"

#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cpdf {

struct PageTextContext {
    int page = 1; // 1-based
    int pageCount = 1;
    std::string fileName; // the input's file name, UTF-8
    std::tm now{};        // local time of the run
    long long bates = 1;  // this page's Bates number
    int batesDigits = 0;  // %Bates is padded with zeros to this many digits
};

// Replaces %Page, %EndPage, %Bates, %roman, %Roman, %filename, %% and the date codes; any other %
// stays as typed. Replaced text is not scanned again.
std::string expandCodes(std::string_view text, const PageTextContext& context);

// Whether the text holds %Bates (not as part of %%).
bool usesBatesCode(std::string_view text);

std::string romanNumeral(int value, bool upperCase);

// The text with every byte sequence that is not UTF-8 replaced by U+FFFD, as for a file name
// written in another encoding.
std::string toValidUtf8(std::string_view bytes);

// Splits at CR LF, LF, CR and at the two characters backslash and n.
std::vector<std::string> splitLines(std::string_view text);

// A stretch of a line in one embedded font: the font's index among the stamp's embedded
// fonts, and the operators that show it (a TJ array of glyph ids, with Ts around raised or
// lowered marks).
struct FontRun {
    int font = 0;
    std::string operators;
};

// One line in the font's byte codes, with its extent in 1/1000 of the font size. A line in
// embedded fonts has runs instead of codes.
struct EncodedLine {
    std::string codes;
    // Codes [markedFrom, markedTo) copy as markedText (/ActualText); none where they are equal.
    std::size_t markedFrom = 0;
    std::size_t markedTo = 0;
    std::u32string markedText;
    std::vector<FontRun> runs;
    double width = 0;
    bool hasInk = false; // false when the line has no visible glyph (empty or blanks)
    double inkBottom = 0;
    double inkTop = 0;
    double inkLeft = 0;  // from the start of the line; italic and swash glyphs reach beyond
    double inkRight = 0; // their advance
};

// Extractors take a line of one-character words evenly spaced (`a b c`, Urdu letters named one
// by one) for letter-spaced text and drop its spaces. In such a line the first word and the
// space after it are marked as one text, a word of two characters that keeps the line's
// spaces. Returns that range of the line's characters, empty for other lines.
std::pair<std::size_t, std::size_t> firstSpacedLetter(const std::u32string& text);

// A PDF text string in UTF-16BE with its byte order mark, as a hex string.
std::string utf16TextString(const std::u32string& text);

// Decodes one UTF-8 sequence at text[i] and moves i past it; false for malformed input.
bool decodeUtf8(std::string_view text, std::size_t& i, char32_t& out);
bool isValidUtf8(std::string_view text);

// "the character "ő" (U+0151)", or "the control character U+0009".
std::string describeCharacter(std::string_view utf8Character, char32_t c);

bool isControlCharacter(char32_t c);

// A tab shows as a space, a soft hyphen as nothing, U+FFFD as "?" in fonts without it.
// Throws Failure(TextNotShowable) naming the first character the font cannot show; the
// failure's subject is left empty for the caller to fill in.
EncodedLine encodeLine(std::string_view utf8, const StandardFont& font);

} // namespace cpdf
