#pragma once

// Finds the pages of a document: through its page tree where that is sound, through a rebuilt
// flat tree where the tree is damaged (entries that are not pages, a loop, nesting deeper than
// a recursive walk survives), and among the file's objects where recovery lost the tree.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <iosfwd>
#include <string>
#include <vector>

namespace cpdf {

// The pages to stamp, in order, every one a page dictionary. Warnings name what was rebuilt
// and each entry of the tree that is not a page and is left out. Throws
// Failure(UnreadableInput) when the document has no page. rebuilt tells whether the document's
// page tree was replaced.
std::vector<QPDFPageObjectHelper> findPages(QPDF& pdf, const std::string& input,
                                            std::ostream& warnings, bool& rebuilt);

} // namespace cpdf
