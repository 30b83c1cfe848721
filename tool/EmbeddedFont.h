#pragma once

// One TrueType or OpenType font embedded in the output as a composite font: Type0 with
// Identity-H encoding over a CIDFontType2 (TrueType outlines) or CIDFontType0 (CFF outlines)
// descendant. The font program is subset to the glyphs used, with their widths in /W and a
// /ToUnicode map giving back the text each code stands for.
//
// The content is written before the font, so a code must not depend on the subset:
// - TrueType: every glyph and text the glyph is drawn for gets a code of its own, in the order
//   first used, and /CIDToGIDMap maps the codes to the subset's glyphs. One glyph drawn for
//   different text (a vowel sign in different syllables, a space and a joiner) so copies back
//   as the text of each place.
// - CID-keyed CFF (large CJK fonts): the code is the glyph's CID, which the subset keeps in its
//   charset while its glyphs are renumbered; the bare CFF is embedded (CIDFontType0C).
// - Other CFF: the code is the glyph id, which the subset keeps (an OpenType font file).
// With CFF a glyph has one code, whose /ToUnicode text is the first recorded; where the glyph
// stands for other text elsewhere, use() says so and the caller marks that text with
// /ActualText.
// Every code's /W width is its glyph's advance in the font program, as PDF/A wants them to
// agree; where a glyph is drawn elsewhere than its advance takes the pen (kerning, marks), the
// content moves the text position itself.

#include "AppendedUpdate.h"
#include "BoundedCache.h"
#include "FontFinder.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace cpdf {

// The box around a glyph's ink in 1/1000 of the font size, from its origin; all zero for a
// blank glyph.
struct GlyphInk {
    double bottom = 0;
    double top = 0;
    double left = 0;
    double right = 0;
};

// The largest font file -font-file reads: beyond the largest real fonts (a collection of all
// the weights of a CJK family is about 120 MB).
constexpr unsigned long long kLargestFontFile = 256ULL << 20;

// Reads a font file named on the command line: a regular file of at most kLargestFontFile
// bytes, opened without waiting (a pipe or a device is refused at once, never read), that is a
// TrueType or OpenType font with outlines whose licence allows embedding. Throws
// Failure(BadCommandLine) naming the path.
std::shared_ptr<const std::string> readFontFile(const std::string& path);

// The size and modification time of a font file, to notice a file replaced between two files
// stamped by one process; empty when it cannot be read.
std::string fileStampOf(const std::string& path);

// A font program reduced to the glyphs one stamp uses, compressed as it is embedded.
struct SubsetProgram {
    std::string deflated;
    std::size_t length = 0;            // before compression (/Length1)
    std::vector<unsigned> glyphOfCode; // TrueType: the subset's glyph of each code
};

// What write() makes of a font's codes besides the font program: the subset's name, /W, the
// /ToUnicode map, /CIDToGIDMap and /CIDSet, the streams compressed as they are embedded.
struct WrittenTables {
    // [first [w1 w2 ...] ...] over runs of consecutive codes, the numbers as PDF text.
    struct WidthRun {
        unsigned first = 0;
        std::vector<std::string> widths;
    };
    std::string name;
    std::vector<WidthRun> widths;
    std::string toUnicode;
    std::string cidToGid; // TrueType only
    std::string cidSet;   // where asked for
};

// Font faces kept loaded between the files one process stamps: the file's mapping, HarfBuzz's
// face with the tables and shaping plans it has prepared, and the CFF glyph-to-CID table; and
// what was made from them: the subset programs (the same glyphs in the same font give the same
// subset), the tables written for the same codes and the text of the font's objects as the
// update writes them, so a batch of files with one stamp subsets each font, writes its tables
// and serializes its objects once. An entry counts while its font file keeps its size and time.
class LoadedFaces {
public:
    LoadedFaces() = default;
    ~LoadedFaces();
    LoadedFaces(const LoadedFaces&) = delete;
    LoadedFaces& operator=(const LoadedFaces&) = delete;

private:
    friend class EmbeddedFont;
    struct Entry {
        std::string fileStamp;
        hb_blob_t* blob = nullptr;
        hb_face_t* face = nullptr;
        bool cff = false;
        std::shared_ptr<const std::vector<unsigned>> cidOfGlyph;
    };
    std::map<FontFace, Entry> entries_;
    // By the face, its file's stamp and the glyph of each code; a CJK subset takes some
    // kilobytes, a whole font (where subsetting keeps everything) some megabytes.
    BoundedCache<std::string, SubsetProgram> subsets_{8u << 20};
    // By the face, its file's stamp and everything the codes stand for.
    BoundedCache<std::string, WrittenTables> tables_{4u << 20};
    // By the same key as the tables: the font's objects as text (the subset program again,
    // compressed, among them).
    BoundedCache<std::string, ObjectGroupText> objects_{8u << 20};
};

class EmbeddedFont {
public:
    // nullptr when the file is not a TrueType or OpenType font with outlines (a font of
    // colour bitmaps only, such as most emoji fonts, draws nothing in a PDF). `data`, where
    // given, holds the file's bytes, read already.
    // With `loaded`, a face of an installed font file is taken from there, or kept there once
    // opened.
    static std::unique_ptr<EmbeddedFont> open(const FontFace& face,
                                              std::shared_ptr<const std::string> data = nullptr,
                                              LoadedFaces* loaded = nullptr);
    ~EmbeddedFont();
    EmbeddedFont(const EmbeddedFont&) = delete;
    EmbeddedFont& operator=(const EmbeddedFont&) = delete;

    const FontFace& face() const { return face_; }
    hb_font_t* shapingFont() const { return font_; }
    bool showsCharacter(char32_t c) const;
    // The licence bits of the font allow embedding it (OS/2 fsType not "restricted").
    bool mayEmbed() const;
    bool hasCffOutlines() const { return cff_; }
    // The font file is an OpenType font (needs PDF 1.6); CID-keyed CFF is embedded bare.
    bool embedsOpenType() const { return cff_ && cidOfGlyph_->empty(); }
    // Some page uses the font (its dictionary exists).
    bool isUsed() const { return dictionary_.isInitialized(); }
    // The size and time of the font file when the face was loaded; empty for a face not kept
    // between files.
    const std::string& fileStamp() const;

    double toThousandths(double fontUnits) const { return fontUnits * 1000.0 / unitsPerEm_; }
    double advance(unsigned glyph) const; // in 1/1000 of the font size, as the program states it
    // The glyph's /W width: its advance, for TrueType to a hundredth of a unit.
    double width(unsigned glyph) const;
    GlyphInk ink(unsigned glyph) const;
    double capHeight() const; // in 1/1000 of the font size

    struct Code {
        unsigned value = 0;
        bool mapsToText = true; // its /ToUnicode entry is the text given
        double width = 0;       // its /W width, in 1/1000 of the font size (see width())
    };
    // Records a glyph drawn, with the text (UTF-32, not empty) it stands for, and returns its
    // code in the content.
    Code use(unsigned glyph, const std::u32string& text);
    // The glyph a character maps to in the font's character map, 0 for none.
    unsigned nominalGlyph(char32_t c) const;
    // A character whose nominal glyph this is, 0 for none.
    char32_t characterOf(unsigned glyph);
    // Adds /CIDSet to the font descriptor, listing the CIDs of the subset (PDF/A-1).
    void listCids() { listCids_ = true; }

    // The Type0 font dictionary; the descendant and the font program are added by write().
    QPDFObjectHandle dictionary(QPDF& pdf);
    // Subsets the font to the glyphs used and completes the dictionary. With `asText`, a face
    // kept between files whose objects were written before for the same codes is written from
    // that text: the dictionary stays empty, and the numbers of its other objects are reserved
    // in pdf and placed in asText with the kept text.
    void write(QPDF& pdf, TextObjects* asText = nullptr);

private:
    // Takes over one reference to blob and face each.
    EmbeddedFont(FontFace face, hb_blob_t* blob, hb_face_t* hbFace);
    EmbeddedFont(FontFace face, const LoadedFaces::Entry& loaded);
    void readCffTables();

    std::string baseFontName() const;
    QPDFObjectHandle descriptor(QPDF& pdf, const SubsetProgram& program,
                                const WrittenTables& tables);
    // What the kept subsets and tables of this face are found by, followed by what the codes
    // stand for; empty for a face not kept.
    std::string keptKey() const;
    // What the kept tables and objects text are found by: keptKey() and everything the codes
    // stand for; empty for a face not kept.
    std::string tablesKey() const;
    // Places the objects as written for the same codes before; false where none are kept.
    bool placeKeptObjects(QPDF& pdf, const std::string& key, TextObjects& asText);
    // Builds the objects of the font (the dictionary's descendant, descriptor, program and maps);
    // `key` as tablesKey() gives it.
    void makeObjects(QPDF& pdf, const std::string& key);
    // The subset program of the glyphs used, kept in or taken from the loaded faces.
    std::shared_ptr<const SubsetProgram> subset();
    // The tables of the codes used with this subset, kept in or taken from the loaded faces.
    std::shared_ptr<const WrittenTables> tables(const SubsetProgram& program,
                                                const std::string& key);
    WrittenTables writeTables(const SubsetProgram& program) const;
    std::vector<WrittenTables::WidthRun> widths() const;
    std::string toUnicodeCMap() const;
    std::string cidSet() const;
    // The subset font program and, for TrueType, the subset's glyph id of each code.
    std::string subsetProgram(std::vector<unsigned>& glyphOfCode) const;

    FontFace face_;
    hb_blob_t* blob_;
    hb_face_t* hbFace_;
    hb_font_t* font_;
    unsigned unitsPerEm_;
    bool cff_;
    // CID-keyed CFF: each glyph's CID; else empty. Shared with the loaded face: a CJK font
    // has tens of thousands of glyphs.
    std::shared_ptr<const std::vector<unsigned>> cidOfGlyph_;
    // TrueType: the code of each glyph and text; code 0 is .notdef.
    std::map<std::pair<unsigned, std::u32string>, unsigned> codeOf_;
    std::map<unsigned, unsigned> glyphOfCode_;
    std::map<unsigned, std::u32string> textOfCode_;
    std::map<unsigned, char32_t> characterOfGlyph_; // filled when first asked
    bool listCids_ = false;
    QPDFObjectHandle dictionary_;
    LoadedFaces* loaded_ = nullptr;      // where subsets and tables are kept
    LoadedFaces::Entry* kept_ = nullptr; // none for a one-off face
};

} // namespace cpdf
