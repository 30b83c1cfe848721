#pragma once

// What a process that stamps many files keeps from one file to the next: the installed fonts
// found for each look-up (fontconfig's configuration is read at most once) and the font faces
// loaded, with what HarfBuzz has prepared for them. Nothing in it depends on a document.

#include "EmbeddedFont.h"
#include "FontFinder.h"

namespace cpdf {

class SharedFonts {
public:
    FontFinder& finder() { return finder_; }
    LoadedFaces& faces() { return faces_; }
    // Writes new look-ups to the file kept between processes, so a worker that is ended
    // early has still shared what it found.
    void rememberLookups() { finder_.saveLookups(); }

private:
    FontFinder finder_;
    LoadedFaces faces_;
};

} // namespace cpdf
