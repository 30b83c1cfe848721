#include "DecodingBounds.h"

#include "StampOptions.h"

#include <qpdf/Pipeline.hh>

#include <algorithm>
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

} // namespace

void checkObjectStreamSizes(QPDF& pdf, const std::string& input) {
    std::set<int> streams;
    for (const auto& [id, entry] : pdf.getXRefTable()) {
        if (entry.getType() == 2) {
            streams.insert(entry.getObjStreamNumber());
        }
    }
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
    if (pdf.anyWarnings()) {
        // What decoding found, the reader finds again when it reads the objects.
        pdf.getWarnings();
    }
}

} // namespace cpdf
