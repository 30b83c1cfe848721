#include "StampFonts.h"

#include "Layout.h"
#include "SharedFonts.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>

namespace cpdf {
namespace {

// Characters that only steer shaping or direction: no font needs a glyph for them.
bool isDefaultIgnorable(char32_t c) {
    return c == 0xAD || c == 0x34F || c == 0x61C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xE0000 && c <= 0xE0FFF);
}

bool isScriptNeutral(hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
           script == HB_SCRIPT_UNKNOWN;
}

// The script of each character, neutral characters (spaces, digits, punctuation, marks) taking
// the script of the text before them, or at the start of the one after them.
std::vector<hb_script_t> resolvedScripts(const std::u32string& text) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> scripts(text.size());
    hb_script_t last = HB_SCRIPT_COMMON;
    for (std::size_t i = 0; i < text.size(); ++i) {
        hb_script_t s = hb_unicode_script(unicode, text[i]);
        scripts[i] = isScriptNeutral(s) ? last : s;
        last = scripts[i];
    }
    for (std::size_t i = text.size(); i-- > 0;) {
        if (isScriptNeutral(scripts[i])) {
            scripts[i] = last;
        } else {
            last = scripts[i];
        }
    }
    return scripts;
}

// Embedding levels of the Unicode bidirectional algorithm, the line taken as one paragraph
// whose direction follows its first strong character.
std::vector<FriBidiLevel> bidiLevels(const std::u32string& text) {
    const auto n = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiChar> chars(text.begin(), text.end());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size(), 0);
    fribidi_get_bidi_types(chars.data(), n, types.data());
    fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction,
                                             levels.data())) {
        std::fill(levels.begin(), levels.end(), 0);
    }
    return levels;
}

// The language of Han text, which its characters alone do not tell: Japanese with kana,
// Korean with Hangul, else Chinese, traditional where the locale asks for it. Empty for text
// without Han.
std::string languageOf(const std::u32string& text) {
    bool han = false, kana = false, hangul = false;
    for (char32_t c : text) {
        han = han || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
              (c >= 0x20000 && c <= 0x3FFFF) || (c >= 0xF900 && c <= 0xFAFF);
        kana = kana || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF);
        hangul = hangul || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) ||
                 (c >= 0x3130 && c <= 0x318F);
    }
    if (kana) {
        return "ja";
    }
    if (hangul) {
        return "ko";
    }
    if (!han) {
        return "";
    }
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const char* locale = std::getenv(variable); locale && *locale) {
            const std::string_view name = locale;
            if (name.starts_with("zh_TW")) {
                return "zh-tw";
            }
            if (name.starts_with("zh_HK") || name.starts_with("zh_MO")) {
                return "zh-hk";
            }
            break;
        }
    }
    return "zh-cn";
}

bool isRegionalIndicator(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Grapheme clusters as [start, end) ranges: a character with the marks, joiners, variation
// selectors, emoji modifiers and tags after it; a character after a zero width joiner joins
// the cluster before; regional indicators pair into flags.
std::vector<std::pair<std::size_t, std::size_t>> graphemeClusters(const std::u32string& text) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<std::pair<std::size_t, std::size_t>> clusters;
    int indicators = 0; // regional indicators in the cluster so far
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const hb_unicode_general_category_t category = hb_unicode_general_category(unicode, c);
        const bool extends = category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
                             category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
                             category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
                             c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
                             (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
                             (c >= 0xE0020 && c <= 0xE007F);
        const bool joined = i > 0 && text[i - 1] == 0x200D;
        const bool pairs = isRegionalIndicator(c) && indicators % 2 == 1 && i > 0 &&
                           isRegionalIndicator(text[i - 1]);
        if (clusters.empty() || !(extends || joined || pairs)) {
            clusters.push_back({i, i + 1});
            indicators = 0;
        } else {
            clusters.back().second = i + 1;
        }
        if (isRegionalIndicator(c)) {
            ++indicators;
        }
    }
    return clusters;
}

struct Run {
    std::size_t start = 0;
    std::size_t end = 0;
    int font = 0;
    FriBidiLevel level = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
};

// Runs in display order: from the highest level down to the lowest odd one, every stretch of
// runs at that level or above is reversed.
void reorderForDisplay(std::vector<Run>& runs) {
    if (runs.empty()) {
        return;
    }
    int highest = 0, lowestOdd = 127;
    for (const Run& run : runs) {
        highest = std::max<int>(highest, run.level);
        if (run.level % 2 == 1) {
            lowestOdd = std::min<int>(lowestOdd, run.level);
        }
    }
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (std::size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < runs.size() && runs[j].level >= level) {
                ++j;
            }
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                         runs.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
}

// Appends a two-byte code as four hexadecimal digits.
void appendGlyphHex(std::string& out, unsigned glyph) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kDigits[(glyph >> shift) & 0xF];
    }
}

// Writes glyphs as TJ arrays, each where shaping put it. The pen of the PDF moves by each
// glyph's /W width; where the next glyph is elsewhere (kerning, marks, a glyph written out of
// display order) a TJ number moves the pen there, and Ts raises or lowers it. A glyph whose
// advance must reach elsewhere for extractors, which take the end of a glyph from its advance
// and the character spacing, is written with Tc set around it.
class RunWriter {
public:
    // start: where the pen of the PDF stands, in 1/1000 of the font size from the line start.
    RunWriter(double fontSize, double start) : fontSize_(fontSize), pdfPen_(start) {}

    // x and y in 1/1000 of the font size from the start of the line; stretch is added to the
    // glyph's width with character spacing.
    void glyph(unsigned code, double width, double x, double y, double stretch = 0) {
        moveTo(x);
        if (std::fabs(y - rise_) > 1e-3) {
            flush();
            operators_ += formatNumber(y * fontSize_ / 1000) + " Ts\n";
            rise_ = y;
        }
        const std::string spacing =
            std::fabs(stretch) > 5e-4 ? formatNumber(stretch * fontSize_ / 1000) : "0";
        if (spacing != "0") {
            flush();
            operators_ += spacing + " Tc\n";
        }
        if (!inString_) {
            array_ += "<";
            inString_ = true;
        }
        appendGlyphHex(array_, code);
        pdfPen_ += width;
        if (spacing != "0") {
            flush();
            operators_ += "0 Tc\n";
            // The pen moves by the spacing as written, so that rounding never drifts.
            double written = 0;
            std::from_chars(spacing.data(), spacing.data() + spacing.size(), written);
            pdfPen_ += written * 1000 / fontSize_;
        }
    }

    // The glyphs until endActualText() copy as this text, whatever their codes map to.
    void beginActualText(const std::u32string& text) {
        flush();
        operators_ += "/Span <</ActualText " + utf16TextString(text) + ">> BDC\n";
    }
    void endActualText() {
        flush();
        operators_ += "EMC\n";
    }

    // The operators, leaving the pen at x.
    std::string finish(double x) {
        moveTo(x);
        flush();
        if (rise_ != 0) {
            operators_ += "0 Ts\n";
        }
        return std::move(operators_);
    }

private:
    void moveTo(double target) {
        if (std::fabs(target - pdfPen_) > 5e-4) {
            closeString();
            array_ += formatNumber(pdfPen_ - target);
            pdfPen_ = target;
        }
    }
    void closeString() {
        if (inString_) {
            array_ += ">";
            inString_ = false;
        }
    }
    void flush() {
        closeString();
        if (!array_.empty()) {
            operators_ += "[" + array_ + "] TJ\n";
            array_.clear();
        }
    }

    double fontSize_;
    double pdfPen_;
    double rise_ = 0;
    bool inString_ = false;
    std::string array_;
    std::string operators_;
};

// The text each glyph of one cluster stands for. Every glyph gets some text, so every code
// in the font is mapped: a character goes to the glyph the font's character map gives it,
// the characters left over to the glyphs left over in order (the pieces of a conjunct, a
// vowel sign drawn in two parts), and a glyph still without text stands for the character
// whose nominal glyph it is, or else for the cluster's last character.
std::vector<std::u32string> textPieces(EmbeddedFont& font, const std::vector<unsigned>& glyphs,
                                       const std::u32string& text) {
    const std::size_t n = glyphs.size();
    std::vector<std::u32string> pieces(n);
    if (n == 1) {
        pieces[0] = text;
        return pieces;
    }
    std::vector<int> owner(text.size(), -1);
    for (std::size_t c = 0; c < text.size(); ++c) {
        const unsigned nominal = font.nominalGlyph(text[c]);
        for (std::size_t g = 0; g < n && nominal != 0; ++g) {
            if (glyphs[g] == nominal && pieces[g].empty()) {
                pieces[g] = text.substr(c, 1);
                owner[c] = static_cast<int>(g);
                break;
            }
        }
    }
    // Characters left over, a stretch at a time, to the next glyph without text, or else to
    // the glyph of the character before them.
    std::size_t nextEmpty = 0;
    for (std::size_t c = 0; c < text.size();) {
        if (owner[c] >= 0) {
            ++c;
            continue;
        }
        std::size_t end = c;
        while (end < text.size() && owner[end] < 0) {
            ++end;
        }
        while (nextEmpty < n && !pieces[nextEmpty].empty()) {
            ++nextEmpty;
        }
        std::size_t g = nextEmpty;
        if (g == n) {
            g = c > 0 ? static_cast<std::size_t>(owner[c - 1])
                      : static_cast<std::size_t>(owner[end]);
            if (c > 0) {
                pieces[g] += text.substr(c, end - c);
            } else {
                pieces[g].insert(0, text.substr(c, end - c));
            }
        } else {
            pieces[g] = text.substr(c, end - c);
        }
        for (std::size_t k = c; k < end; ++k) {
            owner[k] = static_cast<int>(g);
        }
        c = end;
    }
    for (std::size_t g = 0; g < n; ++g) {
        if (pieces[g].empty()) {
            const char32_t c = font.characterOf(glyphs[g]);
            pieces[g] = std::u32string(1, c != 0 ? c : text.back());
        }
    }
    return pieces;
}

// The text with every character replaced by the parts shapers draw it as: its canonical
// decomposition (a two-part vowel sign), and the Thai and Lao AM vowels as NIKHAHIT (NIGGAHITA)
// and AA, their compatibility decomposition.
std::u32string decomposedAsDrawn(const std::u32string& text) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::u32string result;
    std::vector<hb_codepoint_t> pending(text.rbegin(), text.rend());
    while (!pending.empty()) {
        const hb_codepoint_t c = pending.back();
        pending.pop_back();
        hb_codepoint_t a = 0, b = 0;
        if (c == 0x0E33 || c == 0x0EB3) {
            pending.push_back(c + 0x0E32 - 0x0E33);
            pending.push_back(c + 0x0E4D - 0x0E33);
        } else if (hb_unicode_decompose(unicode, c, &a, &b) != 0) {
            if (b != 0) {
                pending.push_back(b);
            }
            pending.push_back(a);
        } else {
            result += static_cast<char32_t>(c);
        }
    }
    return result;
}

// Extractors that ignore /ActualText read a cluster glyph by glyph in the order the glyphs are
// written. Where the glyphs' own texts, read in that order, do not give the cluster's text (a
// vowel sign drawn before its consonant, a reph drawn after the letter it precedes, a
// right-to-left cluster that must start at its left edge), the text is spread over the glyphs
// in written order instead: one character each, the last glyph the rest. A cluster of fewer
// characters than glyphs is spread in its decomposition where that has enough characters (a
// two-part vowel sign drawn as two glyphs); where even that has too few (a letter whose dots
// the font draws as a glyph of their own), each glyph left over stands for a mark of the
// cluster's direction (U+200E, U+200F), which shows nothing and reads as nothing, so that no
// letter reads twice. /ActualText gives the typed text either way.
void spreadInWrittenOrder(std::vector<std::u32string>& pieces, const std::vector<unsigned>& order,
                          std::u32string text, bool rtl) {
    std::u32string read;
    for (unsigned k : order) {
        read += pieces[k];
    }
    if (read == text) {
        return;
    }
    if (text.size() < order.size()) {
        text = decomposedAsDrawn(text);
        text.resize(std::max(text.size(), order.size()), rtl ? U'\u200F' : U'\u200E');
    }
    for (std::size_t j = 0; j < order.size(); ++j) {
        pieces[order[j]] = j + 1 < order.size() ? text.substr(j, 1) : text.substr(j);
    }
}

void addInk(EncodedLine& line, const GlyphInk& ink, double x, double y) {
    if (ink.bottom == 0 && ink.top == 0 && ink.left == ink.right) {
        return;
    }
    const double left = x + ink.left, right = x + ink.right;
    const double bottom = y + ink.bottom, top = y + ink.top;
    if (!line.hasInk) {
        line.inkLeft = left;
        line.inkRight = right;
        line.inkBottom = bottom;
        line.inkTop = top;
        line.hasInk = true;
        return;
    }
    line.inkLeft = std::min(line.inkLeft, left);
    line.inkRight = std::max(line.inkRight, right);
    line.inkBottom = std::min(line.inkBottom, bottom);
    line.inkTop = std::max(line.inkTop, top);
}

// The order in which the glyphs of a left-to-right cluster marked with /ActualText are
// written, and how far the last one written reaches. Extractors put the marked text where the
// first glyph written starts, on its baseline, and end it where the last one ends (its advance
// and the character spacing after it): the first is a glyph on the baseline nearest the
// cluster's start, the last ends at the cluster's end, so the cluster sits between its
// neighbours without a gap or an overlap that would read as a word break.
struct MarkedOrder {
    std::vector<unsigned> order; // offsets into the cluster's glyphs
    double lastAdvance = -1;     // the advance of the last glyph written; < 0 keeps its own
};

MarkedOrder markedOrder(const std::vector<double>& xs, const std::vector<double>& ys, double start,
                        double end) {
    const auto n = static_cast<unsigned>(xs.size());
    MarkedOrder result;
    for (unsigned k = 0; k < n; ++k) {
        result.order.push_back(k);
    }
    auto nearStart = [&](unsigned a, unsigned b) {
        const bool aOff = std::fabs(ys[a]) > 1e-3, bOff = std::fabs(ys[b]) > 1e-3;
        if (aOff != bOff) {
            return !aOff;
        }
        return std::fabs(xs[a] - start) < std::fabs(xs[b] - start);
    };
    auto first = std::min_element(result.order.begin(), result.order.end(), nearStart);
    std::rotate(result.order.begin(), first, first + 1);
    if (n < 2) {
        return result;
    }
    // Of the others, the one starting furthest right (a mark hanging past the end gets a
    // negative advance that brings the pen back to the end). The glyphs between the first and
    // the last are written left to right: extractors that follow the font's own advances read
    // a jump forward as a word break.
    std::sort(result.order.begin() + 1, result.order.end(),
              [&](unsigned a, unsigned b) { return xs[a] < xs[b]; });
    auto last = result.order.end() - 1;
    if (last != result.order.end()) {
        result.lastAdvance = end - xs[*last];
        std::rotate(last, last + 1, result.order.end());
    }
    return result;
}

// The order in which the glyphs of a right-to-left cluster marked with /ActualText are written,
// in offsets into its glyphs in display order: first the glyph on the baseline nearest its left
// edge (of those as near, the first in reading order), where extractors start the marked text,
// then the others in reading order, the last one reaching the cluster's right edge.
MarkedOrder rightToLeftOrder(const std::vector<double>& xs, const std::vector<double>& ys,
                             double start, double end) {
    const auto n = static_cast<unsigned>(xs.size());
    unsigned first = n - 1;
    for (unsigned k = n - 1; k-- > 0;) {
        const bool kOff = std::fabs(ys[k]) > 1e-3, firstOff = std::fabs(ys[first]) > 1e-3;
        if (kOff != firstOff ? !kOff
                             : std::fabs(xs[k] - start) < std::fabs(xs[first] - start) - 1e-3) {
            first = k;
        }
    }
    MarkedOrder result;
    result.order.push_back(first);
    for (unsigned k = n; k-- > 0;) {
        if (k != first) {
            result.order.push_back(k);
        }
    }
    result.lastAdvance = end - xs[result.order.back()];
    return result;
}

// The order in which the glyphs of one cluster are written, in offsets into its glyphs in
// display order, with the glyphs' texts (in reading order) spread over them in that order
// where reading them so would not give the cluster's text.
MarkedOrder writtenOrder(bool rtl, const std::vector<double>& xs, const std::vector<double>& ys,
                         double start, double end, std::vector<std::u32string>& pieces,
                         const std::u32string& text) {
    const auto n = static_cast<unsigned>(xs.size());
    if (!rtl) {
        MarkedOrder written = n > 1 ? markedOrder(xs, ys, start, end) : MarkedOrder{{0}, -1};
        spreadInWrittenOrder(pieces, written.order, text, false);
        return written;
    }
    MarkedOrder written = rightToLeftOrder(xs, ys, start, end);
    std::vector<unsigned> reading;
    for (unsigned k : written.order) {
        reading.push_back(n - 1 - k);
    }
    spreadInWrittenOrder(pieces, reading, text, true);
    return written;
}

// Lays out one shaped run of a line, a cluster at a time, in display order, and adds its ink
// to the line. Every glyph has its font's own advance as its /W width, as the font program
// states it, and kerning or any other move shaping makes goes into the text's position
// adjustments. A cluster of several glyphs (marks above or below their base, glyphs drawn in
// another order than their characters, the pieces of a conjunct), or whose glyphs do not copy
// back exactly as its text, is marked with its text as /ActualText, so extractors take it
// whole; its first glyph written starts at the cluster's left edge and its last one reaches
// the right edge with character spacing (see markedOrder), which extractors count in a marked
// glyph's advance. The characters text[joined.first, joined.second), where the run holds
// them, are laid out as one marked cluster.
//
// A right-to-left run is written in reading order, right to left, each glyph copying back as
// its characters in reading order: extractors without a bidirectional step of their own read
// the text as typed. Extractors that reorder right-to-left text themselves do so from the
// order of the characters on the line, and build words from the glyphs' places: a glyph that
// stands alone copies back as its character where it is drawn, and a cluster that stands for
// more than one character (a letter with its marks, a lam-alef ligature) is marked with its
// text in display order, as the characters of a marked cluster are spread over it from its
// left edge. A glyph that takes no room (a joiner) joins the letter before it in reading
// order, as a piece without width would read as a word of its own.
ShapedLine::Run layOutRun(EmbeddedFont& font, bool rtl, const std::u32string& runText,
                          std::size_t runStart, const hb_glyph_info_t* infos,
                          const hb_glyph_position_t* positions, unsigned count, double& pen,
                          EncodedLine& line, std::pair<std::size_t, std::size_t> joined) {
    ShapedLine::Run run;
    run.face = font.face();
    run.start = pen;
    run.textStart = runStart;
    run.rightToLeft = rtl;
    std::vector<double> xs(count), ys(count), advances(count), penAt(count + 1);
    for (unsigned g = 0; g < count; ++g) {
        penAt[g] = pen;
        xs[g] = pen + font.toThousandths(positions[g].x_offset);
        ys[g] = font.toThousandths(positions[g].y_offset);
        advances[g] = font.toThousandths(positions[g].x_advance);
        pen += advances[g];
    }
    penAt[count] = pen;
    run.end = pen;
    std::set<std::size_t> clusterStarts;
    for (unsigned g = 0; g < count; ++g) {
        clusterStarts.insert(infos[g].cluster - runStart);
    }
    for (unsigned begin = 0; begin < count;) {
        auto isJoined = [&](std::size_t cluster) {
            return cluster >= joined.first && cluster < joined.second;
        };
        const bool joining = isJoined(infos[begin].cluster);
        // Right to left, glyphs that take no room (a joiner) are laid out with the letter
        // before them in reading order, on their right: extractors that place text by its
        // position take a piece without width for one of its own.
        bool roomless = true;
        auto continues = [&](unsigned g) {
            return infos[g].cluster == infos[g - 1].cluster ||
                   (joining && isJoined(infos[g].cluster)) || (rtl && roomless);
        };
        unsigned end = begin;
        std::size_t firstCluster = infos[begin].cluster, lastCluster = firstCluster;
        while (end < count && (end == begin || continues(end))) {
            firstCluster = std::min<std::size_t>(firstCluster, infos[end].cluster);
            lastCluster = std::max<std::size_t>(lastCluster, infos[end].cluster);
            roomless = roomless && advances[end] == 0;
            ++end;
        }
        const unsigned n = end - begin;
        const std::size_t textStart = firstCluster - runStart;
        auto next = clusterStarts.upper_bound(lastCluster - runStart);
        const std::size_t textEnd = next == clusterStarts.end() ? runText.size() : *next;
        std::u32string clusterText = runText.substr(textStart, textEnd - textStart);

        std::vector<unsigned> glyphs; // in reading order
        for (unsigned g = begin; g < end; ++g) {
            glyphs.push_back(infos[g].codepoint);
        }
        if (rtl) {
            std::reverse(glyphs.begin(), glyphs.end());
        }
        std::vector<std::u32string> pieces = textPieces(font, glyphs, clusterText);
        const MarkedOrder written = writtenOrder(rtl, {xs.begin() + begin, xs.begin() + end},
                                                 {ys.begin() + begin, ys.begin() + end},
                                                 penAt[begin], penAt[end], pieces, clusterText);
        std::u32string copied;
        for (const std::u32string& piece : pieces) {
            copied += piece;
        }
        ShapedLine::Cluster& cluster = run.clusters.emplace_back();
        // A glyph that takes no room (a joiner) is marked too: extractors take its advance from
        // the character spacing only inside marked text.
        const bool noRoom = n == 1 && advances[begin] == 0 && font.width(glyphs[0]) != 0;
        cluster.marked =
            n > 1 || copied != clusterText || (rtl && clusterText.size() > 1) || noRoom;
        for (unsigned k = 0; k < n; ++k) {
            const unsigned reading = rtl ? n - 1 - k : k;
            ShapedLine::Glyph glyph{
                glyphs[reading], pieces[reading], font.width(glyphs[reading]), 0,
                xs[begin + k],   ys[begin + k]};
            if (cluster.marked && k == written.order.back() && written.lastAdvance >= 0) {
                glyph.stretch = written.lastAdvance - glyph.width;
            } else if (noRoom) {
                glyph.stretch = -glyph.width;
            }
            cluster.glyphs.push_back(std::move(glyph));
            addInk(line, font.ink(infos[begin + k].codepoint), xs[begin + k], ys[begin + k]);
        }
        cluster.written = written.order;
        if (rtl) {
            // Extractors that honour /ActualText reverse right-to-left text a character at a
            // time from the order of its characters on the line: the text is given in that
            // order, as the display shows it. The run's leftmost cluster, where it then starts
            // with a mark (the vowel sign ending an Arabic word), starts with a right-to-left
            // mark: on a line of left-to-right text a mark at the start of a right-to-left
            // stretch would take the line's direction and be left out of the reversal.
            std::reverse(clusterText.begin(), clusterText.end());
            if (begin == 0 && !clusterText.empty() &&
                fribidi_get_bidi_type(clusterText.front()) == FRIBIDI_TYPE_NSM) {
                clusterText.insert(clusterText.begin(), U'\u200F');
            }
        }
        cluster.actualText = std::move(clusterText);
        begin = end;
    }
    return run;
}

// The codes of a cluster's glyphs in this document's font, in display order; false where
// some code does not copy back as its glyph's text (with CFF, a glyph that stood for other
// text earlier in the document).
bool useCodes(EmbeddedFont& font, const ShapedLine::Cluster& cluster,
              std::vector<EmbeddedFont::Code>& codes) {
    codes.clear();
    bool exact = true;
    for (const ShapedLine::Glyph& glyph : cluster.glyphs) {
        codes.push_back(font.use(glyph.id, glyph.text));
        exact = exact && codes.back().mapsToText;
    }
    return exact;
}

void writeCluster(RunWriter& writer, const ShapedLine::Cluster& cluster,
                  const std::vector<EmbeddedFont::Code>& codes) {
    for (unsigned k : cluster.written) {
        const ShapedLine::Glyph& glyph = cluster.glyphs[k];
        writer.glyph(codes[k].value, codes[k].width, glyph.x, glyph.y, glyph.stretch);
    }
}

// Writes a run laid out by layOutRun with the glyphs' codes in this document's font, the pen
// of the PDF standing at `pen` before it and at the run's end after it. A left-to-right
// cluster whose codes do not copy back as its text is marked with /ActualText too.
std::string writeRun(EmbeddedFont& font, const ShapedLine::Run& run, double fontSize, double pen) {
    RunWriter writer(fontSize, pen);
    std::vector<EmbeddedFont::Code> codes;
    auto write = [&](const ShapedLine::Cluster& cluster) {
        const bool marked = !useCodes(font, cluster, codes) || cluster.marked;
        if (marked) {
            writer.beginActualText(cluster.actualText);
        }
        writeCluster(writer, cluster, codes);
        if (marked) {
            writer.endActualText();
        }
    };
    if (run.rightToLeft) {
        std::for_each(run.clusters.rbegin(), run.clusters.rend(), write);
    } else {
        std::for_each(run.clusters.begin(), run.clusters.end(), write);
    }
    return writer.finish(run.end);
}

// What the shape of a line depends on besides its text: the standard font (its style, and the
// face embedded for it), what the document's PDF/A part allows, and the font file given with
// its size and time. Empty where a line is not to be kept (a font file that cannot be stat'ed).
std::string shapedLineKey(const Stamp& options, int pdfaPart) {
    std::string stamp;
    if (!options.fontFile.empty()) {
        stamp = fileStampOf(options.fontFile);
        if (stamp.empty()) {
            return {};
        }
    }
    std::string key;
    for (std::string_view field : {options.font->name,
                                   std::string_view(pdfaPart == 0   ? "-"
                                                    : pdfaPart == 1 ? "1"
                                                                    : "2+"),
                                   std::string_view(options.fontFile), std::string_view(stamp)}) {
        key += std::to_string(field.size()) + ":";
        key += field;
    }
    return key + "\n";
}

} // namespace

StampFonts::StampFonts(const Stamp& options, int pdfaPart, SharedFonts* shared)
    : options_(options), embedStandardFont_(pdfaPart > 0), trueTypeOnly_(pdfaPart == 1),
      style_(styleOf(*options.font)), ownFinder_(shared ? nullptr : std::make_unique<FontFinder>()),
      finder_(shared ? shared->finder() : *ownFinder_),
      loadedFaces_(shared ? &shared->faces() : nullptr), shared_(shared),
      shapedKey_(shapedLineKey(options, pdfaPart)) {
    if (!options_.fontFile.empty()) {
        const FontFace face{options_.fontFile, 0};
        std::unique_ptr<EmbeddedFont> font = EmbeddedFont::open(
            face, options_.fontFileData ? options_.fontFileData : readFontFile(options_.fontFile));
        if (!font) {
            throw Failure(ExitCode::BadCommandLine, options_.fontFile,
                          "cannot be read as a TrueType or OpenType font with outlines "
                          "(-font-file)");
        }
        if (!font->mayEmbed()) {
            throw Failure(ExitCode::BadCommandLine, options_.fontFile,
                          "the font's licence does not allow embedding it in a document");
        }
        if (trueTypeOnly_ && font->hasCffOutlines()) {
            throw Failure(ExitCode::BadCommandLine, options_.fontFile,
                          "has CFF outlines, which a PDF/A-1 document cannot embed; give a "
                          "TrueType font (-font-file)");
        }
        if (trueTypeOnly_) {
            font->listCids();
        }
        fonts_.push_back(std::move(font));
        indexByFace_.emplace(face, 0);
        mainFont_ = 0;
    }
}

StampFonts::~StampFonts() = default;

bool StampFonts::standardFontShows(const std::vector<std::string>& lines) const {
    const StandardFont& font = *options_.font;
    for (const std::string& line : lines) {
        std::size_t i = 0;
        while (i < line.size()) {
            char32_t c = 0;
            if (!decodeUtf8(line, i, c)) {
                return true; // encodeLine reports the malformed text
            }
            if (c == U'\t' || c == U'\u00AD' || c == U'\uFFFD') {
                continue; // shown as a space, as nothing, as "?" (see encodeLine)
            }
            auto code = font.encode(c);
            if (!isControlCharacter(c) && (!code || font.metrics(*code).width < 0)) {
                return false;
            }
        }
    }
    return true;
}

std::vector<EncodedLine> StampFonts::encode(const std::vector<std::string>& lines) {
    std::vector<EncodedLine> result;
    const bool standard = options_.fontFile.empty() && (!embedStandardFont_ || mainFont() < 0) &&
                          standardFontShows(lines);
    if (standard) {
        for (const std::string& line : lines) {
            result.push_back(encodeLine(line, *options_.font));
        }
        capHeight_ = options_.font->capHeight;
        return result;
    }
    for (const std::string& line : lines) {
        result.push_back(shapeLine(line));
    }
    const int main = mainFont();
    capHeight_ =
        main >= 0 ? fonts_[static_cast<std::size_t>(main)]->capHeight() : options_.font->capHeight;
    return result;
}

int StampFonts::indexOf(const FontFace& face) {
    if (asked_ && std::find(asked_->begin(), asked_->end(), face) == asked_->end()) {
        asked_->push_back(face);
    }
    auto known = indexByFace_.find(face);
    if (known != indexByFace_.end()) {
        return known->second;
    }
    std::unique_ptr<EmbeddedFont> font = EmbeddedFont::open(face, nullptr, loadedFaces_);
    int index = -1;
    if (font && font->mayEmbed() && !(trueTypeOnly_ && font->hasCffOutlines())) {
        if (trueTypeOnly_) {
            font->listCids();
        }
        index = static_cast<int>(fonts_.size());
        fonts_.push_back(std::move(font));
    }
    indexByFace_.emplace(face, index);
    return index;
}

// The font most of the text is drawn in: the font file given, the embeddable face of the
// standard font for documents that keep all fonts embedded, else the installed font that
// fontconfig prefers for the standard font's style.
int StampFonts::mainFont() {
    if (mainFont_ >= 0) {
        return mainFont_;
    }
    std::optional<FontFace> face;
    if (embedStandardFont_) {
        face = finder_.standardFace(*options_.font, trueTypeOnly_);
    }
    if (!face) {
        face = finder_.preferredFace(style_, trueTypeOnly_);
    }
    if (face) {
        mainFont_ = indexOf(*face);
    }
    return mainFont_;
}

bool StampFonts::covers(int font, const std::u32string& characters) const {
    if (font < 0) {
        return false;
    }
    const EmbeddedFont& f = *fonts_[static_cast<std::size_t>(font)];
    return std::all_of(characters.begin(), characters.end(),
                       [&](char32_t c) { return f.showsCharacter(c); });
}

// An installed font that shows all the characters, or -1.
int StampFonts::fontCovering(const std::u32string& characters, const std::string& language) {
    if (std::optional<FontFace> face =
            finder_.faceCovering({characters, style_, language, trueTypeOnly_})) {
        const int font = indexOf(*face);
        if (covers(font, characters)) {
            return font;
        }
    }
    return -1;
}

// The font of each character. Each run of one script is drawn in one font where one font
// shows all of it: the main font, the font of the text before, or the installed font of the
// style that shows it all. Otherwise each grapheme cluster (a letter with its marks, an
// emoji sequence with its modifiers and joiners, a flag) is drawn in one font that shows all
// of it, preferring the font of the text before. Characters that only steer shaping need no
// glyph of their own.
std::vector<int> StampFonts::chooseFonts(const std::u32string& text,
                                         const std::vector<std::string_view>& characters) {
    std::vector<int> fontOf(text.size(), 0);
    auto visible = [&](std::size_t from, std::size_t to) {
        std::u32string result;
        for (std::size_t i = from; i < to; ++i) {
            if (!isDefaultIgnorable(text[i])) {
                result += text[i];
            }
        }
        return result;
    };
    if (!options_.fontFile.empty()) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!isDefaultIgnorable(text[i]) && !covers(0, text.substr(i, 1))) {
                throw Failure(ExitCode::TextNotShowable, "",
                              "the font file " + options_.fontFile + " cannot show " +
                                  describeCharacter(characters[i], text[i]));
            }
        }
        return fontOf;
    }
    const int main = mainFont();
    const std::string language = languageOf(text);
    const std::vector<std::pair<std::size_t, std::size_t>> clusters = graphemeClusters(text);
    const std::vector<hb_script_t> scripts = resolvedScripts(text);
    int previous = -1;
    for (std::size_t first = 0; first < clusters.size();) {
        std::size_t last = first + 1;
        while (last < clusters.size() &&
               scripts[clusters[last].first] == scripts[clusters[first].first]) {
            ++last;
        }
        const std::size_t runStart = clusters[first].first, runEnd = clusters[last - 1].second;
        const std::u32string needed = visible(runStart, runEnd);
        int font = -1;
        for (int candidate : {main, previous}) {
            if (font < 0 && covers(candidate, needed)) {
                font = candidate;
            }
        }
        if (font < 0 && !needed.empty()) {
            font = fontCovering(needed, language);
        }
        if (font >= 0) {
            std::fill(fontOf.begin() + static_cast<std::ptrdiff_t>(runStart),
                      fontOf.begin() + static_cast<std::ptrdiff_t>(runEnd), font);
            previous = font;
            first = last;
            continue;
        }
        for (std::size_t k = first; k < last; ++k) {
            const auto [from, to] = clusters[k];
            const std::u32string cluster = visible(from, to);
            font = -1;
            for (int candidate : {previous, main}) {
                if (font < 0 && covers(candidate, cluster)) {
                    font = candidate;
                }
            }
            if (font < 0) {
                font = fontCovering(cluster, language);
            }
            if (font < 0) {
                throw Failure(ExitCode::TextNotShowable, "",
                              notShowable(text, characters, from, to));
            }
            std::fill(fontOf.begin() + static_cast<std::ptrdiff_t>(from),
                      fontOf.begin() + static_cast<std::ptrdiff_t>(to), font);
            previous = font;
        }
        first = last;
    }
    return fontOf;
}

// Why the cluster text[from, to) cannot be stamped: a character no font shows, or else the
// sequence no one font shows whole.
std::string StampFonts::notShowable(const std::u32string& text,
                                    const std::vector<std::string_view>& characters,
                                    std::size_t from, std::size_t to) {
    std::string sequence;
    for (std::size_t i = from; i < to; ++i) {
        sequence += characters[i];
        if (!isDefaultIgnorable(text[i]) && fontCovering(text.substr(i, 1), "") < 0) {
            return "no installed font has " + describeCharacter(characters[i], text[i]) +
                   ", so it cannot be stamped";
        }
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(text[from]));
    return "no installed font shows the whole sequence \"" + sequence + "\" (from " + code +
           "), so it cannot be stamped";
}

// A line of text in embedded fonts. Where the process keeps shaped lines between files, a line
// shaped for an earlier file with the same font choice is only given this document's codes.
EncodedLine StampFonts::shapeLine(std::string_view utf8) {
    BoundedCache<std::string, ShapedLine>* kept =
        shared_ && !shapedKey_.empty() ? &shared_->shapedLines() : nullptr;
    std::string key;
    if (kept) {
        key = shapedKey_;
        key += utf8;
        if (std::shared_ptr<const ShapedLine> found = kept->find(key)) {
            if (std::optional<EncodedLine> line = encodeShaped(*found)) {
                return std::move(*line);
            }
        }
    }
    ShapedLine shaped = shape(utf8);
    std::optional<EncodedLine> line = encodeShaped(shaped);
    if (!line) {
        throw std::logic_error("a line's fonts changed while it was shaped");
    }
    const bool keepable =
        std::all_of(shaped.faces.begin(), shaped.faces.end(), [&](const auto& face) {
            return !face.second.empty() || face.first.path == options_.fontFile;
        });
    if (kept && keepable) {
        const std::size_t bytes = shaped.bytes() + key.size();
        kept->insert(key, std::move(shaped), bytes);
    }
    return std::move(*line);
}

std::size_t ShapedLine::bytes() const {
    std::size_t total = sizeof(ShapedLine) + faces.size() * (sizeof(faces[0]) + 64);
    for (const Run& run : runs) {
        total += sizeof(Run) + run.face.path.size();
        for (const Cluster& cluster : run.clusters) {
            total += sizeof(Cluster) + cluster.written.size() * sizeof(unsigned) +
                     cluster.actualText.size() * sizeof(char32_t);
            for (const Glyph& glyph : cluster.glyphs) {
                total += sizeof(Glyph) + glyph.text.size() * sizeof(char32_t);
            }
        }
    }
    return total;
}

// The line in this document's codes; nullopt where a font file it was shaped in has changed
// since.
std::optional<EncodedLine> StampFonts::encodeShaped(const ShapedLine& shaped) {
    // The fonts get their places in the order shaping the line asked for them.
    if (shaped.asksMainFont) {
        mainFont();
    }
    for (const auto& [face, fileStamp] : shaped.faces) {
        const int font = indexOf(face);
        if (font >= 0 && fonts_[static_cast<std::size_t>(font)]->fileStamp() != fileStamp) {
            return std::nullopt;
        }
    }
    EncodedLine line = shaped.extent;
    // The runs are written in the line's reading order, each moving the pen to its own place:
    // extractors that ignore /ActualText read the line in the order it is written.
    std::vector<const ShapedLine::Run*> written;
    for (const ShapedLine::Run& run : shaped.runs) {
        written.push_back(&run);
    }
    std::stable_sort(written.begin(), written.end(),
                     [](const auto* a, const auto* b) { return a->textStart < b->textStart; });
    double pen = 0;
    for (const ShapedLine::Run* run : written) {
        const int font = indexOf(run->face);
        std::string operators =
            writeRun(*fonts_.at(static_cast<std::size_t>(font)), *run, options_.fontSize, pen);
        pen = run->end;
        if (!operators.empty()) {
            line.runs.push_back({font, std::move(operators)});
        }
    }
    return line;
}

ShapedLine StampFonts::shape(std::string_view utf8) {
    ShapedLine shaped;
    std::u32string text;
    std::vector<std::string_view> characters;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        char32_t c = 0;
        if (!decodeUtf8(utf8, i, c)) {
            throw Failure(ExitCode::TextNotShowable, "",
                          "the text is not valid UTF-8 (byte " + std::to_string(start + 1) + ")");
        }
        const std::string_view character = utf8.substr(start, i - start);
        if (c == U'\t') {
            c = U' '; // a tab shows as a space, as in the standard fonts
        }
        if (c == U'\u00AD') {
            continue; // a soft hyphen only marks where a word may break, as in the standard fonts
        }
        if (isControlCharacter(c)) {
            throw Failure(ExitCode::TextNotShowable, "",
                          "cannot stamp " + describeCharacter(character, c));
        }
        text += c;
        characters.push_back(character);
    }
    if (text.empty()) {
        return shaped;
    }
    shaped.asksMainFont = options_.fontFile.empty();
    std::vector<FontFace> asked;
    asked_ = &asked;
    std::vector<int> fontOf;
    try {
        fontOf = chooseFonts(text, characters);
    } catch (...) {
        asked_ = nullptr;
        throw;
    }
    asked_ = nullptr;
    for (const FontFace& face : asked) {
        const auto font = indexByFace_.at(face);
        shaped.faces.emplace_back(
            face, font >= 0 ? fonts_[static_cast<std::size_t>(font)]->fileStamp() : std::string());
    }
    const std::string language = languageOf(text);
    const std::vector<FriBidiLevel> levels = bidiLevels(text);
    const std::vector<hb_script_t> scripts = resolvedScripts(text);
    std::vector<Run> runs;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (runs.empty() || runs.back().font != fontOf[i] || runs.back().level != levels[i] ||
            runs.back().script != scripts[i]) {
            runs.push_back({i, i, fontOf[i], levels[i], scripts[i]});
        }
        runs.back().end = i + 1;
    }
    reorderForDisplay(runs);

    const std::pair<std::size_t, std::size_t> joined = firstSpacedLetter(text);
    double pen = 0;
    hb_buffer_t* buffer = hb_buffer_create();
    for (const Run& run : runs) {
        EmbeddedFont& font = *fonts_[static_cast<std::size_t>(run.font)];
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()),
                            static_cast<int>(text.size()), static_cast<unsigned>(run.start),
                            static_cast<int>(run.end - run.start));
        hb_buffer_set_direction(buffer, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, run.script);
        hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
        if (!language.empty()) { // the glyph forms of the language (Chinese or Japanese)
            hb_buffer_set_language(buffer, hb_language_from_string(language.c_str(), -1));
        }
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font.shapingFont(), buffer, nullptr, 0);

        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        shaped.runs.push_back(layOutRun(font, run.level % 2 == 1,
                                        text.substr(run.start, run.end - run.start), run.start,
                                        infos, positions, count, pen, shaped.extent, joined));
    }
    hb_buffer_destroy(buffer);
    shaped.extent.width = pen;
    return shaped;
}

QPDFObjectHandle StampFonts::embeddedDictionary(QPDF& pdf, int font) {
    return fonts_.at(static_cast<std::size_t>(font))->dictionary(pdf);
}

void StampFonts::writeEmbedded(QPDF& pdf, TextObjects* asText) {
    for (auto& font : fonts_) {
        font->write(pdf, asText);
    }
}

bool StampFonts::embedsOpenType() const {
    return std::any_of(fonts_.begin(), fonts_.end(),
                       [](const auto& font) { return font->embedsOpenType() && font->isUsed(); });
}

// The PDF/A part the document declares in its XMP metadata, 0 for none. Everything a PDF/A
// document shows, the stamp included, must use embedded fonts.
int declaredPdfaPart(QPDF& pdf) {
    QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
    if (!metadata.isStream()) {
        return 0;
    }
    try {
        std::shared_ptr<Buffer> data = metadata.getStreamData(qpdf_dl_generalized);
        const std::string_view xmp(reinterpret_cast<const char*>(data->getBuffer()),
                                   data->getSize());
        // pdfaid:part="2" (attribute) or <pdfaid:part>2</pdfaid:part> (element)
        std::size_t at = xmp.find("pdfaid:part");
        if (at == std::string_view::npos) {
            return 0;
        }
        for (std::size_t i = at + 11; i < xmp.size() && i < at + 24; ++i) {
            if (xmp[i] >= '1' && xmp[i] <= '9') {
                return xmp[i] - '0';
            }
        }
        return 2; // declared, part unreadable: the common later parts allow every font kind
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return 0;
    }
}

namespace {

const char* const kPdfaFields[] = {"part", "conformance", "amd"};

bool isXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Removes every `pdfaid:FIELD="..."` attribute (with the blanks before it) of the PDF/A fields.
void removePdfaAttributes(std::string& xmp) {
    for (const char* field : kPdfaFields) {
        const std::string name = std::string("pdfaid:") + field;
        std::size_t at = 0;
        while ((at = xmp.find(name, at)) != std::string::npos) {
            std::size_t end = at + name.size();
            while (end < xmp.size() && isXmlBlank(xmp[end])) {
                ++end;
            }
            const bool attribute =
                end + 1 < xmp.size() && xmp[end] == '=' && at > 0 && isXmlBlank(xmp[at - 1]);
            if (!attribute) {
                at += name.size();
                continue;
            }
            ++end;
            while (end < xmp.size() && isXmlBlank(xmp[end])) {
                ++end;
            }
            const char quote = end < xmp.size() ? xmp[end] : '\0';
            const std::size_t close =
                quote == '"' || quote == '\'' ? xmp.find(quote, end + 1) : std::string::npos;
            if (close == std::string::npos) {
                at += name.size();
                continue;
            }
            std::size_t start = at;
            while (start > 0 && isXmlBlank(xmp[start - 1])) {
                --start;
            }
            xmp.erase(start, close + 1 - start);
            at = start;
        }
    }
}

// Removes every `<pdfaid:FIELD>...</pdfaid:FIELD>` element of the PDF/A fields.
void removePdfaElements(std::string& xmp) {
    for (const char* field : kPdfaFields) {
        const std::string open = std::string("<pdfaid:") + field;
        const std::string close = std::string("</pdfaid:") + field;
        std::size_t at = 0;
        while ((at = xmp.find(open, at)) != std::string::npos) {
            std::size_t end = at + open.size();
            while (end < xmp.size() && isXmlBlank(xmp[end])) {
                ++end;
            }
            const std::size_t closing =
                end < xmp.size() && xmp[end] == '>' ? xmp.find(close, end) : std::string::npos;
            const std::size_t closeEnd =
                closing == std::string::npos ? std::string::npos : xmp.find('>', closing);
            if (closeEnd == std::string::npos) {
                at += open.size();
                continue;
            }
            xmp.erase(at, closeEnd + 1 - at);
        }
    }
}

} // namespace

void removePdfaClaim(QPDF& pdf) {
    QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
    if (!metadata.isStream()) {
        return;
    }
    std::shared_ptr<Buffer> data = metadata.getStreamData(qpdf_dl_generalized);
    std::string xmp(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    // pdfaid:part="1" (attribute) and <pdfaid:part>1</pdfaid:part> (element), and the same
    // for conformance and amd.
    removePdfaAttributes(xmp);
    removePdfaElements(xmp);
    metadata.replaceStreamData(xmp, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
}

} // namespace cpdf
