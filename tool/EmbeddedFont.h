#pragma once

// One TrueType or OpenType font embedded in the output as a composite font: Type0 with
// Identity-H encoding over a CIDFontType2 (TrueType outlines) or CIDFontType0 (CFF outlines)
// descendant. Glyph ids are the character codes, so the content can be written before the
// font: the font program is subset to the glyphs used (glyph ids kept), with their widths in
// /W and a /ToUnicode map giving back the text each glyph stands for.

#include "FontFinder.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <string>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace cpdf {

// Vertical ink of a glyph in 1/1000 of the font size; both zero for a blank glyph.
struct GlyphInk {
    double bottom = 0;
    double top = 0;
};

class EmbeddedFont {
public:
    // nullptr when the file is not a TrueType or OpenType font.
    static std::unique_ptr<EmbeddedFont> open(const FontFace& face);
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

    // Records a glyph drawn, with the text (UTF-32) it stands for; the first text recorded
    // for a glyph is the one copied out of the PDF.
    void use(unsigned glyph, const std::u32string& text);

    // The Type0 font dictionary; the descendant and the font program are added by write().
    QPDFObjectHandle dictionary(QPDF& pdf);
    // Subsets the font to the glyphs used and completes the dictionary.
    void write(QPDF& pdf);

private:
    EmbeddedFont(FontFace face, hb_blob_t* blob, hb_face_t* hbFace);

    std::string baseFontName() const;
    QPDFObjectHandle descriptor(QPDF& pdf, const std::string& name, const std::string& program);
    QPDFObjectHandle widths() const;
    std::string toUnicodeCMap() const;
    std::string subsetProgram() const;

    FontFace face_;
    hb_blob_t* blob_;
    hb_face_t* hbFace_;
    hb_font_t* font_;
    unsigned unitsPerEm_;
    bool cff_;
    std::map<unsigned, std::u32string> used_;
    QPDFObjectHandle dictionary_;
};

} // namespace cpdf
