/*
 * Turns qpdf's warnings into the tool's Damaged warnings and caps how many are shown. The
 * constructor points the default logger's warning and error output at a Printed pipeline, which
 * splits the bytes into lines and hands each to pass. report turns each warning a document
 * collected into one line for pass. pass counts lines against kShown, and finish adds one line for
 * the rest.
 */
#include "ReaderWarnings.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>

namespace cpdf {

// Collects what qpdf prints into lines and passes each on.
class ReaderWarnings::Printed : public Pipeline {
public:
    explicit Printed(ReaderWarnings& owner) : Pipeline("reader warnings", nullptr), owner_(owner) {}

    void write(unsigned char const* data, size_t len) override {
        for (size_t i = 0; i < len; ++i) {
            if (data[i] == '\n') {
                flushLine();
            } else if (line_.size() < kLongestLine) {
                line_ += static_cast<char>(data[i]);
            }
        }
    }
    // Flushes a last line that had no newline.
    void finish() override { flushLine(); }

private:
    static constexpr std::size_t kLongestLine = 4096;

    void flushLine() {
        std::string_view text = line_;
        // Removes the 9-character "WARNING: " prefix.
        if (text.starts_with("WARNING: ")) {
            text.remove_prefix(9);
        }
        if (!text.empty()) {
            owner_.pass(text);
        }
        line_.clear();
    }

    ReaderWarnings& owner_;
    std::string line_;
};

ReaderWarnings::ReaderWarnings(Warnings& warnings)
    : warnings_(warnings), printed_(std::make_shared<Printed>(*this)) {
    std::shared_ptr<QPDFLogger> logger = QPDFLogger::defaultLogger();
    logger->setWarn(printed_);
    logger->setError(printed_);
}

ReaderWarnings::~ReaderWarnings() {
    std::shared_ptr<QPDFLogger> logger = QPDFLogger::defaultLogger();
    logger->setWarn(nullptr);
    logger->setError(nullptr);
}

void ReaderWarnings::silence(QPDF& pdf) {
    pdf.setSuppressWarnings(true);
}

std::size_t ReaderWarnings::report(QPDF& pdf) {
    if (!pdf.anyWarnings()) {
        return 0;
    }
    const std::vector<QPDFExc> found = pdf.getWarnings();
    for (const QPDFExc& e : found) {
        // The file is named at the start of the line already.
        std::string text;
        if (!e.getObject().empty()) {
            text += e.getObject();
        }
        // A position of 0 counts as none; object "5 0", offset 120 and detail "bad" give "5 0,
        // offset 120: bad".
        if (e.getFilePosition() > 0) {
            text += (text.empty() ? "" : ", ") + std::string("offset ") +
                    std::to_string(e.getFilePosition());
        }
        text += (text.empty() ? "" : ": ") + e.getMessageDetail();
        pass(text);
    }
    return found.size();
}

void ReaderWarnings::pass(std::string_view text) {
    // Muted lines are neither shown nor counted, so finish never mentions them.
    if (warnings_.muted()) {
        return;
    }
    // With 103 lines, 100 are shown and finish adds "3 more warnings about damage are not shown".
    if (shown_ < kShown) {
        ++shown_;
        warnings_.add(Warning::Damaged, text);
    } else {
        ++notShown_;
    }
}

void ReaderWarnings::finish() {
    if (notShown_ > 0) {
        warnings_.add(Warning::Damaged,
                      std::to_string(notShown_) + " more warnings about damage are not shown");
        // Reset so that a second call adds nothing.
        notShown_ = 0;
    }
}

} // namespace cpdf
