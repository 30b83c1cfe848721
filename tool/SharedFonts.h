#pragma once

// What a process that stamps many files keeps from one file to the next: the installed fonts
// found for each look-up (fontconfig's configuration is read at most once), the font faces
// loaded, with what HarfBuzz has prepared for them, and the lines of text shaped in them.
// Nothing in it depends on a document.

#include "BoundedCache.h"
#include "EmbeddedFont.h"
#include "FontFinder.h"
#include "StampFonts.h"

#include <string>

namespace cpdf {

class SharedFonts {
public:
    FontFinder& finder() { return finder_; }
    LoadedFaces& faces() { return faces_; }
    // Shaped lines by their text and what else their shape depends on (StampFonts).
    BoundedCache<std::string, ShapedLine>& shapedLines() { return shapedLines_; }
    // Writes new look-ups to the file kept between processes, so a worker that is ended
    // early has still shared what it found.
    void rememberLookups() { finder_.saveLookups(); }

private:
    FontFinder finder_;
    LoadedFaces faces_;
    // A line of a stamp takes a few kilobytes: enough for the lines of many different stamps.
    BoundedCache<std::string, ShapedLine> shapedLines_{4u << 20};
};

} // namespace cpdf
