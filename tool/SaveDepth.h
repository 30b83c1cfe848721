#pragma once

// How a page's content leaves the graphics state stack: counts its save (q) and restore (Q)
// operators while the decoded content streams through, chunk by chunk, never held whole.

#include <qpdf/Pipeline.hh>

#include <cstddef>
#include <optional>
#include <stdexcept>

namespace cpdf {

// The q/Q balance of a run of content. Depths are counted from the depth at its start.
struct SaveDepth {
    long long lowest = 0; // the lowest depth reached; negative when more Q than q came first
    long long final = 0;  // the depth at the end

    // This run followed by the other one.
    SaveDepth then(const SaveDepth& next) const;
};

// A pipeline end that tokenises content just enough to find the q and Q operators: strings
// (nested parentheses, escapes), hex strings, comments, names, arrays, dictionaries and inline
// image data (from ID to an EI between white space) are skipped, so bytes inside them never
// count.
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

    // The balance, or nothing when the content did not end cleanly (inside a string, an
    // array or dictionary, or inline image data; or finish() never came): then the count
    // cannot be trusted.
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

    unsigned long long limit_;
    unsigned long long received_ = 0;

    State state_ = State::Normal;
    unsigned token_ = 0;             // the last bytes of the current regular token, one a byte
    std::size_t tokenLength_ = 0;    // its length; 0 outside a regular token
    long long stringDepth_ = 0;      // nesting of parentheses inside a literal string
    long long nesting_ = 0;          // open arrays and dictionaries
    bool inImageDictionary_ = false; // between BI and ID
    bool afterWhite_ = true;         // inline image data: the last byte was white space
    long long depth_ = 0;
    long long lowest_ = 0;
    bool broken_ = false;
    bool finished_ = false;
};

} // namespace cpdf
