#pragma once

// Chooses the fonts of a stamp and turns its lines into codes for them. Where the chosen
// standard font shows the whole text, the text is written in it exactly as always. Otherwise
// the text is drawn in embedded fonts: the font file given with -font-file, or installed fonts
// in the standard font's style, one for each stretch of characters the others lack. Text in
// embedded fonts is shaped with HarfBuzz and put in display order with the Unicode
// bidirectional algorithm (FriBidi).

#include "EmbeddedFont.h"
#include "StampOptions.h"
#include "StampText.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cpdf {

class SharedFonts;

// A line shaped and laid out in its fonts, before its glyphs get their codes in a document:
// what depends only on the text, the fonts and the stamp's font choice. A process that
// stamps many files keeps it (SharedFonts) for the same line on later files.
struct ShapedLine {
    struct Glyph {
        unsigned id = 0;
        std::u32string text; // what it copies back as, in reading order
        double width = 0;    // its /W width, the font program's advance, in 1/1000 of the font size
        double stretch = 0;  // added to its advance where it is written, as character spacing
        double x = 0;        // where it is drawn, from the start of the line
        double y = 0;
    };
    // One cluster of glyphs drawn for one piece of text.
    struct Cluster {
        std::vector<Glyph> glyphs;     // in display order
        std::vector<unsigned> written; // the order they are written in (offsets into glyphs)
        std::u32string actualText;     // its text for /ActualText (right to left, in display order)
        bool marked = false;           // marked whatever its glyphs' codes copy back as
    };
    // A stretch in one font and one direction, from the pen at its start to the pen at its end.
    struct Run {
        FontFace face;
        double start = 0;
        double end = 0;
        std::size_t textStart = 0;     // where its text starts in the line
        bool rightToLeft = false;      // its clusters are written in reading order, right to left
        std::vector<Cluster> clusters; // in display order
    };
    // Every font asked for while shaping, in the order first asked, with the size and time of
    // its file then; the fonts get their places among a document's fonts in this order.
    std::vector<std::pair<FontFace, std::string>> faces;
    bool asksMainFont = false; // shaping asked for the stamp's main font first
    std::vector<Run> runs;     // in display order
    EncodedLine extent;        // the width and ink of the line; no codes or runs
    std::size_t bytes() const;
};

// The PDF/A part the document declares in its XMP metadata, 0 for none. Everything a PDF/A
// document shows, the stamp included, must use embedded fonts.
int declaredPdfaPart(QPDF& pdf);
// Removes the PDF/A identification (part, conformance, amendment) from the XMP metadata.
void removePdfaClaim(QPDF& pdf);

class StampFonts {
public:
    // For a PDF/A document (pdfaPart > 0) text is never written in a plain standard font; part
    // 1 gets TrueType fonts only, each with its /CIDSet. Throws
    // Failure(BadCommandLine) for a font file that cannot be used.
    // `shared`, where given, supplies the font look-ups and loaded faces of earlier files of
    // the same process, and keeps this file's for later ones.
    StampFonts(const Stamp& options, int pdfaPart, SharedFonts* shared = nullptr);
    ~StampFonts();
    StampFonts(const StampFonts&) = delete;
    StampFonts& operator=(const StampFonts&) = delete;

    // The lines of one page. Throws Failure(TextNotShowable), subject empty, naming a
    // character no font can show.
    std::vector<EncodedLine> encode(const std::vector<std::string>& lines);
    // Cap height, in 1/1000 of the font size, of the main font of the last encode().
    double capHeight() const { return capHeight_; }

    // The embedded font of FontRun::font.
    QPDFObjectHandle embeddedDictionary(QPDF& pdf, int font);
    // Completes the embedded fonts used (subset programs, widths, ToUnicode); with `asText`,
    // as text the update writes (see EmbeddedFont::write).
    void writeEmbedded(QPDF& pdf, TextObjects* asText = nullptr);
    // An embedded font is an OpenType font file (needs PDF 1.6).
    bool embedsOpenType() const;

private:
    bool standardFontShows(const std::vector<std::string>& lines) const;
    EncodedLine shapeLine(std::string_view utf8);
    ShapedLine shape(std::string_view utf8);
    std::optional<EncodedLine> encodeShaped(const ShapedLine& shaped);
    int mainFont();
    bool covers(int font, const std::u32string& characters) const;
    int fontCovering(const std::u32string& characters, const std::string& language);
    std::vector<int> chooseFonts(const std::u32string& text,
                                 const std::vector<std::string_view>& characters);
    std::string notShowable(const std::u32string& text,
                            const std::vector<std::string_view>& characters, std::size_t from,
                            std::size_t to);
    int indexOf(const FontFace& face);

    const Stamp& options_;
    bool embedStandardFont_;
    bool trueTypeOnly_;
    FontStyle style_;
    std::unique_ptr<FontFinder> ownFinder_; // where no shared one is given
    FontFinder& finder_;
    LoadedFaces* loadedFaces_;
    SharedFonts* shared_;
    std::string shapedKey_;                  // what the lines' shapes depend on besides their text
    std::vector<FontFace>* asked_ = nullptr; // while shaping: the fonts asked for
    std::vector<std::unique_ptr<EmbeddedFont>> fonts_;
    std::map<FontFace, int> indexByFace_; // -1: cannot be used
    int mainFont_ = -1;
    double capHeight_ = 0;
};

} // namespace cpdf
