#pragma once

// What one run of the tool is asked to do, and the errors it reports.

#include "StandardFontMetrics.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cpdf {

class StampGraphic;

// Process exit codes; -help lists them.
enum class ExitCode : int {
    Success = 0,
    Internal = 1,         // an unexpected fault inside the tool
    BadCommandLine = 2,   // unknown option, missing or malformed value
    UnreadableInput = 3,  // missing, not a PDF, damaged beyond repair
    UnwritableOutput = 4, // the output cannot be written (or would replace the input)
    TextNotShowable = 5,  // the text holds a character the chosen font cannot show
    NothingToDo = 6,      // -pages chooses no page, or -remove-stamps finds no stamp
    PasswordNeeded = 7,   // the input is protected: no password given, or not the right one
};

// A failure that ends the run: the exit code, what it concerns (a file or an argument) and a
// plain-English reason. The tool prints it as "cpdf: SUBJECT: REASON".
class Failure : public std::runtime_error {
public:
    Failure(ExitCode code, std::string subject, const std::string& reason)
        : std::runtime_error(reason), code_(code), subject_(std::move(subject)) {}
    ExitCode code() const { return code_; }
    const std::string& subject() const { return subject_; }

private:
    ExitCode code_;
    std::string subject_;
};

enum class Position {
    Top,
    TopLeft,
    TopRight,
    Left,
    BottomLeft,
    Bottom,
    BottomRight,
    Right,
    Diagonal,
    ReverseDiagonal,
    Center,
};

// Distances of a position option. For corner positions both are inward from the corner; for
// -top/-bottom y is inward and x shifts right from the centre; for -left/-right x is inward
// and y shifts up from the middle.
struct Offset {
    double x = 0;
    double y = 0;
};

// The pages -pages chooses, by their number from 1 in document order.
struct PageSelection {
    enum class Kind { All, First, Last, Odd, Even, List };
    struct Range {
        long long from = 1;
        long long to = 0; // 0: to the last page
    };
    Kind kind = Kind::All;
    std::vector<Range> ranges; // for List
    std::string text;          // as given, for messages

    bool selects(long long page, long long pageCount) const;
};

// The range of Bates numbers, for -bates and for the next number a run prints alike; well
// within what a long long counts.
constexpr long long kLargestBates = 999999999999999;

// The opacity is written with four decimals: 0.0001 is the smallest that is not 0.
constexpr int kOpacityDecimals = 4;
constexpr double kOpacityScale = 10000;

// The size of a picture stamp: its own size times a scale, or a width or a height in points
// with the other side in proportion.
struct PictureSize {
    enum class Kind { Scale, Width, Height };
    Kind kind = Kind::Scale;
    double value = 1;
};

// One stamp: what it shows (a text, or a picture), where, and how.
struct Stamp {
    std::string text; // UTF-8, before the % codes are replaced
    // -add-image: the picture stamped instead of a text, read with the command line.
    std::string imageFile;
    std::shared_ptr<StampGraphic> graphic;
    PictureSize pictureSize;
    Position position = Position::Center;
    Offset offset;
    const StandardFont* font = nullptr;              // never null after parsing
    std::string fontFile;                            // -font-file: the whole text in this font
    std::shared_ptr<const std::string> fontFileData; // its bytes, read with the command line
    double fontSize = 12;
    std::vector<double> colour{0}; // 1 (grey), 3 (RGB) or 4 (CMYK) components in 0..1
    PageSelection pages;
    double opacity = 1;                // 0 < opacity <= 1; 1 needs no graphics state
    std::optional<double> turnDegrees; // -rotate: counter-clockwise about the anchor
    bool underneath = false;           // drawn before the page's content
    long long batesStart = 1;          // %Bates on the first stamped page
    int batesDigits = 0;               // zero-padded to this many digits
};

// What one run of the tool is asked to do: its first stamp, the stamps drawn after it in the
// same pass (a stamp list), and the files.
struct StampOptions : Stamp {
    std::vector<Stamp> moreStamps;
    bool asAnnotation = false;  // the stamps as Stamp annotations instead of page content
    bool rewrite = false;       // a full rewrite even where an update could be appended
    bool dropPdfaClaim = false; // -drop-pdfa: a stamp PDF/A forbids removes the claim
    bool idFromInput = false;   // the document ID derived from the input and the stamp, not random
    std::optional<std::string> password; // for a protected input; none: open without one
    // -only-page: stamp this page alone (counted from 1) and write a document of just that
    // page; 0 for a normal run. The codes keep the values the page has in the whole document.
    long long onlyPage = 0;
    std::string input;
    std::string output;
};

} // namespace cpdf
