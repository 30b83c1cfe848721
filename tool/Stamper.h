#pragma once

// Stamps a text onto every page of one PDF file and writes the result safely. A run reads as
// open the input, prepare the font, stamp each page, write the output.

#include "AppendedUpdate.h"
#include "ContentWrapping.h"
#include "Layout.h"
#include "Messages.h"
#include "ReaderWarnings.h"
#include "StampFonts.h"
#include "StampOptions.h"
#include "StampText.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cpdf {

class Stamper {
public:
    // Warnings (such as a rebuilt page tree) go to the given stream, one line each, in the
    // form Messages.h describes.
    Stamper(StampOptions options, std::ostream& messages);
    ~Stamper();

    // Reads the input, stamps every page and writes the output; throws Failure. On any failure
    // no output file is left behind and an existing file of the output's name is unchanged.
    void run();

    int pageCount() const { return static_cast<int>(pages_.size()); }
    // The first Bates number not used, where the text holds %Bates.
    std::optional<long long> nextBates() const;

private:
    // A run makes one pass over the document, or more where a pass finds it cannot finish:
    // an appended update of a file that shows damage only while being stamped becomes a full
    // copy; a file whose object numbers leave no room for the stamp's objects is renumbered.
    enum class Pass { MayAppend, FullCopy, Renumbered };

    std::optional<Pass> stampAndWrite(Pass pass);
    void reset();
    void open(Pass pass);
    void renumber();
    void prepareNewObjects();
    QPDF& newObjects();
    QPDFObjectHandle inDocument(QPDFObjectHandle made);
    void warnCertification();
    void warnAfterStamping();
    std::vector<int> selectedPages() const;
    void checkBatesRange(std::size_t pages) const;
    void stampOnlyPage(const std::vector<int>& selected);
    void isolatePage(int number);
    void prepareTextContext();
    // The input's document: with -only-page the one the page came from, else the one stamped.
    QPDF& wholeDocument() { return source_ ? *source_ : *pdf_; }
    bool reuseKeptDocument();
    void keepDocument();
    void prepareFont();
    void stampPage(QPDFPageObjectHelper& page, int number);
    void write();

    std::vector<EncodedLine> encodeLines(int number);
    Placement place(QPDFPageObjectHelper& page, const std::vector<EncodedLine>& lines);
    struct ResourceNames {
        std::map<int, std::string> fonts; // the standard font under -1, embedded ones by index
        std::string state;                // the opacity's graphics state; empty for none
    };
    ResourceNames addResources(QPDFPageObjectHelper& page, const std::vector<EncodedLine>& lines);
    void wrapContents(QPDFPageObjectHelper& page, int number, QPDFObjectHandle ownResources,
                      const ResourceNames& names, const std::vector<EncodedLine>& lines,
                      const std::vector<Matrix>& matrices);
    QPDFObjectHandle isolatingStream(QPDFPageObjectHelper& page, QPDFObjectHandle form);
    bool canAppendUpdate();
    std::string neededVersion() const;
    void warnTextLargerThanPages();
    void warnAboutFullCopy();
    bool hasSignatures() const;

    StampOptions options_;
    Warnings warnings_;
    ReaderWarnings readerWarnings_;
    std::shared_ptr<Buffer> renumbered_; // the renumbered document pdf_ reads; outlives it
    std::unique_ptr<QPDF> pdf_;
    // With -only-page: the input, whose page pdf_ (a document of that page alone) copied.
    std::unique_ptr<QPDF> source_;
    std::vector<QPDFPageObjectHelper> sourcePages_; // its pages, found when it was read
    // Where new objects are made while an update is to be appended (see prepareNewObjects).
    std::unique_ptr<QPDF> scratch_;
    std::string scratchBytes_;
    std::set<QPDFObjGen> standIns_;
    std::optional<LastSection> lastSection_;     // set while an update is to be appended
    std::optional<ObjectEncryption> encryption_; // the input's, where the update encrypts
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
    std::map<std::string, QPDFObjectHandle> isolatingStreams_;
    std::vector<int> pagesTooSmall_;
    std::map<std::string, std::vector<int>> isolatedPages_; // by why their content is broken
    unsigned long long isolationBudget_ = 0;
    bool anyInk_ = false;
    bool transparencyInPdfa_ = false;
    QPDFObjectHandle opacityState_;
    long long stampedPages_ = 0;
    // What an appended update must hold: the page objects the stamp changed. New objects are
    // found from them.
    std::vector<QPDFObjGen> changedObjects_;
    bool openedCleanly_ = false; // no repair, no rebuilt page tree, no warning
    std::size_t damageWhileStamping_ = 0;
    bool isolationNeedsFullCopy_ = false; // a page's broken content, in an appended update
};

} // namespace cpdf
