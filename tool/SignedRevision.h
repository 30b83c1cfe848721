#pragma once

// A signed document that needed repair to open can still get an appended update where its
// last revision reads through its own cross-references, the damage lying only after it (zero
// bytes padding the file) or in single entries that point beside their object. The update
// then carries those objects again, at offsets of its own, and the signed bytes stay as they
// are.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>

#include <optional>
#include <string>
#include <vector>

namespace cpdf {

// Whether the document holds a signature, found through the interactive form's fields (a
// bounded walk: the field tree may loop).
bool hasSignatures(QPDF& pdf);

// The objects of the input's first `end` bytes that their cross-reference entries do not lead
// to; nothing where those bytes cannot be read through their cross-references at all (no
// usable section, a broken trailer).
std::optional<std::vector<QPDFObjGen>> objectsMisplaced(const std::string& input, long long end);

} // namespace cpdf
