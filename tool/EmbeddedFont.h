#pragma once

// One TrueType or OpenType font embedded in the output as a composite font: Type0 with
// Identity-H encoding over a CIDFontType2 (TrueType outlines) or CIDFontType0 (CFF outlines)
// descendant. The font program is subset to the glyphs used, with their widths in /W and a
// /ToUnicode map giving back the text each glyph stands for. The content is written before
// the font, so a glyph's code must not depend on the subset: TrueType glyphs are numbered in
// the order they are first used and /CIDToGIDMap maps them to the subset's glyphs; CFF glyphs
// keep their glyph id as their code (the subset keeps the ids).

#include "FontFinder.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace cpdf {

// Vertical ink of a glyph in 1/1000 of the font size; both zero for a blank glyph.
struct GlyphInk {
    double bottom = 0;
    double top = 0;
};

// The largest font file -font-file reads: beyond the largest real fonts (a collection of all
// the weights of a CJK family is about 120 MB).
constexpr unsigned long long kLargestFontFile = 256ULL << 20;

// Reads a font file named on the command line: a regular file of at most kLargestFontFile
// bytes, opened without waiting (a pipe or a device is refused at once, never read), that is a
// TrueType or OpenType font with outlines whose licence allows embedding. Throws
// Failure(BadCommandLine) naming the path.
std::shared_ptr<const std::string> readFontFile(const std::string& path);

class EmbeddedFont {
public:
    // nullptr when the file is not a TrueType or OpenType font with outlines (a font of
    // colour bitmaps only, such as most emoji fonts, draws nothing in a PDF). `data`, where
    // given, holds the file's bytes, read already.
    static std::unique_ptr<EmbeddedFont> open(const FontFace& face,
                                              std::shared_ptr<const std::string> data = nullptr);
    ~EmbeddedFont();
    EmbeddedFont(const EmbeddedFont&) = delete;
    EmbeddedFont& operator=(const EmbeddedFont&) = delete;

    const FontFace& face() const { return face_; }
    hb_font_t* shapingFont() const { return font_; }
    bool showsCharacter(char32_t c) const;
    // The licence bits of the font allow embedding it (OS/2 fsType not "restricted").
    bool mayEmbed() const;
    bool hasCffOutlines() const { return cff_; }
    // Some page uses the font (its dictionary exists).
    bool isUsed() const { return dictionary_.isInitialized(); }

    double toThousandths(double fontUnits) const { return fontUnits * 1000.0 / unitsPerEm_; }
    double advance(unsigned glyph) const; // as /W states it, in 1/1000 of the font size
    GlyphInk ink(unsigned glyph) const;
    double capHeight() const; // in 1/1000 of the font size

    // Records a glyph drawn, with the text (UTF-32) it stands for, and returns its code in
    // the content. The first text recorded for a glyph is the one copied out of the PDF.
    unsigned use(unsigned glyph, const std::u32string& text);

    // The Type0 font dictionary; the descendant and the font program are added by write().
    QPDFObjectHandle dictionary(QPDF& pdf);
    // Subsets the font to the glyphs used and completes the dictionary.
    void write(QPDF& pdf);

private:
    EmbeddedFont(FontFace face, hb_blob_t* blob, hb_face_t* hbFace);

    std::string baseFontName() const;
    QPDFObjectHandle descriptor(QPDF& pdf, const std::string& name, const std::string& program);
    std::map<unsigned, unsigned> byCode() const; // code -> glyph id, of the glyphs used
    QPDFObjectHandle widths() const;
    std::string toUnicodeCMap() const;
    // The subset font program and, for TrueType, the subset's glyph id of each code.
    std::string subsetProgram(std::vector<unsigned>& glyphOfCode) const;

    FontFace face_;
    hb_blob_t* blob_;
    hb_face_t* hbFace_;
    hb_font_t* font_;
    unsigned unitsPerEm_;
    bool cff_;
    std::map<unsigned, std::u32string> used_; // by glyph id
    std::map<unsigned, unsigned> codeOf_;     // by glyph id
    std::vector<unsigned> glyphOfCode_;       // TrueType: code 0 is .notdef
    QPDFObjectHandle dictionary_;
};

} // namespace cpdf
