/*
 * Finds installed font files for text in a given style or for one of the standard fonts, with one
 * build for Windows and another for other systems. Elsewhere, faceCovering first checks the
 * per-run map cache_. Both faceCovering and standardFace then check the FontLookupCache kept in
 * Platform. Only when those miss do they ask fontconfig, whose configuration Platform::config
 * loads on first need, and a face found there is recorded for later runs. On Windows, a fixed list
 * of files in the system font folder is tried for each style, and HarfBuzz checks that every
 * character has a glyph.
 */
#include "FontFinder.h"

#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#include <hb.h>

#include <cstdlib>
#include <filesystem>
#include <vector>
#else
#include "FontLookupCache.h"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <cstring>
#endif

namespace cpdf {

namespace {

// The look-up's key: style, needs and the characters, sorted, in hexadecimal.
std::string lookupKey(const FaceRequest& request, const char* family) {
    // The copy is sorted and its duplicates removed, so the key depends only on the set of
    // characters: "ba", "ab" and "aab" give the same key.
    std::u32string characters = request.characters;
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
    // For example, a bold upright sans request, TrueType only, in "ja", for 'A' and 'B' gives
    // "covering sans-serif 10t ja 41 42".
    std::string key = std::string("covering ") + family + " " + (request.style.bold ? "1" : "0") +
                      (request.style.italic ? "1" : "0") + (request.trueTypeOnly ? "t" : "") + " " +
                      (request.language.empty() ? "-" : request.language);
    // A char32_t needs at most eight hex digits, so with the space and terminator ten bytes are
    // enough.
    char hex[16];
    for (char32_t c : characters) {
        std::snprintf(hex, sizeof hex, " %X", static_cast<unsigned>(c));
        key += hex;
    }
    return key;
}

} // namespace

// Names that match neither test, such as Times and Symbol, keep the default Serif. "Bold",
// "Italic" and "Oblique" count anywhere in the name, so "Helvetica-BoldOblique" gives bold italic
// sans.
FontStyle styleOf(const StandardFont& font) {
    const std::string_view name = font.name;
    FontStyle style;
    if (name.starts_with("Helvetica") || name == "ZapfDingbats") {
        style.family = FontStyle::Family::Sans;
    } else if (name.starts_with("Courier")) {
        style.family = FontStyle::Family::Mono;
    }
    style.bold = name.find("Bold") != std::string_view::npos;
    style.italic = name.find("Italic") != std::string_view::npos ||
                   name.find("Oblique") != std::string_view::npos;
    return style;
}

#ifndef _WIN32

namespace {

// The Liberation family (TrueType) with the metrics of a standard font, or nullptr.
const char* trueTypeStandardFamily(std::string_view name) {
    // A null result for Symbol and ZapfDingbats makes standardFace answer nullopt when only
    // TrueType will do.
    if (name.starts_with("Times")) {
        return "Liberation Serif";
    }
    if (name.starts_with("Helvetica")) {
        return "Liberation Sans";
    }
    if (name.starts_with("Courier")) {
        return "Liberation Mono";
    }
    return nullptr;
}

// The URW base 35 family with the metrics of a standard font.
const char* standardFamily(std::string_view name) {
    if (name.starts_with("Times")) {
        return "Nimbus Roman";
    }
    if (name.starts_with("Helvetica")) {
        return "Nimbus Sans";
    }
    if (name.starts_with("Courier")) {
        return "Nimbus Mono PS";
    }
    if (name == "Symbol") {
        return "Standard Symbols PS";
    }
    // Every name not matched above falls through to this family, ZapfDingbats among them.
    return "D050000L";
}

} // namespace

// fontconfig reads its configuration and font caches only when a font is first looked for
// and the answer is not remembered from an earlier run: text in the standard fonts never pays
// for it, and text in other scripts seldom.
struct FontFinder::Platform {
    // Null both before the first load and after a failed one; tried tells the two apart, so a
    // failed load is not repeated.
    FcConfig* loaded = nullptr;
    bool tried = false;
    FontLookupCache lookups{FontLookupCache::defaultFile()};

    // Returns the same pointer on every call after the first, or null when fontconfig could not
    // load. Callers then fall back to what the lookup cache alone can answer.
    FcConfig* config() {
        if (!tried) {
            tried = true;
            loaded = FcInitLoadConfigAndFonts();
        }
        return loaded;
    }
};

namespace {

// Generic alias names, which fontconfig's configuration substitutes with concrete families.
const char* genericFamily(FontStyle::Family family) {
    switch (family) {
    case FontStyle::Family::Sans:
        return "sans-serif";
    case FontStyle::Family::Mono:
        return "monospace";
    default:
        return "serif";
    }
}

// The caller owns the returned pattern and must destroy it with FcPatternDestroy. FC_SCALABLE asks
// for outline fonts.
FcPattern* patternFor(const char* family, const FontStyle& style) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, style.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, style.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    return pattern;
}

// Only outline fonts that can be embedded as TrueType or CFF (TrueType alone if so asked).
std::optional<FontFace> embeddableFace(FcPattern* font, bool trueTypeOnly = false) {
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    int index = 0;
    // A match that lacks a file name or a font format cannot be embedded, so it is rejected.
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) {
        return std::nullopt;
    }
    const std::string_view kind = reinterpret_cast<const char*>(format);
    // "TrueType" is always accepted, and "CFF" only when trueTypeOnly is false.
    if (kind != "TrueType" && (kind != "CFF" || trueTypeOnly)) {
        return std::nullopt;
    }
    // A font of colour bitmaps alone (most emoji fonts) has nothing a PDF font can draw.
    FcBool outline = FcTrue;
    // A font that does not state FC_OUTLINE is treated as an outline font.
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline) {
        return std::nullopt;
    }
    // The face index stays 0 when FC_INDEX is absent; it selects the face inside a collection
    // file.
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    return FontFace{reinterpret_cast<const char*>(file), index};
}

// The kind of a family by its name: monospace, serif (Mincho, Song and Ming faces too), else
// sans.
FontStyle::Family familyKind(FcPattern* font) {
    FcChar8* name = nullptr;
    int spacing = FC_PROPORTIONAL;
    // Spacing stays proportional when the font does not state it.
    FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
    if (FcPatternGetString(font, FC_FAMILY, 0, &name) != FcResultMatch) {
        return FontStyle::Family::Sans;
    }
    std::string family = reinterpret_cast<const char*>(name);
    std::transform(family.begin(), family.end(), family.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto has = [&](const char* word) { return family.find(word) != std::string::npos; };
    // The order of the tests decides mixed names: "mono" wins over everything, and "sans" is
    // tested before "serif", so "sans serif" counts as sans.
    if (spacing == FC_MONO || has("mono")) {
        return FontStyle::Family::Mono;
    }
    if (has("sans") || has("gothic") || has("hei")) {
        return FontStyle::Family::Sans;
    }
    if (has("serif") || has("mincho") || has("song") || has("ming") || has("batang") ||
        has("myeongjo") || has("roman") || has("times")) {
        return FontStyle::Family::Serif;
    }
    // Family names with none of the words count as sans.
    return FontStyle::Family::Sans;
}

} // namespace

// platform_ is owned here and freed in the destructor; the header deletes copying, so there is one
// owner.
FontFinder::FontFinder() : platform_(new Platform) {}

// The look-ups are saved before anything is torn down, so faces found during the run persist. The
// config is destroyed only if it was loaded.
FontFinder::~FontFinder() {
    platform_->lookups.save();
    if (platform_->loaded) {
        FcConfigDestroy(platform_->loaded);
    }
    delete platform_;
}

void FontFinder::saveLookups() {
    platform_->lookups.save();
}

std::optional<FontFace> FontFinder::preferredFace(const FontStyle& style, bool trueTypeOnly) {
    // Same as a faceCovering request for the single character 'A' with no language, so it shares
    // that request's cache entry.
    return faceCovering({U"A", style, "", trueTypeOnly});
}

std::optional<FontFace> FontFinder::faceCovering(const FaceRequest& request) {
    const std::string key = lookupKey(request, genericFamily(request.style.family));
    // cache_ also keeps failed (nullopt) answers, so a failed search runs only once per run. The
    // persistent store gets found faces only.
    auto cached = cache_.find(key);
    if (cached != cache_.end()) {
        return cached->second;
    }
    // The persistent store is checked before config(), so when every answer was remembered,
    // fontconfig's configuration is never loaded.
    std::optional<FontFace> result = platform_->lookups.find(key);
    if (!result && platform_->config()) {
        FcPattern* pattern = patternFor(genericFamily(request.style.family), request.style);
        // The wanted set goes into the pattern to steer sorting, and is later used to test each
        // candidate for full coverage.
        FcCharSet* wanted = FcCharSetCreate();
        for (char32_t c : request.characters) {
            FcCharSetAddChar(wanted, c);
        }
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        if (!request.language.empty()) {
            FcPatternAddString(pattern, FC_LANG,
                               reinterpret_cast<const FcChar8*>(request.language.c_str()));
        }
        // fontconfig needs both substitution steps, in this order, before it sorts or matches a
        // pattern.
        FcConfigSubstitute(platform_->config(), pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult status = FcResultNoMatch;
        // Sorted by closeness to the pattern: the first that has all the characters and is of
        // the style's kind wins, else the first that has them all.
        FcFontSet* fonts = FcFontSort(platform_->config(), pattern, FcFalse, nullptr, &status);
        // The first embeddable covering face of any kind, used when none matches the requested
        // kind.
        std::optional<FontFace> firstCovering;
        // The loop stops as soon as a face of the requested kind is found.
        for (int i = 0; fonts && i < fonts->nfont && !result; ++i) {
            FcCharSet* charset = nullptr;
            if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
                FcCharSetIsSubset(wanted, charset) != FcTrue) {
                continue;
            }
            std::optional<FontFace> face = embeddableFace(fonts->fonts[i], request.trueTypeOnly);
            if (!face) {
                continue;
            }
            // For example, with a serif request, a sans face that covers everything and sorts
            // first becomes firstCovering. A serif face that covers everything and comes later
            // becomes the result.
            if (familyKind(fonts->fonts[i]) == request.style.family) {
                result = face;
            } else if (!firstCovering) {
                firstCovering = face;
            }
        }
        if (!result) {
            result = firstCovering;
        }
        // FcFontSort may return no set, so the set is destroyed only when there is one.
        if (fonts) {
            FcFontSetDestroy(fonts);
        }
        FcCharSetDestroy(wanted);
        FcPatternDestroy(pattern);
        if (result) {
            // Only found faces are stored between runs; a miss is searched again in the next run.
            platform_->lookups.remember(key, *result);
        }
    }
    // emplace stores the answer, even nullopt, for the rest of the run.
    cache_.emplace(key, result);
    return result;
}

std::optional<FontFace> FontFinder::standardFace(const StandardFont& font, bool trueTypeOnly) {
    const char* family =
        trueTypeOnly ? trueTypeStandardFamily(font.name) : standardFamily(font.name);
    if (!family) {
        return std::nullopt;
    }
    // Keys begin with "standard", while faceCovering keys begin with "covering", so both kinds
    // share one store without clashing.
    const std::string lookup = "standard " + std::string(family) + " " + std::string(font.name);
    if (std::optional<FontFace> remembered = platform_->lookups.find(lookup)) {
        return remembered;
    }
    if (!platform_->config()) {
        return std::nullopt;
    }
    // Asks for the concrete family name, with weight and slant taken from the standard font's
    // name.
    FcPattern* pattern = patternFor(family, styleOf(font));
    FcConfigSubstitute(platform_->config(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult status = FcResultNoMatch;
    FcPattern* match = FcFontMatch(platform_->config(), pattern, &status);
    std::optional<FontFace> result;
    FcChar8* found = nullptr;
    // fontconfig always answers with something; only the family itself will do.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
        std::strcmp(reinterpret_cast<const char*>(found), family) == 0) {
        // Called without trueTypeOnly, so either accepted format passes here.
        result = embeddableFace(match);
    }
    if (result) {
        platform_->lookups.remember(lookup, *result);
    }
    if (match) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return result;
}

#else // Windows: the fonts that come with the system, in the system font folder.

// Holds only the system font folder; nothing is stored between runs on Windows.
struct FontFinder::Platform {
    std::filesystem::path folder;
};

namespace {

// The first entry is the style-specific variant, and the rest are fallbacks for other scripts. The
// list order decides which file wins when several show all the characters.
std::vector<const char*> candidateFiles(const FontStyle& style) {
    const bool b = style.bold, i = style.italic;
    switch (style.family) {
    case FontStyle::Family::Sans:
        return {b ? (i ? "arialbi.ttf" : "arialbd.ttf") : (i ? "ariali.ttf" : "arial.ttf"),
                "segoeui.ttf",
                "tahoma.ttf",
                "msyh.ttc",
                "yugothm.ttc",
                "malgun.ttf",
                "seguisym.ttf",
                "nirmala.ttf",
                "leelawui.ttf"};
    case FontStyle::Family::Mono:
        return {b ? (i ? "courbi.ttf" : "courbd.ttf") : (i ? "couri.ttf" : "cour.ttf"),
                "consola.ttf",
                "msgothic.ttc",
                "simsun.ttc",
                "malgun.ttf",
                "seguisym.ttf",
                "nirmala.ttf"};
    default:
        return {b ? (i ? "timesbi.ttf" : "timesbd.ttf") : (i ? "timesi.ttf" : "times.ttf"),
                "cambria.ttc",
                "simsun.ttc",
                "yumin.ttf",
                "batang.ttc",
                "tahoma.ttf",
                "seguisym.ttf",
                "nirmala.ttf",
                "leelawui.ttf"};
    }
}

bool showsAll(const std::filesystem::path& file, const std::u32string& characters) {
    // A missing or unreadable file yields no blob, so that candidate is skipped.
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.string().c_str());
    if (!blob) {
        return false;
    }
    // Only face 0 is tested, which matches the index 0 that faceCovering returns.
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    bool found = true;
    for (char32_t c : characters) {
        hb_codepoint_t glyph = 0;
        // After the first missing glyph, && stops further lookups; an empty character string
        // counts as shown.
        found = found && hb_font_get_nominal_glyph(font, c, &glyph);
    }
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return found;
}

} // namespace

FontFinder::FontFinder() : platform_(new Platform) {
    // If WINDIR is not set, the usual system folder is used.
    const char* windows = std::getenv("WINDIR");
    platform_->folder = std::filesystem::path(windows ? windows : "C:\\Windows") / "Fonts";
}

FontFinder::~FontFinder() {
    delete platform_;
}

// Nothing is kept between runs on Windows, so there is nothing to save.
void FontFinder::saveLookups() {}

std::optional<FontFace> FontFinder::preferredFace(const FontStyle& style, bool trueTypeOnly) {
    return faceCovering({U"A", style, "", trueTypeOnly});
}

std::optional<FontFace> FontFinder::faceCovering(const FaceRequest& request) {
    const std::string key = lookupKey(request, "");
    auto cached = cache_.find(key);
    if (cached != cache_.end()) {
        return cached->second;
    }
    std::optional<FontFace> result;
    // The first candidate, in list order, that shows every character wins.
    for (const char* name : candidateFiles(request.style)) {
        const std::filesystem::path file = platform_->folder / name;
        if (showsAll(file, request.characters)) {
            result = FontFace{file.string(), 0};
            break;
        }
    }
    cache_.emplace(key, result);
    return result;
}

// trueTypeOnly is ignored, and the file is only checked for existence, not for glyphs.
std::optional<FontFace> FontFinder::standardFace(const StandardFont& font, bool) {
    // The metric-compatible Windows faces are the first candidates of each style.
    const std::filesystem::path file = platform_->folder / candidateFiles(styleOf(font)).front();
    std::error_code ec;
    // The error_code overload turns a failed check into "missing" instead of throwing.
    if (!std::filesystem::exists(file, ec)) {
        return std::nullopt;
    }
    return FontFace{file.string(), 0};
}

#endif

} // namespace cpdf
