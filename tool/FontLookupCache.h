#pragma once

// Remembers between runs which installed font file answered which font look-up, so that a run
// whose fonts were all looked up before does not load fontconfig's configuration at all
// (reading it costs more than stamping a small file). Only found fonts are remembered; an
// entry counts while its font file keeps its size and time, and the whole file is forgotten
// when the font configuration or the installed fonts change.

#include "FontFinder.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace cpdf {

class FontLookupCache {
public:
    // An empty path keeps nothing between runs.
    explicit FontLookupCache(std::filesystem::path file);

    std::optional<FontFace> find(const std::string& key);
    void remember(const std::string& key, const FontFace& face);
    // Writes the file if anything new was remembered; failures are ignored.
    void save();

    // $XDG_CACHE_HOME/velatrix/cpdf-fonts, or ~/.cache/velatrix/cpdf-fonts; empty when
    // neither is known.
    static std::filesystem::path defaultFile();

private:
    struct Entry {
        FontFace face;
        std::string fileStamp;
    };

    void load();

    std::filesystem::path file_;
    std::string configurationStamp_;
    std::map<std::string, Entry> entries_;
    bool loaded_ = false;
    bool changed_ = false;
};

} // namespace cpdf
