#pragma once

// Stamps a text or a picture onto every page of one PDF file and writes the result safely. A
// run reads as open the input, prepare the font or the picture, stamp each page, write the
// output.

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

    // The input's page count (with -only-page too, where the page stamped is alone).
    int pageCount() const { return static_cast<int>((source_ ? sourcePages_ : pages_).size()); }
    // The first Bates number not used, where the text holds %Bates.
    std::optional<long long> nextBates() const;

    // After run(), in a process that ends right after it: the documents read are left for the
    // process's end to reclaim rather than freed object by object.
    void leaveDocumentsToProcessExit();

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
    // One stamp of the list as this pass draws it: what it made in the document once (fonts,
    // picture, graphics state) and what it found on the pages.
    struct PreparedStamp {
        const Stamp* stamp = nullptr;
        std::unique_ptr<StampFonts> fonts; // for a text
        QPDFObjectHandle standardFont;
        QPDFObjectHandle picture; // for a picture: its XObject, made once for all pages
        QPDFObjectHandle opacityState;
        long long stampedPages = 0; // so far, for %Bates
        std::vector<int> pagesTooSmall;
        bool anyInk = false;
    };

    std::vector<const Stamp*> stampList() const;
    std::vector<int> selectedPages() const;
    void failNoPageChosen();
    void checkBatesRange() const;
    void stampOnlyPage(const std::vector<int>& selected);
    long long pagesChosenBefore(const Stamp& stamp, int number) const;
    void isolatePage(int number);
    void prepareTextContext();
    // The input's document: with -only-page the one the page came from, else the one stamped.
    QPDF& wholeDocument() const { return source_ ? *source_ : *pdf_; }
    bool reuseKeptDocument();
    void keepDocument();
    void prepareStamps();
    void prepareFont(PreparedStamp& prepared);
    void stampPage(QPDFPageObjectHelper& page, int number);
    // What stamping a page made that a later page with the same stamps takes as it is: the
    // shared copy of the resources with the stamps' fonts, and the drawings. Per stamp drawn,
    // whether it fit and showed anything.
    struct StampedPage {
        struct DrawnStamp {
            std::size_t index;
            bool fits;
            bool anyInk;
        };
        std::vector<DrawnStamp> stamps;
        QPDFObjectHandle resources;
        std::vector<StampDrawing> under, over;
        // The /Contents made around each list of content streams (by their objects): pages
        // that also share their content take the same.
        std::map<std::vector<QPDFObjGen>, QPDFObjectHandle> contents;
    };
    std::optional<std::string> stampedPageKey(QPDFObjectHandle ownResources, const PageFrame& frame,
                                              int number,
                                              const std::vector<std::string>& texts) const;
    void takeStampedPage(QPDFPageObjectHelper& page, int number, QPDFObjectHandle ownResources,
                         StampedPage& same);
    std::string expandedText(const PreparedStamp& prepared, int number);
    std::string drawText(PreparedStamp& prepared, QPDFPageObjectHelper& page, int number,
                         const PageFrame& frame, const std::string& expanded,
                         std::string& stateName);
    std::string drawPicture(PreparedStamp& prepared, QPDFPageObjectHelper& page, int number,
                            const PageFrame& frame, std::string& stateName);
    // A picture stamp as placed on a page: the matrix its XObject is drawn with, and the box
    // it covers in default user space.
    struct PictureOnPage {
        Matrix matrix;
        Box box;
    };
    PictureOnPage placePicture(PreparedStamp& prepared, const PageFrame& frame, int number);
    std::string addOpacityState(const PreparedStamp& prepared, QPDFObjectHandle resources,
                                const std::function<QPDFObjectHandle(QPDFObjectHandle)>& refer);
    void write();

    // A text stamp as laid out on a page: its lines in the stamp's fonts and where they go.
    struct TextOnPage {
        std::vector<EncodedLine> lines;
        Placement placement;
    };
    TextOnPage layText(PreparedStamp& prepared, const PageFrame& frame, int number,
                       const std::string& text);
    std::vector<EncodedLine> encodeLines(PreparedStamp& prepared, const std::string& text);
    Placement place(const PreparedStamp& prepared, const PageFrame& frame,
                    const std::vector<EncodedLine>& lines);
    struct ResourceNames {
        std::map<int, std::string> fonts; // the standard font under -1, embedded ones by index
        std::string state;                // the opacity's graphics state; empty for none
    };
    ResourceNames addResources(const PreparedStamp& prepared, QPDFPageObjectHelper& page,
                               const std::vector<EncodedLine>& lines);
    ResourceNames addStampResources(const PreparedStamp& prepared, QPDFObjectHandle resources,
                                    const std::vector<EncodedLine>& lines,
                                    const std::function<QPDFObjectHandle(QPDFObjectHandle)>& refer);
    void shareResources(QPDFPageObjectHelper& page, QPDFObjectHandle original);
    void annotate(PreparedStamp& prepared, QPDFPageObjectHelper& page, int number,
                  const PageFrame& frame, const std::string& expanded);
    bool wrapContents(QPDFPageObjectHelper& page, int number, QPDFObjectHandle ownResources,
                      std::vector<QPDFObjectHandle> streams, const std::vector<StampDrawing>& under,
                      const std::vector<StampDrawing>& over);
    QPDFObjectHandle stampStream(const std::string& content);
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
    // With -only-page: the input, whose page pdf_ (a document of that page alone) copied.
    std::unique_ptr<QPDF> source_;
    std::vector<QPDFPageObjectHelper> sourcePages_; // its pages, found when it was read
    // Where new objects are made while an update is to be appended (see prepareNewObjects).
    std::unique_ptr<QPDF> scratch_;
    std::string scratchBytes_;
    std::set<QPDFObjGen> standIns_;
    std::set<QPDFObjGen> newOfInput_;        // new objects the input holds (see newObjectOfInput)
    TextObjects textObjects_;                // new objects written from kept text
    std::optional<LastSection> lastSection_; // set while an update is to be appended
    std::optional<ObjectEncryption> encryption_; // the input's, where the update encrypts
    std::vector<QPDFPageObjectHelper> pages_;
    SharedFonts* sharedFonts_;
    std::vector<PreparedStamp> stamps_; // in the order they are drawn
    PageTextContext textContext_;
    std::unique_ptr<SaveDepthScanner> scanner_;
    // Before each page's content a stream saves the graphics state (once, or more often for
    // content that restores more states than it saves); it is shared by all pages that need
    // the same number. Stamp streams are shared between pages whose stamp is identical.
    std::map<long long, QPDFObjectHandle> saveStreams_;
    std::map<std::string, QPDFObjectHandle> stampStreams_;
    std::map<std::string, StampedPage> stampedPages_; // by stampedPageKey()
    std::map<std::string, QPDFObjectHandle> isolatingStreams_;
    // Pages that shared a resource dictionary share its copy with the stamps' resources, where
    // the stamps added the same (by the original's number and the copy as written).
    std::map<std::string, QPDFObjectHandle> sharedResources_;
    std::map<std::string, std::vector<int>> isolatedPages_; // by why their content is broken
    unsigned long long isolationBudget_ = 0;
    bool transparencyInPdfa_ = false;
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
