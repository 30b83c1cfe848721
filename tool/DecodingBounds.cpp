#include "DecodingBounds.h"

#include "StampOptions.h"

#include <qpdf/Pipeline.hh>

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>

namespace cpdf {
namespace {

// Counts bytes and stops the decoder once there are too many.
class ByteCounter : public Pipeline {
public:
    explicit ByteCounter(unsigned long long limit)
        : Pipeline("object stream size", nullptr), limit_(limit) {}

    struct TooLarge : std::runtime_error {
        TooLarge() : std::runtime_error("object stream too large") {}
    };

    void write(unsigned char const*, size_t len) override {
        bytes_ += len;
        if (bytes_ > limit_) {
            throw TooLarge();
        }
    }
    void finish() override {}
    unsigned long long bytes() const { return bytes_; }

private:
    unsigned long long limit_;
    unsigned long long bytes_ = 0;
};

std::string megabytes(unsigned long long bytes) {
    return std::to_string(bytes >> 20) + " MB";
}

// Flate output is at most 1,032 times its input (a match of 258 bytes in two bits), plus a
// block's worth; the predictors only drop bytes.
constexpr unsigned long long kFlateExpansion = 1032;

// The most the stream can decode to, known without decoding it: where its only filter is
// Flate, from its encoded size (counted, not taken from /Length, which may be wrong). Nothing
// for other filters.
std::optional<unsigned long long> decodedSizeBound(QPDFObjectHandle stream) {
    QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
    if (filter.isArray() && filter.getArrayNItems() == 1) {
        filter = filter.getArrayItem(0);
    }
    if (!filter.isNameAndEquals("/FlateDecode")) {
        return std::nullopt;
    }
    ByteCounter encoded(std::numeric_limits<unsigned long long>::max());
    try {
        stream.pipeStreamData(&encoded, nullptr, 0, qpdf_dl_none, true);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (encoded.bytes() > std::numeric_limits<unsigned long long>::max() / kFlateExpansion - 1) {
        return std::nullopt;
    }
    return (encoded.bytes() + 1) * kFlateExpansion;
}

// Whether the streams' bounds alone keep each of them and their sum within the limits, as
// they do in ordinary files (an object stream of 64 KB holds a thousand pages): then none
// needs decoding to be counted.
bool withinLimitsByBounds(QPDF& pdf, const std::set<int>& streams) {
    unsigned long long total = 0;
    for (int number : streams) {
        QPDFObjectHandle stream = pdf.getObject(number, 0);
        if (!stream.isStream()) {
            continue;
        }
        const std::optional<unsigned long long> bound = decodedSizeBound(stream);
        if (!bound || *bound > kLargestObjectStream || *bound > kObjectStreamsTotal - total) {
            return false;
        }
        total += *bound;
    }
    return true;
}

// Decodes each stream, counting its bytes, and throws where one is or all are too large.
void checkByDecoding(QPDF& pdf, const std::set<int>& streams, const std::string& input) {
    unsigned long long total = 0;
    for (int number : streams) {
        QPDFObjectHandle stream = pdf.getObject(number, 0);
        if (!stream.isStream()) {
            continue; // the reader reports it when it needs an object from it
        }
        const unsigned long long limit =
            std::min(kLargestObjectStream, kObjectStreamsTotal - total);
        ByteCounter counter(limit);
        try {
            stream.pipeStreamData(&counter, nullptr, 0, qpdf_dl_generalized, true);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            // Damage is the reader's to report; only the size counts here.
        }
        if (counter.bytes() > limit) {
            throw Failure(
                ExitCode::UnreadableInput, input,
                limit == kLargestObjectStream
                    ? "object stream " + std::to_string(number) + " decodes to more than " +
                          megabytes(kLargestObjectStream) + "; such a file is not read"
                    : "its object streams decode to more than " + megabytes(kObjectStreamsTotal) +
                          " together; such a file is not read");
        }
        total += counter.bytes();
    }
}

} // namespace

void checkObjectStreamSizes(QPDF& pdf, const std::string& input) {
    std::set<int> streams;
    for (const auto& [id, entry] : pdf.getXRefTable()) {
        if (entry.getType() == 2) {
            streams.insert(entry.getObjStreamNumber());
        }
    }
    if (!withinLimitsByBounds(pdf, streams)) {
        checkByDecoding(pdf, streams, input);
    }
    if (pdf.anyWarnings()) {
        // What decoding found, the reader finds again when it reads the objects.
        pdf.getWarnings();
    }
}

} // namespace cpdf
