/*
 * Text helpers for stamps: UTF-8 decoding and checking, the replacement of % codes in a stamp's
 * text, line splitting, and the encoding of a line into a standard font's single-byte codes with
 * its width and ink box. decodeUtf8 is the base that isValidUtf8, toValidUtf8 and encodeLine all
 * step through text with. expandCodes fills in each page's values from a PageTextContext.
 */
#include "StampText.h"

#include "StampOptions.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <tuple>

namespace cpdf {
namespace {

bool startsWith(std::string_view text, std::size_t at, std::string_view prefix) {
    // substr stops at the end of the text, so a prefix running past it simply fails to match; at
    // must not be past the end.
    return text.substr(at, prefix.size()) == prefix;
}

} // namespace

// Decodes the character at i, which must be inside the text, and moves i past it; on failure i and
// out are left as they were.
bool decodeUtf8(std::string_view text, std::size_t& i, char32_t& out) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char first = byte(i);
    int length = 0;
    char32_t value = 0;
    if (first < 0x80) {
        out = first;
        ++i;
        return true;
    } else if ((first & 0xE0) == 0xC0) {
        length = 2;
        value = first & 0x1F;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        value = first & 0x0F;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        value = first & 0x07;
    } else {
        return false;
    }
    // A sequence cut short by the end of the text fails instead of being read past it.
    if (i + length > text.size()) {
        return false;
    }
    for (int k = 1; k < length; ++k) {
        unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, values past U+10FFFF and surrogates; C0 80 decodes to 0 with length
    // 2, below that length's minimum 0x80, so it fails.
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return false;
    }
    out = value;
    i += length;
    return true;
}

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    char32_t c = 0;
    while (i < text.size()) {
        if (!decodeUtf8(text, i, c)) {
            return false;
        }
    }
    return true;
}

bool isControlCharacter(char32_t c) {
    // The C0 controls, DEL and the C1 controls.
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

std::string describeCharacter(std::string_view utf8Character, char32_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    if (isControlCharacter(c)) {
        return std::string("the control character ") + code;
    }
    return "the character \"" + std::string(utf8Character) + "\" (" + code + ")";
}

// Greedy subtraction through the table, largest step first: 1994 gives m, cm, xc, iv, that is
// "mcmxciv". Zero or a negative value gives an empty string, and there is no upper bound, so 4000
// gives "mmmm".
std::string romanNumeral(int value, bool upperCase) {
    static constexpr std::array<std::pair<int, const char*>, 13> kSteps = {{{1000, "m"},
                                                                            {900, "cm"},
                                                                            {500, "d"},
                                                                            {400, "cd"},
                                                                            {100, "c"},
                                                                            {90, "xc"},
                                                                            {50, "l"},
                                                                            {40, "xl"},
                                                                            {10, "x"},
                                                                            {9, "ix"},
                                                                            {5, "v"},
                                                                            {4, "iv"},
                                                                            {1, "i"}}};
    std::string result;
    for (const auto& [amount, letters] : kSteps) {
        while (value >= amount) {
            result += letters;
            value -= amount;
        }
    }
    if (upperCase) {
        for (char& ch : result) {
            // Every letter in the table is lower-case ASCII, so the shift maps each to its
            // capital.
            ch = static_cast<char>(ch - 'a' + 'A');
        }
    }
    return result;
}

std::string expandCodes(std::string_view text, const PageTextContext& context) {
    // A % followed by one of these letters is handed to strftime as a two-character format.
    static constexpr std::string_view kDateCodes = "aAbBdeHIjmMpSTuwY";
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            result += text[i++];
            continue;
        }
        // "%%" is tried first, so "%%Page" comes out as the literal "%Page".
        if (startsWith(text, i, "%%")) {
            result += '%';
            i += 2;
        } else if (startsWith(text, i, "%EndPage")) {
            result += std::to_string(context.pageCount);
            i += 8;
        } else if (startsWith(text, i, "%Page")) {
            result += std::to_string(context.page);
            i += 5;
        } else if (startsWith(text, i, "%Bates")) {
            std::string number = std::to_string(context.bates);
            // Zeros are added up to batesDigits and a longer number stays whole: 42 with 6 digits
            // gives "000042", 1234 with 3 gives "1234".
            if (number.size() < static_cast<std::size_t>(context.batesDigits)) {
                number.insert(0, context.batesDigits - number.size(), '0');
            }
            result += number;
            i += 6;
        } else if (startsWith(text, i, "%roman")) {
            result += romanNumeral(context.page, false);
            i += 6;
        } else if (startsWith(text, i, "%Roman")) {
            result += romanNumeral(context.page, true);
            i += 6;
        } else if (startsWith(text, i, "%filename")) {
            result += context.fileName;
            i += 9;
        } else if (i + 1 < text.size() && kDateCodes.find(text[i + 1]) != std::string_view::npos) {
            // The tool never changes the C locale, so names come out in English.
            char format[3] = {'%', text[i + 1], '\0'};
            char buffer[64];
            // strftime returns 0 when the result does not fit, and then nothing is appended.
            std::size_t n = std::strftime(buffer, sizeof buffer, format, &context.now);
            result.append(buffer, n);
            i += 2;
        } else {
            // An unknown code, or a lone % at the end, is kept as written.
            result += text[i++];
        }
    }
    return result;
}

bool usesBatesCode(std::string_view text) {
    // Skips "%%" pairs the same way expandCodes does, so the literal "%%Bates" does not count.
    for (std::size_t i = 0; i < text.size();) {
        if (startsWith(text, i, "%%")) {
            i += 2;
        } else if (startsWith(text, i, "%Bates")) {
            return true;
        } else {
            ++i;
        }
    }
    return false;
}

std::string toValidUtf8(std::string_view bytes) {
    std::string result;
    result.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t start = i;
        char32_t c = 0;
        // Each byte that does not start a valid character becomes one U+FFFD and decoding resumes
        // at the next byte: 'a', 0xFF, 'b' gives a, U+FFFD, b.
        if (decodeUtf8(bytes, i, c)) {
            result.append(bytes.substr(start, i - start));
        } else {
            result += "\xEF\xBF\xBD"; // U+FFFD
            i = start + 1;
        }
    }
    return result;
}

std::vector<std::string> splitLines(std::string_view text) {
    // Starting with one empty line makes empty text one empty line and each break add one, so text
    // ending with a break ends with an empty line.
    std::vector<std::string> lines(1);
    std::size_t i = 0;
    while (i < text.size()) {
        // "\r\n" is a single break, and so is the two-character backslash-n as typed on a command
        // line: "a\\nb" gives "a" and "b".
        if (startsWith(text, i, "\r\n") || startsWith(text, i, "\\n")) {
            lines.emplace_back();
            i += 2;
        } else if (text[i] == '\n' || text[i] == '\r') {
            lines.emplace_back();
            ++i;
        } else {
            lines.back() += text[i++];
        }
    }
    return lines;
}

// Finds letter-spaced text, where every non-space character stands alone between spaces, and
// returns its first letter with the space after it: "C O P Y" gives {0, 2}. Two adjacent non-space
// characters, or fewer than two letters, give {0, 0}.
std::pair<std::size_t, std::size_t> firstSpacedLetter(const std::u32string& text) {
    std::size_t words = 0, first = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U' ') {
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] != U' ') {
            return {0, 0};
        }
        first = std::min(first, i);
        ++words;
    }
    if (words < 2) {
        return {0, 0};
    }
    return {first, first + 2};
}

std::string utf16TextString(const std::u32string& text) {
    // A hex string opening with the FEFF byte order mark; characters above U+FFFF become surrogate
    // pairs, so U+1F600 gives D83D DE00.
    std::string result = "<FEFF";
    auto unit = [&](unsigned value) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "%04X", value & 0xFFFF);
        result += buffer;
    };
    for (char32_t c : text) {
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + (c & 0x3FF));
        } else {
            unit(c);
        }
    }
    return result + ">";
}

EncodedLine encodeLine(std::string_view utf8, const StandardFont& font) {
    EncodedLine line;
    std::u32string shown; // a character for each code
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t start = i;
        char32_t c = 0;
        if (!decodeUtf8(utf8, i, c)) {
            // The byte named counts from 1.
            throw Failure(ExitCode::TextNotShowable, "",
                          "the text is not valid UTF-8 (byte " + std::to_string(start + 1) + ")");
        }
        if (c == U'\u00AD') {
            continue; // a soft hyphen only marks where a word may break
        }
        if (c == U'\t') {
            // A tab is shown as a space.
            c = U' ';
        }
        auto code = font.encode(c);
        if (c == U'\uFFFD' && !code) {
            code = font.encode(U'?'); // stands in for bytes of a name that were not UTF-8
        }
        // A code whose metrics give a negative width is refused the same way as a character the
        // font has no code for.
        if (!code || font.metrics(*code).width < 0) {
            throw Failure(ExitCode::TextNotShowable, "",
                          "the font " + std::string(font.name) + " cannot show " +
                              describeCharacter(utf8.substr(start, i - start), c));
        }
        const GlyphMetrics& glyph = font.metrics(*code);
        // The font's codes are single bytes, one for each character kept.
        line.codes += static_cast<char>(*code);
        shown += c;
        // A glyph with an empty box, such as a space, adds width but no ink. The first inked glyph
        // sets the box and later ones widen it; horizontal bounds are shifted by the width so far,
        // vertical ones are not.
        if (glyph.lly != 0 || glyph.ury != 0 || glyph.llx != glyph.urx) {
            const double left = line.width + glyph.llx, right = line.width + glyph.urx;
            if (!line.hasInk) {
                line.inkBottom = glyph.lly;
                line.inkTop = glyph.ury;
                line.inkLeft = left;
                line.inkRight = right;
                line.hasInk = true;
            } else {
                line.inkBottom = std::min<double>(line.inkBottom, glyph.lly);
                line.inkTop = std::max<double>(line.inkTop, glyph.ury);
                line.inkLeft = std::min(line.inkLeft, left);
                line.inkRight = std::max(line.inkRight, right);
            }
        }
        line.width += glyph.width;
    }
    // Each kept character adds exactly one code, so the range indexes codes and shown characters
    // alike; skipped soft hyphens are in neither.
    std::tie(line.markedFrom, line.markedTo) = firstSpacedLetter(shown);
    line.markedText = shown.substr(line.markedFrom, line.markedTo - line.markedFrom);
    return line;
}

} // namespace cpdf
