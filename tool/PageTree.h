#pragma once

// Finds the pages of a document: through its page tree where that is sound, through a rebuilt
// flat tree where the tree is damaged (entries that are not pages, a loop, nesting deeper than
// a recursive walk survives, wrong page counts), and among the file's objects where recovery
// lost the tree. An entry is a node when it has /Kids and a page when it has what a page shows
// (content, boxes, resources) without /Kids, whatever its /Type says.

#include "Messages.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cstddef>
#include <vector>

namespace cpdf {

// Bounds on the pages of one document, so that a small hostile file cannot take the machine's
// memory: a page tree can list one page object a million times in a few megabytes, and each
// page listed costs the stamp objects of its own. No real document comes near them.
constexpr std::size_t kMostPages = 100000;
// The same page object listed again: each repetition becomes a page of its own, a copy.
constexpr std::size_t kMostRepeatedPages = 10000;

// The pages to stamp, in order, every one a page dictionary. Warnings name what was rebuilt
// and each entry of the tree that is not a page and is left out. Throws
// Failure(UnreadableInput) naming warnings.file() when the document has no page or more pages
// than the bounds allow. rebuilt tells whether the document's page tree was replaced.
std::vector<QPDFPageObjectHelper> findPages(QPDF& pdf, Warnings& warnings, bool& rebuilt);

} // namespace cpdf
