#pragma once

// Stamps a text onto every page of one PDF file and writes the result safely. A run reads as
// open the input, prepare the font, stamp each page, write the output.

#include "AppendedUpdate.h"
#include "ContentWrapping.h"
#include "Layout.h"
#include "Messages.h"
#include "ReaderWarnings.h"
#include "StampFonts.h"
#include "StampMarking.h"
#include "StampOptions.h"
#include "StampText.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <functional>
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
    // `fonts`, where given, holds the fonts found and loaded for earlier files of the same
    // process (not owned).
    Stamper(StampOptions options, std::ostream& messages, SharedFonts* fonts = nullptr);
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
    // copy, or for a signed file an update that carries the damaged objects again (see
    // SignedRevision.h); a file whose object numbers leave no room for the stamp's objects is
    // renumbered.
    enum class Pass { MayAppend, AppendAfterRepair, FullCopy, Renumbered };

    std::optional<Pass> stampAndWrite(Pass pass);
    void reset();
    void open(Pass pass);
    void openProtected(const std::string& input);
    void renumber();
    void prepareNewObjects();
    QPDF& newObjects();
    QPDFObjectHandle inDocument(QPDFObjectHandle made);
    QPDFObjectHandle newObjectOfInput(QPDFObjectHandle object);
    void warnCertification();
    std::optional<int> certificationPermission() const;
    void warnAfterStamping();
    std::vector<int> selectedPages() const;
    void checkBatesRange(std::size_t pages) const;
    void prepareFont();
    void stampPage(QPDFPageObjectHelper& page, int number);
    void write();

    // The stamp as laid out on a page: its lines in the stamp's fonts and where they go.
    struct StampLayout {
        std::string key; // the text and the frame it was laid out for
        std::vector<EncodedLine> lines;
        Placement placement;
    };
    const StampLayout& layoutFor(int number, const PageFrame& frame);
    std::vector<EncodedLine> encodeLines(const std::string& text);
    Placement place(const PageFrame& frame, const std::vector<EncodedLine>& lines);
    struct ResourceNames {
        std::map<int, std::string> fonts; // the standard font under -1, embedded ones by index
        std::string state;                // the opacity's graphics state; empty for none
    };
    ResourceNames addResources(QPDFPageObjectHelper& page, QPDFObjectHandle resources,
                               const std::vector<EncodedLine>& lines);
    ResourceNames stampResources(QPDFObjectHandle& resources,
                                 const std::vector<EncodedLine>& lines);
    ResourceNames addStampResources(QPDFObjectHandle resources,
                                    const std::vector<EncodedLine>& lines,
                                    const std::function<QPDFObjectHandle(QPDFObjectHandle)>& refer);
    void annotate(QPDFPageObjectHelper& page, const std::vector<EncodedLine>& lines,
                  const std::vector<Matrix>& matrices);
    void wrapContents(QPDFPageObjectHelper& page, int number, QPDFObjectHandle ownResources,
                      const ResourceNames& names, const StampLayout& layout);
    QPDFObjectHandle stampStream(const ResourceNames& names, const StampLayout& layout,
                                 long long closings);
    QPDFObjectHandle isolatingStream(QPDFPageObjectHelper& page, QPDFObjectHandle form);
    QPDFObjectHandle newStampStream(const std::string& content, StampPart part);
    bool canAppendUpdate(Pass pass);
    bool canAppendAfterRepair();
    std::string neededVersion() const;
    void warnTextLargerThanPages();
    void warnAboutFullCopy();

    StampOptions options_;
    Warnings warnings_;
    ReaderWarnings readerWarnings_;
    std::shared_ptr<Buffer> renumbered_; // the renumbered document pdf_ reads; outlives it
    std::unique_ptr<QPDF> pdf_;
    // Where new objects are made while an update is to be appended (see prepareNewObjects).
    std::unique_ptr<QPDF> scratch_;
    std::string scratchBytes_;
    std::set<QPDFObjGen> standIns_;
    std::set<QPDFObjGen> newOfInput_;        // new objects the input holds (see newObjectOfInput)
    std::optional<LastSection> lastSection_; // set while an update is to be appended
    std::optional<ObjectEncryption> encryption_; // the input's, where the update encrypts
    std::vector<QPDFPageObjectHelper> pages_;
    SharedFonts* sharedFonts_;
    std::unique_ptr<StampFonts> fonts_;
    QPDFObjectHandle standardFont_;
    PageTextContext textContext_;
    std::unique_ptr<SaveDepthScanner> scanner_;
    // Before each page's content a stream saves the graphics state (once, or more often for
    // content that restores more states than it saves); it is shared by all pages that need
    // the same number. Stamp streams are shared between pages whose stamp is identical.
    std::map<long long, QPDFObjectHandle> saveStreams_;
    std::map<std::string, QPDFObjectHandle> stampStreams_;
    // Pages with the same text and frame share one layout, and with the same resource names
    // and closing restores one stamp stream, each made once (a bounded number remembered).
    std::map<std::string, StampLayout> layouts_;
    std::map<std::string, QPDFObjectHandle> stampsByLayout_;
    std::map<std::string, QPDFObjectHandle> isolatingStreams_;
    // Pages that share a resource dictionary share its copy with the stamp's resources, for
    // the same fonts (by index, in the order the stamp uses them).
    struct SharedResources {
        QPDFObjectHandle resources;
        ResourceNames names;
    };
    std::map<std::pair<QPDFObjGen, std::vector<int>>, SharedResources> sharedResources_;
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
    bool pageTreeRebuilt_ = false;
    // A signed file's objects its cross-references do not lead to: the update carries them.
    std::vector<QPDFObjGen> repairedObjects_;
    std::size_t damageWhileStamping_ = 0;
    bool isolationNeedsFullCopy_ = false; // a page's broken content, in an appended update
};

} // namespace cpdf
