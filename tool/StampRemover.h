#pragma once

// Takes off every stamp this program made (see StampMarking.h) and nothing else. Where the
// stamps are appended updates that nothing came after, each is cut away, after checking that
// the file ends with it, and the result is the bytes the file had before: a signed document
// is its signed self again. Stamps that cannot be cut away (written into a full copy, or
// followed by another update) are taken out of the pages: their streams and annotations are
// dropped, a page's content drawn apart becomes its content again, and the copy written has
// the pages' own content as it was.

#include "Messages.h"
#include "ReaderWarnings.h"
#include "StampOptions.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace cpdf {

class StampRemover {
public:
    StampRemover(StampOptions options, std::ostream& messages);

    // Writes the input without its stamps to the output; throws Failure, with
    // ExitCode::NothingToDo where the input has no stamp of this program.
    void run();

private:
    std::string readInput() const;
    std::optional<std::size_t> stampUpdateStart(std::string_view bytes);
    std::size_t removeFromPages(QPDF& pdf);
    bool removeFromContents(QPDFPageObjectHelper& page);
    bool removeAnnotations(QPDFPageObjectHelper& page);
    void writeBytes(std::string_view bytes);

    StampOptions options_;
    Warnings warnings_;
    ReaderWarnings readerWarnings_;
};

} // namespace cpdf
