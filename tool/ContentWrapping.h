#pragma once

// The page's own content is wrapped, never rewritten: a stream of saves (q) goes before it, and
// the stamp's stream, which first restores (Q) what those saves kept, after it. How many of
// each a page needs comes from counting the saves and restores of its content as it is decoded.

#include "Layout.h"
#include "SaveDepth.h"
#include "StampOptions.h"
#include "StampText.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cpdf {

// How many saves to put before a page's content and how many restores after it, so that the
// stamp starts from the state the page began with. Content that viewers stop reading early
// (see SaveDepth), or that saves or restores beyond any sensible nesting, is broken: wrapped,
// the stamp after it would be lost or misplaced, so the page's content is drawn apart, as a
// form of its own (see isolatedContent), and the stamp after it from the page's own state.
struct Wrapping {
    long long saves = 1;
    long long closings = 1;
    std::string broken; // why the content is broken; empty when it is not
};

// The streams of a page's /Contents; anything else there (a null, a missing object) draws
// nothing and is left out.
std::vector<QPDFObjectHandle> contentStreams(QPDFPageObjectHelper& page);

// `content` compressed for /FlateDecode, with a window and hash table sized to it, at zlib's
// compression `level` (1 fastest, 9 smallest; -1 zlib's default, 6).
std::string deflateSized(const std::string& content, int level = -1);

// A new content stream, compressed where that makes it smaller.
QPDFObjectHandle newContentStream(QPDF& pdf, const std::string& content);

// The page's content streams, decoded and joined (as viewers join them), as a form XObject
// with the page's resources and media box; nothing where the content cannot be decoded within
// `budget` bytes, which the decoded size is taken from.
std::optional<QPDFObjectHandle> isolatedContent(QPDF& pdf, QPDFPageObjectHelper& page,
                                                std::vector<QPDFObjectHandle>& streams,
                                                QPDFObjectHandle resources,
                                                unsigned long long& budget);

// Counts the q/Q balance of the page's content streams as they are decoded, chunk by chunk.
// A stream shared by several pages is read once. Content that cannot be decoded or counted
// with confidence gets the plain wrapping (one q before, one Q after), which is right for
// every page that keeps its own saves and restores balanced. So does content beyond what is
// worth decoding: a page's streams are decoded up to a bound, the whole document's up to a
// larger one, so that a small file of highly compressed filler cannot keep the tool busy.
class SaveDepthScanner {
public:
    static constexpr unsigned long long kPageBudget = 32ULL << 20;
    static constexpr unsigned long long kDocumentBudget = 256ULL << 20;
    // Saves or restores beyond any sensible nesting: not worth thousands of operators.
    static constexpr long long kDeepestWrapping = 10000;

    // The reader's warnings about decoding are dropped: the content is copied as it is.
    explicit SaveDepthScanner(QPDF& pdf);
    ~SaveDepthScanner();

    // The wrapping for a page's content streams.
    Wrapping wrappingFor(std::vector<QPDFObjectHandle>& streams);

private:
    class Inflater;

    std::optional<SaveDepth> scan(QPDFObjectHandle& stream, unsigned long long& pageBudget);

    QPDF& pdf_;
    std::unique_ptr<Inflater> inflater_;
    std::map<QPDFObjGen, std::optional<SaveDepth>> scanned_;
    unsigned long long documentBudget_ = kDocumentBudget;
};

// The stream drawn after the page's own content. It starts by restoring, with `closings` Q
// operators, the state saved before that content, so whatever the content left behind (a
// changed CTM, clipping path, colour, text state) no longer applies. The content may even stop
// inside a text object. No ET is written before the Q, because on the ordinary page (outside
// any text object) a stray ET is an error of our own making, while viewers restore the state
// and start a new text object correctly after such a page anyway. Each stamp's drawing (what
// textDrawing or pictureDrawing makes) follows in a state of its own, marked as an artifact by
// that stamp's own position (see StampMarking.h), so tagged documents keep a clean structure
// and the stamp can be found again. Stamps underneath the content have no closings.
struct StampDrawing {
    std::string stateName; // the graphics state (the opacity) it is drawn with; empty for none
    std::string operators;
    Position position = Position::TopLeft; // where the stamp stands: its artifact's subtype
};
std::string stampContent(long long closings, const std::vector<StampDrawing>& drawings);

// One stamp's drawing in a state of its own, marked as an artifact: what stampContent writes
// for it, and an annotation's appearance.
std::string markedStampDrawing(const StampDrawing& drawing);

// A text's lines in a text object. The text state is set explicitly, for content whose saves
// could not be counted and that leaves more saved states open than it restores.
// fontResources names the standard font under -1 and the embedded fonts under their index.
std::string textDrawing(const std::map<int, std::string>& fontResources, const Stamp& stamp,
                        const std::vector<EncodedLine>& lines, const std::vector<Matrix>& matrices);

// A picture's XObject, named in the page's resources, drawn through the matrix that maps its
// own space onto the page.
std::string pictureDrawing(const std::string& resourceName, const Matrix& matrix);

// What the text stamp draws, in a saved state of its own (q ... Q), from the initial text
// state. fontResources names the standard font under -1 and the embedded fonts under their
// index. stateName, where not empty, names the graphics state (the opacity) the stamp is drawn
// with.
std::string stampDrawing(const std::map<int, std::string>& fontResources,
                         const StampOptions& options, const std::vector<EncodedLine>& lines,
                         const std::vector<Matrix>& matrices, const std::string& stateName);

} // namespace cpdf
