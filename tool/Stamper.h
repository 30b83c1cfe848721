#pragma once

// Stamps a text onto every page of one PDF file and writes the result safely. A run reads as
// open the input, prepare the font, stamp each page, write the output.

#include "ContentWrapping.h"
#include "Layout.h"
#include "StampFonts.h"
#include "StampOptions.h"
#include "StampText.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cpdf {

class Stamper {
public:
    // Warnings (such as a rebuilt page tree) go to the given stream.
    Stamper(StampOptions options, std::ostream& warnings);
    ~Stamper();

    // Reads the input, stamps every page and writes the output; throws Failure. On any failure
    // no output file is left behind and an existing file of the output's name is unchanged.
    void run();

    int pageCount() const { return static_cast<int>(pages_.size()); }

private:
    void open();
    void prepareFont();
    void stampPage(QPDFPageObjectHelper& page, int number);
    void write();

    std::vector<EncodedLine> encodeLines(int number);
    Placement place(QPDFPageObjectHelper& page, const std::vector<EncodedLine>& lines);
    std::map<int, std::string> addFontResources(QPDFPageObjectHelper& page,
                                                const std::vector<EncodedLine>& lines);
    void wrapContents(QPDFPageObjectHelper& page, const std::map<int, std::string>& fontResources,
                      const std::vector<EncodedLine>& lines, const std::vector<Matrix>& matrices);
    void warnTextLargerThanPages() const;

    StampOptions options_;
    std::ostream& warnings_;
    QPDF pdf_;
    std::vector<QPDFPageObjectHelper> pages_;
    std::unique_ptr<StampFonts> fonts_;
    QPDFObjectHandle standardFont_;
    PageTextContext textContext_;
    std::unique_ptr<SaveDepthScanner> scanner_;
    // Before each page's content a stream saves the graphics state (once, or more often for
    // content that restores more states than it saves); it is shared by all pages that need
    // the same number. Stamp streams are shared between pages whose stamp is identical.
    std::map<long long, QPDFObjectHandle> saveStreams_;
    std::map<std::string, QPDFObjectHandle> stampStreams_;
    std::vector<int> pagesTooSmall_;
};

} // namespace cpdf
