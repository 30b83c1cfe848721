/*
 * Embeds a TrueType or OpenType font chosen for a stamp as a composite (Type0) PDF font that holds
 * only the glyphs the stamp uses. open loads a face through HarfBuzz, and reuses a face already
 * kept in LoadedFaces when the file's size and modification time are unchanged. use then gives out
 * a two-byte code for each glyph and its text, and the codes it collects decide everything write
 * produces. write does nothing unless dictionary reserved the font's object; otherwise it subsets
 * the program, builds the widths, ToUnicode map, CIDToGIDMap and CIDSet, and fills the font,
 * descendant CIDFont and descriptor objects. Subsets, written tables and serialized objects are
 * cached in LoadedFaces under keys made from the file, its stamp and the codes used, so a repeated
 * run over the same font and text does that work once.
 */
#include "EmbeddedFont.h"

#include "ContentWrapping.h"
#include "Layout.h"
#include "OptionFile.h"
#include "OutputFile.h"
#include "StampOptions.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace cpdf {
namespace {

// Reads big-endian, as every OpenType table is stored. An offset whose two bytes are not both
// inside the data reads as 0, so a missing or short table gives zeros instead of a read past its
// end.
unsigned readUint16(const char* data, unsigned length, unsigned at) {
    if (at + 2 > length) {
        return 0;
    }
    return (static_cast<unsigned char>(data[at]) << 8) | static_cast<unsigned char>(data[at + 1]);
}

// The same two bytes read as a signed value, as the head table's bounding box needs: 0xFFF6 reads
// as -10.
int readInt16(const char* data, unsigned length, unsigned at) {
    return static_cast<std::int16_t>(readUint16(data, length, at));
}

// The bytes of one table of the face, or empty.
std::string tableOf(hb_face_t* face, hb_tag_t tag) {
    hb_blob_t* blob = hb_face_reference_table(face, tag);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    // A table the face lacks gives no data, and the copy is then empty; readUint16 on it returns
    // zeros.
    std::string result(data ? data : "", data ? length : 0);
    hb_blob_destroy(blob);
    return result;
}

std::string hexGlyph(unsigned glyph) {
    char buffer[8];
    // Writes four hex digits of the low 16 bits, the width of every code and every UTF-16 unit in
    // the ToUnicode map; 0x41 gives 0041.
    std::snprintf(buffer, sizeof buffer, "%04X", glyph & 0xFFFF);
    return buffer;
}

std::string utf16Hex(const std::u32string& text) {
    std::string result;
    for (char32_t c : text) {
        // A character beyond the Basic Multilingual Plane becomes a surrogate pair. For U+1F600,
        // subtracting 0x10000 leaves 0xF600; its high ten bits give D83D and its low ten bits give
        // DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            result += hexGlyph(0xD800 + (c >> 10)) + hexGlyph(0xDC00 + (c & 0x3FF));
        } else {
            result += hexGlyph(c);
        }
    }
    return result;
}

// A stream of data compressed already. Font programs and maps are compressed at zlib's fastest
// level: a few percent larger than its default, in a third of the time, which for a small
// stamp is much of the whole run.
QPDFObjectHandle compressedStream(QPDF& pdf, const std::string& deflated) {
    // The data is stored as given, with /FlateDecode named as its filter and no decode parameters,
    // so callers must pass bytes that are already deflated, such as deflateSized's output.
    QPDFObjectHandle stream = pdf.newStream();
    stream.replaceStreamData(deflated, QPDFObjectHandle::newName("/FlateDecode"),
                             QPDFObjectHandle::newNull());
    return stream;
}

// A number written as formatNumber writes it: an integer, or a real kept as that text.
QPDFObjectHandle numberObject(const std::string& text) {
    // Text without a decimal point is an integer, so a width of 500 is written as an integer;
    // 556.44 stays a real with exactly that text instead of a reformatted double.
    if (text.find('.') == std::string::npos) {
        return QPDFObjectHandle::newInteger(std::stoll(text));
    }
    return QPDFObjectHandle::newReal(text);
}

QPDFObjectHandle number(double value) {
    return numberObject(formatNumber(value));
}

// Reads the parts of a CFF font program that tell whether it is CID-keyed and, if so, the CID
// of each glyph (its charset). Anything malformed counts as not CID-keyed.
class CffReader {
public:
    explicit CffReader(std::string_view data) : data_(data) {}

    // Each glyph's CID, or empty for a font that is not CID-keyed.
    std::vector<unsigned> cidOfGlyph() {
        // Byte 2 of the CFF header holds the header's size, which is where the Name INDEX begins.
        // The Top DICT INDEX follows it, and only its first entry, the first font's dictionary, is
        // read.
        std::size_t at = byte(2); // header size
        at = skipIndex(at);       // names
        std::size_t dictStart = 0, dictEnd = 0;
        if (!firstEntry(at, dictStart, dictEnd)) {
            return {};
        }
        long long charset = -1, charStrings = -1;
        bool cidKeyed = false;
        std::vector<long long> operands;
        // Bytes 0 to 21 are operators and end an operand list: 15 is charset, 17 is CharStrings,
        // and the escaped pair 12 30 marks a CID-keyed font. Only the last operand before an
        // operator is kept, and the list is cleared after every operator.
        for (std::size_t i = dictStart; i < dictEnd && ok_;) {
            const unsigned b = byte(i);
            if (b <= 21) {
                unsigned op = b;
                i += 1;
                if (b == 12) {
                    op = 1200 + byte(i);
                    i += 1;
                }
                if (op == 15 && !operands.empty()) {
                    charset = operands.back();
                } else if (op == 17 && !operands.empty()) {
                    charStrings = operands.back();
                } else if (op == 1230) {
                    cidKeyed = true;
                }
                operands.clear();
            } else if (b == 28) {
                // 28 introduces a signed 16-bit integer and 29 a signed 32-bit one. Bytes 32 to
                // 254 are the compact one- and two-byte forms: byte 139 encodes 0, and bytes 247 0
                // encode 108.
                operands.push_back(static_cast<std::int16_t>(byte(i + 1) << 8 | byte(i + 2)));
                i += 3;
            } else if (b == 29) {
                operands.push_back(static_cast<std::int32_t>(byte(i + 1) << 24 | byte(i + 2) << 16 |
                                                             byte(i + 3) << 8 | byte(i + 4)));
                i += 5;
            } else if (b == 30) { // a real number: nibbles up to 0xf
                // A real's value is not needed here. The code adds 0 to the operands and passes
                // bytes until one holds the 0xF end nibble in either half.
                operands.push_back(0);
                for (i += 1; i < dictEnd && (byte(i) & 0x0F) != 0x0F && (byte(i) >> 4) != 0x0F;) {
                    ++i;
                }
                i += 1;
            } else if (b >= 32 && b <= 246) {
                operands.push_back(static_cast<long long>(b) - 139);
                i += 1;
            } else if (b >= 247 && b <= 250) {
                operands.push_back((static_cast<long long>(b) - 247) * 256 + byte(i + 1) + 108);
                i += 2;
            } else if (b >= 251 && b <= 254) {
                operands.push_back(-(static_cast<long long>(b) - 251) * 256 - byte(i + 1) - 108);
                i += 2;
            } else {
                // Bytes 22 to 27, 31 and 255 are not valid dictionary data, so the font is taken
                // as not CID-keyed.
                return {};
            }
        }
        // Offsets 0 to 2 name the predefined charsets, which a CID-keyed font does not use. A
        // missing CharStrings offset or any read past the data also gives no CID table.
        if (!cidKeyed || charset <= 2 || charStrings <= 0 || !ok_) {
            return {};
        }
        // The glyph count is the count field of the CharStrings INDEX. Glyph 0 (.notdef) keeps CID
        // 0, so the charset lists glyphs from 1 on.
        const unsigned glyphs = uint16(static_cast<std::size_t>(charStrings));
        std::vector<unsigned> cids(glyphs, 0);
        auto c = static_cast<std::size_t>(charset);
        const unsigned format = byte(c++);
        unsigned glyph = 1;
        while (glyph < glyphs && ok_) {
            // Format 0 lists one CID per glyph. Formats 1 and 2 list ranges: a first CID followed
            // by a count of further CIDs, one byte long in format 1 and two bytes in format 2. A
            // range (first 100, left 2) gives three glyphs the CIDs 100, 101 and 102.
            if (format == 0) {
                cids[glyph++] = uint16(c);
                c += 2;
                continue;
            }
            const unsigned first = uint16(c);
            const unsigned left = format == 1 ? byte(c + 2) : uint16(c + 2);
            c += format == 1 ? 3 : 4;
            // Any other format ends the reading with no CIDs. A range that runs past the glyph
            // count is cut off at that count.
            if (format != 1 && format != 2) {
                return {};
            }
            for (unsigned k = 0; k <= left && glyph < glyphs; ++k) {
                cids[glyph++] = first + k;
            }
        }
        // A read past the end anywhere makes byte return 0 and clears ok_, which also ends the
        // dictionary and charset loops. A truncated table therefore yields an empty result, never
        // a partial one.
        return ok_ ? cids : std::vector<unsigned>{};
    }

private:
    // An out-of-range read gives 0 and marks the whole reading as failed, and nothing is thrown.
    unsigned byte(std::size_t at) {
        if (at >= data_.size()) {
            ok_ = false;
            return 0;
        }
        return static_cast<unsigned char>(data_[at]);
    }
    unsigned uint16(std::size_t at) { return byte(at) << 8 | byte(at + 1); }
    // Reads a big-endian offset of 1 to 4 bytes, the CFF offset size.
    std::size_t offset(std::size_t at, unsigned size) {
        std::size_t value = 0;
        for (unsigned k = 0; k < size; ++k) {
            value = value << 8 | byte(at + k);
        }
        return value;
    }
    // An INDEX holds its count, its offset size, count+1 offsets counted from 1, and then its
    // data; it ends at the last offset measured from the byte before the data. With count 1, size
    // 1 and offsets 1 and 5 it takes 2+1+2+4 = 9 bytes. An empty INDEX is just its two count
    // bytes.
    std::size_t skipIndex(std::size_t at) {
        const unsigned count = uint16(at);
        if (count == 0) {
            return at + 2;
        }
        const unsigned size = byte(at + 2);
        const std::size_t offsets = at + 3;
        return offsets + (count + 1) * size - 1 + offset(offsets + count * size, size);
    }
    // Finds the start and end of the INDEX's first entry from its first two offsets. An offset
    // size outside 1 to 4, or an entry reaching past the data, counts as no entry.
    bool firstEntry(std::size_t at, std::size_t& start, std::size_t& end) {
        const unsigned count = uint16(at);
        const unsigned size = byte(at + 2);
        if (count == 0 || size == 0 || size > 4) {
            return false;
        }
        const std::size_t offsets = at + 3;
        const std::size_t base = offsets + (count + 1) * size - 1;
        start = base + offset(offsets, size);
        end = base + offset(offsets + size, size);
        return ok_ && start <= end && end <= data_.size();
    }

    std::string_view data_;
    bool ok_ = true;
};

// A bad font file is reported as a command-line failure against its path, with the option named.
[[noreturn]] void refuseFontFile(const std::string& path, const std::string& reason) {
    throw Failure(ExitCode::BadCommandLine, path, reason + " (-font-file)");
}

// Destroy callback for a blob made over shared bytes. It deletes the heap copy of the shared_ptr
// that open passes as user data, so the bytes stay alive as long as HarfBuzz holds the blob.
void destroyHeldData(void* held) {
    delete static_cast<std::shared_ptr<const std::string>*>(held);
}

// Whether the face has outlines a PDF font can carry: TrueType (glyf) or CFF.
bool hasOutlines(hb_face_t* face) {
    for (hb_tag_t table : {HB_TAG('g', 'l', 'y', 'f'), HB_TAG('C', 'F', 'F', ' ')}) {
        hb_blob_t* blob = hb_face_reference_table(face, table);
        const bool present = hb_blob_get_length(blob) > 0;
        hb_blob_destroy(blob);
        if (present) {
            return true;
        }
    }
    return false;
}

} // namespace

std::shared_ptr<const std::string> readFontFile(const std::string& path) {
    // The bytes are read once and checked here, by opening face 0 and reading its embedding
    // rights. They are then returned, so later opens use them instead of reading the file again.
    std::shared_ptr<const std::string> data =
        readOptionFile(path, kLargestFontFile, {"-font-file", "font file", "font"});
    std::unique_ptr<EmbeddedFont> font = EmbeddedFont::open(FontFace{path, 0}, data);
    if (!font) {
        refuseFontFile(path, "cannot be read as a TrueType or OpenType font with outlines");
    }
    if (!font->mayEmbed()) {
        refuseFontFile(path, "the font's licence does not allow embedding it in a document");
    }
    return data;
}

// Joins the file's size and modification time into one text. An empty result, when the file cannot
// be examined, makes open neither reuse nor keep a face.
std::string fileStampOf(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path file = pathFromUtf8(path);
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        return {};
    }
    const auto time = std::filesystem::last_write_time(file, ec);
    if (ec) {
        return {};
    }
    return std::to_string(size) + ":" + std::to_string(time.time_since_epoch().count());
}

LoadedFaces::~LoadedFaces() {
    // Releases the references each entry took in open; fonts made from an entry took references of
    // their own.
    for (auto& [face, entry] : entries_) {
        hb_face_destroy(entry.face);
        hb_blob_destroy(entry.blob);
    }
}

std::unique_ptr<EmbeddedFont> EmbeddedFont::open(const FontFace& face,
                                                 std::shared_ptr<const std::string> data,
                                                 LoadedFaces* loaded) {
    std::string fileStamp;
    // A face is reused only when it comes from its file (no data given), a cache is supplied, the
    // file can be stamped, and the stamp matches the kept one. A changed or replaced file is
    // therefore loaded anew.
    if (loaded && !data) {
        fileStamp = fileStampOf(face.path);
        auto kept = loaded->entries_.find(face);
        if (kept != loaded->entries_.end() && !fileStamp.empty() &&
            kept->second.fileStamp == fileStamp) {
            std::unique_ptr<EmbeddedFont> font(new EmbeddedFont(face, kept->second));
            font->loaded_ = loaded;
            font->kept_ = &kept->second;
            return font;
        }
    }
    hb_blob_t* blob = nullptr;
    // With data, the blob reads the shared bytes in place and holds a copy of the shared_ptr until
    // it is destroyed. Without data, HarfBuzz reads the file itself and gives null on failure.
    if (data) {
        blob = hb_blob_create(data->data(), static_cast<unsigned>(data->size()),
                              HB_MEMORY_MODE_READONLY, new std::shared_ptr<const std::string>(data),
                              destroyHeldData);
    } else {
        blob = hb_blob_create_from_file_or_fail(face.path.c_str());
    }
    if (!blob) {
        return nullptr;
    }
    // The index picks one face of a collection. An index outside the file's face count gives null,
    // and so does a face with no glyphs, no units per em, or neither glyf nor CFF outlines.
    if (face.index < 0 || static_cast<unsigned>(face.index) >= hb_face_count(blob)) {
        hb_blob_destroy(blob);
        return nullptr;
    }
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(face.index));
    if (hb_face_get_glyph_count(hbFace) == 0 || hb_face_get_upem(hbFace) == 0 ||
        !hasOutlines(hbFace)) {
        hb_face_destroy(hbFace);
        hb_blob_destroy(blob);
        return nullptr;
    }
    std::unique_ptr<EmbeddedFont> font(new EmbeddedFont(face, blob, hbFace));
    // Only faces read from a file that could be stamped are kept. The entry releases its old
    // references before it takes new ones, and the font records the entry, so its fileStamp and
    // cache keys come from there.
    if (loaded && !data && !fileStamp.empty()) {
        LoadedFaces::Entry& entry = loaded->entries_[face];
        hb_face_destroy(entry.face);
        hb_blob_destroy(entry.blob);
        entry = {fileStamp, hb_blob_reference(blob), hb_face_reference(hbFace), font->cff_,
                 font->cidOfGlyph_};
        font->loaded_ = loaded;
        font->kept_ = &entry;
    }
    return font;
}

// readCffTables runs once for each face that is actually loaded; the other constructor copies its
// results from the cache entry.
EmbeddedFont::EmbeddedFont(FontFace face, hb_blob_t* blob, hb_face_t* hbFace)
    : face_(std::move(face)), blob_(blob), hbFace_(hbFace), font_(hb_font_create(hbFace)),
      unitsPerEm_(hb_face_get_upem(hbFace)) {
    readCffTables();
}

// Takes new references to the kept blob and face and shares the kept CID table, so destroying this
// font leaves the cache's own references intact.
EmbeddedFont::EmbeddedFont(FontFace face, const LoadedFaces::Entry& loaded)
    : face_(std::move(face)), blob_(hb_blob_reference(loaded.blob)),
      hbFace_(hb_face_reference(loaded.face)), font_(hb_font_create(hbFace_)),
      unitsPerEm_(hb_face_get_upem(hbFace_)), cff_(loaded.cff), cidOfGlyph_(loaded.cidOfGlyph) {}

void EmbeddedFont::readCffTables() {
    // Read in place: the CFF table of a large CJK font is many megabytes.
    const hb_face_t* hbFace = hbFace_;
    hb_blob_t* cff = hb_face_reference_table(hbFace, HB_TAG('C', 'F', 'F', ' '));
    unsigned length = 0;
    const char* data = hb_blob_get_data(cff, &length);
    // A face has CFF outlines when its CFF table is not empty, and only then is the table parsed
    // for CIDs. The result is shared, so faces reused from the cache need not parse it again.
    cff_ = data && length > 0;
    cidOfGlyph_ = std::make_shared<const std::vector<unsigned>>(
        cff_ ? CffReader(std::string_view(data, length)).cidOfGlyph() : std::vector<unsigned>());
    hb_blob_destroy(cff);
}

EmbeddedFont::~EmbeddedFont() {
    hb_font_destroy(font_);
    hb_face_destroy(hbFace_);
    hb_blob_destroy(blob_);
}

// Returns an empty text for a font the cache does not hold.
const std::string& EmbeddedFont::fileStamp() const {
    static const std::string none;
    return kept_ ? kept_->fileStamp : none;
}

bool EmbeddedFont::showsCharacter(char32_t c) const {
    hb_codepoint_t glyph = 0;
    // Glyph 0 is .notdef, so a character the face maps to glyph 0 counts as not shown.
    return hb_font_get_nominal_glyph(font_, c, &glyph) && glyph != 0;
}

bool EmbeddedFont::mayEmbed() const {
    const std::string os2 = tableOf(hbFace_, HB_TAG('O', 'S', '/', '2'));
    // fsType is the 16-bit field at byte 8 of OS/2, and a low nibble of exactly 2
    // (restricted-licence embedding) is the only value refused. 0x0004 and 0x0008 are allowed, and
    // so is a face with no OS/2 table, whose field reads as 0.
    const unsigned fsType = readUint16(os2.data(), static_cast<unsigned>(os2.size()), 8);
    return (fsType & 0x000F) != 0x0002;
}

double EmbeddedFont::advance(unsigned glyph) const {
    return toThousandths(hb_font_get_glyph_h_advance(font_, glyph));
}

GlyphInk EmbeddedFont::ink(unsigned glyph) const {
    // A blank glyph such as a space has no ink and gives the empty value. Otherwise the vertical
    // extents come first, then the horizontal ones, each taken from HarfBuzz's bearing plus size.
    hb_glyph_extents_t extents{};
    if (!hb_font_get_glyph_extents(font_, glyph, &extents) ||
        (extents.width == 0 && extents.height == 0)) {
        return {};
    }
    return {toThousandths(extents.y_bearing + extents.height), toThousandths(extents.y_bearing),
            toThousandths(extents.x_bearing), toThousandths(extents.x_bearing + extents.width)};
}

double EmbeddedFont::capHeight() const {
    hb_position_t value = 0;
    // A font without a positive cap height gets 700.
    if (hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_CAP_HEIGHT, &value) && value > 0) {
        return toThousandths(value);
    }
    return 700;
}

double EmbeddedFont::width(unsigned glyph) const {
    // TrueType widths are written to a hundredth of a unit: close enough to the program's
    // advance for every checker, and short.
    const double own = advance(glyph);
    // An advance of 556.437 becomes 556.44. CFF widths are not rounded.
    return cff_ ? own : static_cast<double>(std::llround(own * 100)) / 100;
}

EmbeddedFont::Code EmbeddedFont::use(unsigned glyph, const std::u32string& text) {
    // A CFF font is addressed by CID when it is CID-keyed and otherwise by glyph id, which
    // subsetting keeps unchanged. A glyph beyond the charset's end gets code 0. When one code
    // arrives with two texts, only the first text is kept, and the flag is false for the later
    // one.
    if (cff_) {
        const std::vector<unsigned>& cids = *cidOfGlyph_;
        const unsigned code = cids.empty() ? glyph : glyph < cids.size() ? cids[glyph] : 0;
        glyphOfCode_.emplace(code, glyph);
        auto [known, added] = textOfCode_.emplace(code, text);
        return {code, added || known->second == text, width(glyph)};
    }
    // TrueType codes are numbered from 1 in order of first use, one code for each distinct pair of
    // glyph and text. A glyph reached from two texts therefore gets two codes, and the ToUnicode
    // map stays exact, while code 0 stays with .notdef.
    auto [known, added] =
        codeOf_.emplace(std::make_pair(glyph, text), static_cast<unsigned>(codeOf_.size() + 1));
    if (added) {
        // Identity-H codes are two bytes long, so the 65536th distinct pair throws.
        if (known->second > 0xFFFF) {
            throw std::runtime_error("the stamp needs more than 65535 codes in the font " +
                                     face_.path);
        }
        glyphOfCode_.emplace(known->second, glyph);
        textOfCode_.emplace(known->second, text);
    }
    return {known->second, true, width(glyph)};
}

unsigned EmbeddedFont::nominalGlyph(char32_t c) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(font_, c, &glyph) ? glyph : 0;
}

char32_t EmbeddedFont::characterOf(unsigned glyph) {
    // The reverse map is built on first use from every character the face maps.
    if (characterOfGlyph_.empty()) {
        hb_set_t* characters = hb_set_create();
        hb_face_collect_unicodes(hbFace_, characters);
        hb_codepoint_t c = HB_SET_VALUE_INVALID;
        while (hb_set_next(characters, &c)) {
            characterOfGlyph_.emplace(nominalGlyph(c), c); // the lowest character wins
        }
        hb_set_destroy(characters);
        // Glyph 0 maps to character 0 unless a character already claimed it. This entry also keeps
        // the map non-empty, so a face that maps no characters is not scanned again.
        characterOfGlyph_.emplace(0, 0);
    }
    auto found = characterOfGlyph_.find(glyph);
    return found == characterOfGlyph_.end() ? 0 : found->second;
}

QPDFObjectHandle EmbeddedFont::dictionary(QPDF& pdf) {
    // Reserving the font's object here marks the font as used. write does nothing for a font whose
    // dictionary was never asked for, and it fills the object only then.
    if (!dictionary_.isInitialized()) {
        dictionary_ = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    }
    return dictionary_;
}

// The PostScript name with a subset tag made from the glyphs used, so different subsets of
// one font in one document get different names.
std::string EmbeddedFont::baseFontName() const {
    unsigned length = 0;
    char buffer[128] = "";
    length = sizeof buffer;
    hb_ot_name_get_utf8(hbFace_, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &length,
                        buffer);
    std::string name;
    // Only printable ASCII outside the PDF delimiters and # is kept, so the name can be written as
    // a PDF name without escapes. A face with no usable name gets Font.
    for (const char* p = buffer; *p; ++p) {
        const char c = *p;
        if (c > ' ' && c < 127 && std::string_view("()<>[]{}/%#").find(c) == std::string::npos) {
            name += c;
        }
    }
    if (name.empty()) {
        name = "Font";
    }
    // The six letters come from the path and from the glyphs in code order, each step taking one
    // base-26 digit. Two subsets of one font with different glyphs therefore get different names.
    std::size_t hash = std::hash<std::string>{}(face_.path);
    for (const auto& [code, glyph] : glyphOfCode_) {
        hash = hash * 31 + glyph;
    }
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        tag += static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag + "+" + name;
}

std::string EmbeddedFont::subsetProgram(std::vector<unsigned>& glyphOfCode) const {
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) {
        throw std::bad_alloc();
    }
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    // Glyph 0 is always kept, since .notdef must stay at id 0.
    hb_set_add(glyphs, 0);
    for (const auto& [code, glyph] : glyphOfCode_) {
        hb_set_add(glyphs, glyph);
    }
    // The glyph ids of a CFF font that is not CID-keyed stay as they are, because the content
    // already uses them; a CID-keyed font keeps its CIDs while its glyphs are renumbered. A
    // viewer needs no shaping tables.
    if (cff_ && cidOfGlyph_->empty()) {
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    }
    hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t tag :
         {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
          HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H'),
          HB_TAG('k', 'e', 'r', 'n'), HB_TAG('m', 'o', 'r', 'x'), HB_TAG('V', 'O', 'R', 'G'),
          HB_TAG('D', 'S', 'I', 'G')}) {
        hb_set_add(dropped, tag);
    }
    if (!cff_) {
        // A CIDFontType2 font is reached through /CIDToGIDMap: no character map or glyph
        // names needed. Large fonts spend most of the subsetting time on these.
        for (hb_tag_t tag :
             {HB_TAG('c', 'm', 'a', 'p'), HB_TAG('p', 'o', 's', 't'), HB_TAG('h', 'd', 'm', 'x'),
              HB_TAG('L', 'T', 'S', 'H'), HB_TAG('V', 'D', 'M', 'X'), HB_TAG('E', 'B', 'D', 'T'),
              HB_TAG('E', 'B', 'L', 'C'), HB_TAG('E', 'B', 'S', 'C'), HB_TAG('v', 'h', 'e', 'a'),
              HB_TAG('v', 'm', 't', 'x')}) {
            hb_set_add(dropped, tag);
        }
    }
    // The subset is made from a face of the tables a PDF font needs alone: without a
    // character map and layout tables, planning the subset of a large font does not go over
    // all of its characters.
    hb_face_t* source = hb_face_builder_create();
    for (hb_tag_t tag :
         {HB_TAG('g', 'l', 'y', 'f'), HB_TAG('l', 'o', 'c', 'a'), HB_TAG('C', 'F', 'F', ' '),
          HB_TAG('h', 'e', 'a', 'd'), HB_TAG('h', 'h', 'e', 'a'), HB_TAG('h', 'm', 't', 'x'),
          HB_TAG('m', 'a', 'x', 'p'), HB_TAG('O', 'S', '/', '2'), HB_TAG('c', 'v', 't', ' '),
          HB_TAG('f', 'p', 'g', 'm'), HB_TAG('p', 'r', 'e', 'p'), HB_TAG('g', 'a', 's', 'p')}) {
        hb_blob_t* table = hb_face_reference_table(hbFace_, tag);
        if (hb_blob_get_length(table) > 0) {
            hb_face_builder_add_table(source, tag, table);
        }
        hb_blob_destroy(table);
    }
    hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(source, input);
    hb_face_destroy(source);
    hb_subset_input_destroy(input);
    hb_face_t* subset = plan ? hb_subset_plan_execute_or_fail(plan) : nullptr;
    // For TrueType the content's codes stay as they are while the glyphs are renumbered, so the
    // map is indexed by code. It has one entry more than the highest code, each code holds its
    // glyph's new id, and unused codes hold 0. If old glyphs 7 and 40 become 1 and 2, codes 1 and
    // 3 for glyphs 40 and 7 give [0, 2, 0, 1].
    if (plan && !cff_) {
        const hb_map_t* newGlyph = hb_subset_plan_old_to_new_glyph_mapping(plan);
        glyphOfCode.assign(glyphOfCode_.empty() ? 1 : glyphOfCode_.rbegin()->first + 1, 0);
        for (const auto& [code, old] : glyphOfCode_) {
            glyphOfCode[code] = hb_map_get(newGlyph, old);
        }
    }
    if (plan) {
        hb_subset_plan_destroy(plan);
    }
    // The plan is released before anything is thrown. An empty program is refused below with the
    // same message.
    if (!subset) {
        throw std::runtime_error("the font " + face_.path + " cannot be subset");
    }
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    std::string program(data ? data : "", data ? length : 0);
    hb_blob_destroy(blob);
    if (!cidOfGlyph_->empty()) {
        // The bare CFF of a CID-keyed font: its charset maps the content's CIDs to glyphs.
        hb_blob_t* table = hb_face_reference_table(subset, HB_TAG('C', 'F', 'F', ' '));
        const char* bytes = hb_blob_get_data(table, &length);
        program.assign(bytes ? bytes : "", bytes ? length : 0);
        hb_blob_destroy(table);
    }
    hb_face_destroy(subset);
    if (program.empty()) {
        throw std::runtime_error("the font " + face_.path + " cannot be subset");
    }
    return program;
}

namespace {

// Appends four bytes, big-endian, so that keys compare exactly and neighbouring numbers in a key
// cannot run together.
void appendWord(std::string& key, unsigned value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        key += static_cast<char>((value >> shift) & 0xFF);
    }
}

} // namespace

// Only fonts the cache holds have a key; an empty key means the caller builds everything afresh
// and keeps nothing. The path and index name the face, the stamp names its file's state, and the
// code and glyph pairs name the subset, so any change to these gives a new key.
std::string EmbeddedFont::keptKey() const {
    if (!kept_) {
        return {};
    }
    std::string key = face_.path;
    key += '\0';
    appendWord(key, static_cast<unsigned>(face_.index));
    key += kept_->fileStamp;
    key += '\0';
    for (const auto& [code, glyph] : glyphOfCode_) {
        appendWord(key, code);
        appendWord(key, glyph);
    }
    return key;
}

std::shared_ptr<const SubsetProgram> EmbeddedFont::subset() {
    const std::string key = keptKey();
    // loaded_ is set whenever kept_ is, so a non-empty key always has a cache to look in.
    if (!key.empty()) {
        if (std::shared_ptr<const SubsetProgram> found = loaded_->subsets_.find(key)) {
            return found;
        }
    }
    SubsetProgram made;
    const std::string program = subsetProgram(made.glyphOfCode);
    // length is the program's size before compression, which a TrueType program's /Length1 states.
    made.length = program.size();
    made.deflated = deflateSized(program, 1);
    if (key.empty()) {
        return std::make_shared<const SubsetProgram>(std::move(made));
    }
    // The cache is charged roughly what the entry holds: the key, the compressed program and the
    // code table.
    const std::size_t bytes =
        key.size() + made.deflated.size() + made.glyphOfCode.size() * sizeof(unsigned);
    return loaded_->subsets_.insert(key, std::move(made), bytes);
}

std::string EmbeddedFont::tablesKey() const {
    std::string key = keptKey();
    if (key.empty()) {
        return key;
    }
    // The subset's glyphs follow from the codes' glyphs, which the key holds already.
    key += listCids_ ? 'C' : '-';
    // The texts decide the ToUnicode map and the CIDSet flag decides the CIDSet stream, so both
    // join the key. Each text's length comes before its characters, so two neighbouring texts
    // cannot be mistaken for a different pair.
    for (const auto& [code, text] : textOfCode_) {
        appendWord(key, code);
        appendWord(key, static_cast<unsigned>(text.size()));
        for (char32_t c : text) {
            appendWord(key, c);
        }
    }
    return key;
}

std::shared_ptr<const WrittenTables> EmbeddedFont::tables(const SubsetProgram& program,
                                                          const std::string& key) {
    if (key.empty()) {
        // Without a key nothing is cached, and the tables are written for this font alone.
        return std::make_shared<const WrittenTables>(writeTables(program));
    }
    if (std::shared_ptr<const WrittenTables> found = loaded_->tables_.find(key)) {
        return found;
    }
    WrittenTables made = writeTables(program);
    // An estimate of the entry's memory, used for the cache's accounting.
    std::size_t bytes = sizeof made + key.size() + made.name.size() + made.toUnicode.size() +
                        made.cidToGid.size() + made.cidSet.size();
    for (const WrittenTables::WidthRun& run : made.widths) {
        bytes += sizeof run + run.widths.size() * (sizeof(std::string) + 8);
    }
    return loaded_->tables_.insert(key, std::move(made), bytes);
}

WrittenTables EmbeddedFont::writeTables(const SubsetProgram& program) const {
    WrittenTables tables;
    tables.name = baseFontName();
    tables.widths = widths();
    tables.toUnicode = deflateSized(toUnicodeCMap(), 1);
    // TrueType only: the map holds two bytes per code, big-endian, at offset twice the code. Code
    // 3 with new glyph 0x0105 puts 01 05 at bytes 6 and 7.
    if (!cff_) {
        std::string map;
        for (unsigned glyph : program.glyphOfCode) {
            map += static_cast<char>((glyph >> 8) & 0xFF);
            map += static_cast<char>(glyph & 0xFF);
        }
        tables.cidToGid = deflateSized(map, 1);
    }
    if (listCids_) {
        tables.cidSet = deflateSized(cidSet(), 1);
    }
    return tables;
}

QPDFObjectHandle EmbeddedFont::descriptor(QPDF& pdf, const SubsetProgram& program,
                                          const WrittenTables& tables) {
    const std::string& name = tables.name;
    const std::string head = tableOf(hbFace_, HB_TAG('h', 'e', 'a', 'd'));
    const auto* h = head.data();
    const auto n = static_cast<unsigned>(head.size());
    QPDFObjectHandle box = QPDFObjectHandle::newArray();
    // xMin, yMin, xMax and yMax of the head table, as signed units at bytes 36 to 42. A missing
    // table reads as zeros.
    for (unsigned at : {36u, 38u, 40u, 42u}) {
        box.appendItem(number(toThousandths(readInt16(h, n, at))));
    }
    hb_position_t ascent = 0, descent = 0;
    // HarfBuzz supplies a fallback value where the face lacks these metrics.
    hb_ot_metrics_get_position_with_fallback(font_, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascent);
    hb_ot_metrics_get_position_with_fallback(font_, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER,
                                             &descent);
    // The angle the font states ('post' table, 16.16 fixed point); measuring the outlines for
    // it would cost more than the whole stamp.
    hb_blob_t* post = hb_face_reference_table(hbFace_, HB_TAG('p', 'o', 's', 't'));
    unsigned postLength = 0;
    const char* postData = hb_blob_get_data(post, &postLength);
    // An angle of -12.0 is stored as 0xFFF40000; as a signed 32-bit value that is -786432, and
    // dividing by 65536 gives -12. A missing post table gives 0.
    const double italicAngle =
        postData ? static_cast<std::int32_t>(readUint16(postData, postLength, 4) << 16 |
                                             readUint16(postData, postLength, 6)) /
                       65536.0
                 : 0;
    hb_blob_destroy(post);

    QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
    d.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
    d.replaceKey("/FontName", QPDFObjectHandle::newName("/" + name));
    // Symbolic: the glyphs are addressed by id, not through a standard character set.
    d.replaceKey("/Flags", QPDFObjectHandle::newInteger(italicAngle != 0 ? 4 + 64 : 4));
    d.replaceKey("/FontBBox", box);
    d.replaceKey("/ItalicAngle", number(italicAngle));
    d.replaceKey("/Ascent", number(toThousandths(ascent)));
    d.replaceKey("/Descent", number(toThousandths(descent)));
    d.replaceKey("/CapHeight", number(capHeight()));
    // StemV must appear in a font descriptor; it is written as a fixed 80, not measured.
    d.replaceKey("/StemV", QPDFObjectHandle::newInteger(80));
    if (listCids_) {
        d.replaceKey("/CIDSet", compressedStream(pdf, tables.cidSet));
    }
    QPDFObjectHandle file = pdf.newStream();
    file.replaceStreamData(program.deflated, QPDFObjectHandle::newName("/FlateDecode"),
                           QPDFObjectHandle::newNull());
    // CFF outlines go in /FontFile3 with a subtype: /OpenType when embedsOpenType holds, otherwise
    // /CIDFontType0C for the bare CFF. TrueType outlines go in /FontFile2, whose /Length1 is the
    // uncompressed length.
    if (cff_) {
        file.getDict().replaceKey(
            "/Subtype",
            QPDFObjectHandle::newName(embedsOpenType() ? "/OpenType" : "/CIDFontType0C"));
        d.replaceKey("/FontFile3", file);
    } else {
        file.getDict().replaceKey(
            "/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(program.length)));
        d.replaceKey("/FontFile2", file);
    }
    return pdf.makeIndirectObject(d);
}

// One bit for each CID from 0, the highest bit of the first byte for CID 0: set for .notdef
// and every code used.
std::string EmbeddedFont::cidSet() const {
    // The set is sized to cover the highest code, so codes up to 15 take two bytes. CID 0 is
    // always set, and code 9 sets bit 0x40 of byte 1.
    const unsigned last = glyphOfCode_.empty() ? 0 : glyphOfCode_.rbegin()->first;
    std::string bits(last / 8 + 1, '\0');
    bits[0] = static_cast<char>(0x80);
    for (const auto& [code, glyph] : glyphOfCode_) {
        bits[code / 8] = static_cast<char>(bits[code / 8] | (0x80 >> (code % 8)));
    }
    return bits;
}

// [first [w1 w2 ...] ...] over runs of consecutive codes.
std::vector<WrittenTables::WidthRun> EmbeddedFont::widths() const {
    // glyphOfCode_ is in code order, so codes 1, 2, 3 and 7 give two runs, [1 [w1 w2 w3] 7 [w7]].
    std::vector<WrittenTables::WidthRun> runs;
    unsigned next = 0;
    for (const auto& [code, glyph] : glyphOfCode_) {
        if (runs.empty() || code != next) {
            runs.push_back({code, {}});
        }
        runs.back().widths.push_back(formatNumber(width(glyph)));
        next = code + 1;
    }
    return runs;
}

std::string EmbeddedFont::toUnicodeCMap() const {
    std::string entries;
    int count = 0;
    std::string map;
    auto flush = [&] {
        if (count > 0) {
            map += std::to_string(count) + " beginbfchar\n" + entries + "endbfchar\n";
        }
        entries.clear();
        count = 0;
    };
    // Entries are written in blocks of at most 100, the limit for one bfchar block. Each entry
    // maps a two-byte code to its text in UTF-16.
    for (const auto& [code, text] : textOfCode_) {
        entries += "<" + hexGlyph(code) + "> <" + utf16Hex(text) + ">\n";
        if (++count == 100) {
            flush();
        }
    }
    flush();
    // The code space spans the full two-byte range <0000> to <FFFF>, matching Identity-H.
    return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
           map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

void EmbeddedFont::write(QPDF& pdf, TextObjects* asText) {
    if (!dictionary_.isInitialized()) {
        return;
    }
    // The serialized objects are cached only when the caller collects text and the font has a key.
    // On a cache hit the kept text is placed under fresh numbers and nothing is built.
    const std::string key = tablesKey();
    const bool keepsText = asText && !key.empty();
    if (keepsText && placeKeptObjects(pdf, key, *asText)) {
        return;
    }
    makeObjects(pdf, key);
    if (keepsText) {
        // Written from the text made here, the objects are serialized once, not twice.
        std::vector<QPDFObjGen> ids;
        ObjectGroupText text = textOfGroup(dictionary_, &ids);
        const std::size_t bytes = key.size() + text.bytes();
        asText->add(loaded_->objects_.insert(key, std::move(text), bytes), std::move(ids));
    }
}

// The numbers are reserved in the order the objects were made, so the document is written
// with the same numbers, and so the same bytes, as when they are made again.
bool EmbeddedFont::placeKeptObjects(QPDF& pdf, const std::string& key, TextObjects& asText) {
    std::shared_ptr<const ObjectGroupText> kept = loaded_->objects_.find(key);
    if (!kept) {
        return false;
    }
    // The font dictionary keeps its own number and comes first. Each further kept object gets an
    // empty placeholder made now, which reserves a number for the kept text to be written under.
    std::vector<QPDFObjGen> ids{dictionary_.getObjGen()};
    for (std::size_t i = 1; i < kept->objects.size(); ++i) {
        ids.push_back(pdf.makeIndirectObject(QPDFObjectHandle::newDictionary()).getObjGen());
    }
    asText.add(std::move(kept), std::move(ids));
    return true;
}

void EmbeddedFont::makeObjects(QPDF& pdf, const std::string& key) {
    // The subset is made before the tables, because the tables' CIDToGIDMap is built from the
    // subset's renumbered glyphs.
    const std::shared_ptr<const SubsetProgram> program = subset();
    const std::shared_ptr<const WrittenTables> written = tables(*program, key);
    const std::string& name = written->name;
    QPDFObjectHandle systemInfo = QPDFObjectHandle::newDictionary();
    systemInfo.replaceKey("/Registry", QPDFObjectHandle::newString("Adobe"));
    systemInfo.replaceKey("/Ordering", QPDFObjectHandle::newString("Identity"));
    systemInfo.replaceKey("/Supplement", QPDFObjectHandle::newInteger(0));
    QPDFObjectHandle cidFont = QPDFObjectHandle::newDictionary();
    cidFont.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    // The subtype is CIDFontType0 for CFF outlines and CIDFontType2 for TrueType. The ordering is
    // Identity because codes are CIDs, not characters of a registered collection.
    cidFont.replaceKey("/Subtype",
                       QPDFObjectHandle::newName(cff_ ? "/CIDFontType0" : "/CIDFontType2"));
    cidFont.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + name));
    cidFont.replaceKey("/CIDSystemInfo", systemInfo);
    cidFont.replaceKey("/FontDescriptor", descriptor(pdf, *program, *written));
    QPDFObjectHandle widthArray = QPDFObjectHandle::newArray();
    // Each run becomes its first code followed by an array of its widths, kept as the text they
    // were formatted to.
    for (const WrittenTables::WidthRun& run : written->widths) {
        widthArray.appendItem(QPDFObjectHandle::newInteger(run.first));
        QPDFObjectHandle group = QPDFObjectHandle::newArray();
        for (const std::string& width : run.widths) {
            group.appendItem(numberObject(width));
        }
        widthArray.appendItem(group);
    }
    cidFont.replaceKey("/W", widthArray);
    if (!cff_) {
        // Only TrueType needs a map from CID to glyph. CFF reaches its glyphs by CID, or, when not
        // CID-keyed, by glyph ids that subsetting kept unchanged.
        cidFont.replaceKey("/CIDToGIDMap", compressedStream(pdf, written->cidToGid));
    }

    dictionary_.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    dictionary_.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type0"));
    // With Identity-H each two-byte code in the content is the CID itself, and a CFF font's
    // BaseFont takes the CMap's name as a suffix.
    dictionary_.replaceKey("/BaseFont",
                           QPDFObjectHandle::newName("/" + name + (cff_ ? "-Identity-H" : "")));
    dictionary_.replaceKey("/Encoding", QPDFObjectHandle::newName("/Identity-H"));
    QPDFObjectHandle descendants = QPDFObjectHandle::newArray();
    descendants.appendItem(pdf.makeIndirectObject(cidFont));
    dictionary_.replaceKey("/DescendantFonts", descendants);
    dictionary_.replaceKey("/ToUnicode", compressedStream(pdf, written->toUnicode));
}

} // namespace cpdf
