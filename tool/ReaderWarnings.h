#pragma once

// The reader's (qpdf's) warnings about a document, passed on as the tool's "damaged" warnings.
// qpdf's own printing ("WARNING: ...") is switched off for the whole run: it collects the
// warnings of each document, which are taken from it here, and whatever it would still print
// on its own (about objects that belong to no document) comes here too. A hostile file can
// cause warnings by the million: only the first ones are shown, then how many more there were.

#include "Messages.h"

#include <qpdf/QPDF.hh>

#include <cstddef>
#include <memory>

class Pipeline;

namespace cpdf {

class ReaderWarnings {
public:
    static constexpr std::size_t kShown = 100;

    // Routes qpdf's printing through `warnings` until destroyed.
    explicit ReaderWarnings(Warnings& warnings);
    ~ReaderWarnings();
    ReaderWarnings(const ReaderWarnings&) = delete;
    ReaderWarnings& operator=(const ReaderWarnings&) = delete;

    // Turns qpdf's printing off for this document.
    static void silence(QPDF& pdf);

    // Passes on the document's warnings collected since the last call (not shown while the
    // warnings are muted); returns how many there were.
    std::size_t report(QPDF& pdf);

    // Says how many warnings were not shown, if any.
    void finish();

private:
    class Printed;

    void pass(std::string_view text);

    Warnings& warnings_;
    std::shared_ptr<Pipeline> printed_;
    std::size_t shown_ = 0;
    std::size_t notShown_ = 0;
};

} // namespace cpdf
