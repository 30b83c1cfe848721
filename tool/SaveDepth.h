#pragma once

// How a page's content leaves the graphics state stack: counts its save (q) and restore (Q)
// operators while the decoded content streams through, chunk by chunk, never held whole. It
// also finds the two kinds of broken content after which viewers such as poppler draw nothing
// more of the page, so nothing drawn after it either: content that ends inside a string, an
// array, a dictionary or inline image data (what follows is read as part of it), and an
// operator with fewer operands than it takes (the viewer stops reading the page there).

#include <qpdf/Pipeline.hh>

#include <cstddef>
#include <optional>
#include <stdexcept>

namespace cpdf {

// The q/Q balance of a run of content, and whether it is broken. Depths are counted from the
// depth at its start.
struct SaveDepth {
    long long lowest = 0;       // the lowest depth reached; negative when more Q than q came first
    long long final = 0;        // the depth at the end
    bool endsOpen = false;      // ends inside a string, array, dictionary or inline image data
    bool operatorShort = false; // an operator has fewer operands than it takes
    // Operands may come before the run: the first operator's shortfall, to be made up by
    // operands at the end of the run before, and the operands after the last operator.
    bool hasOperator = false;
    long long operandsWanted = 0;
    long long operandsLeft = 0;

    // This run followed by the other one.
    SaveDepth then(const SaveDepth& next) const;
    // Content that viewers stop reading early: whatever is drawn after it is lost.
    bool isBroken() const { return endsOpen || operatorShort || operandsWanted > 0; }
};

// A pipeline end that tokenises content just enough to find the q and Q operators and to count
// each operator's operands: strings (nested parentheses, escapes), hex strings, comments,
// names, arrays, dictionaries and inline image data (from ID to an EI between white space) are
// skipped, so bytes inside them never count.
class SaveDepthCounter : public Pipeline {
public:
    // Stops, throwing ContentTooLong, once more than `limit` bytes have come through.
    explicit SaveDepthCounter(unsigned long long limit = ~0ULL);

    struct ContentTooLong : std::runtime_error {
        ContentTooLong() : std::runtime_error("content too long to count") {}
    };

    void write(unsigned char const* data, size_t len) override;
    void finish() override;

    unsigned long long bytesReceived() const { return received_; }

    // The balance, or nothing when finish() never came (the content was not decoded to its
    // end). Where the content ends inside a string, array, dictionary or inline image data,
    // endsOpen is set and the depths cannot be trusted.
    std::optional<SaveDepth> result() const;

private:
    enum class State {
        Normal,       // between tokens or inside a regular one (operator, number, keyword)
        Name,         // inside a name after '/'
        Comment,      // from '%' to the end of the line
        String,       // inside ( ... )
        StringEscape, // after a backslash inside ( ... )
        HexString,    // inside < ... >
        AfterLess,    // after '<': a hex string or '<<'
        AfterGreater, // after '>' outside a hex string: expecting the second '>' of '>>'
        ImageData,    // inline image data after ID
        ImageE,       // image data: white space then 'E'
        ImageEI,      // image data: white space, 'E', 'I'
    };

    void endToken();
    void endOperand() {
        if (nesting_ == 0) {
            ++operands_;
        }
    }
    void endOperator(int operandsTaken);

    unsigned long long limit_;
    unsigned long long received_ = 0;

    State state_ = State::Normal;
    unsigned long long token_ = 0;   // the last bytes of the current regular token, one a byte
    std::size_t tokenLength_ = 0;    // its length; 0 outside a regular token
    unsigned char tokenFirst_ = 0;   // its first byte
    long long stringDepth_ = 0;      // nesting of parentheses inside a literal string
    long long nesting_ = 0;          // open arrays and dictionaries
    bool inImageDictionary_ = false; // between BI and ID
    bool afterWhite_ = true;         // inline image data: the last byte was white space
    long long depth_ = 0;
    long long lowest_ = 0;
    long long operands_ = 0; // since the last operator
    bool hasOperator_ = false;
    long long operandsWanted_ = 0;
    bool operatorShort_ = false;
    bool endsOpen_ = false;
    bool tooLong_ = false;
    bool finished_ = false;
};

} // namespace cpdf
