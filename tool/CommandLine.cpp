/*
 * Turns the program's argument list into a CommandLine: which request it is, the run options, and
 * an ordered list of stamps, each value checked so that a bad argument fails with exit code
 * BadCommandLine before any PDF is read. requestOf first picks help, version, batch or stamping.
 * For stamping, parseCommandLine walks the arguments once and hands each stamp option to
 * parseStampOption, which fills a StampParse; finishStamp then checks that the options fit a text
 * or a picture and loads the picture. A stamp file named by -stamps is split line by line into
 * shell-quoted words, which go through the same two functions. Every refusal goes through usage,
 * which throws a Failure naming the offending argument.
 */
#include "CommandLine.h"

#include "EmbeddedFont.h"
#include "Messages.h"
#include "OptionFile.h"
#include "OutputFile.h"
#include "Password.h"
#include "StampGraphic.h"
#include "StampText.h"

#include <qpdf/QPDF.hh>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <variant>

#ifndef CPDF_VERSION
// A build that does not define the version still compiles, and versionText then reports it as
// unknown.
#define CPDF_VERSION "unknown"
#endif

namespace cpdf {
namespace {

// One position option: its spelling on the command line, the Position it selects, and whether a
// distance value follows it.
struct PositionOption {
    std::string_view name;
    Position position;
    // When false the option stands alone: takesValue reports that it takes no value, and
    // parseStampOption reads no distance and sets no offset.
    bool takesDistance;
};

// takesValue, isStampOption and parseStampOption all search this table by name. Names must be
// unique, because parseStampOption loops over every entry and applies each one that matches.
constexpr PositionOption kPositions[] = {
    {"-top", Position::Top, true},
    {"-topleft", Position::TopLeft, true},
    {"-topright", Position::TopRight, true},
    {"-left", Position::Left, true},
    {"-bottomleft", Position::BottomLeft, true},
    {"-bottom", Position::Bottom, true},
    {"-bottomright", Position::BottomRight, true},
    {"-right", Position::Right, true},
    {"-diagonal", Position::Diagonal, false},
    {"-reverse-diagonal", Position::ReverseDiagonal, false},
    {"-center", Position::Center, false},
};

// Sizes and distances the stamp can sensibly have, in points: far beyond any page (a page is at
// most 200 inches wide, 14,400 points, or larger by its /UserUnit), yet far from where numbers
// lose their precision in the content stream. The smallest size still shows as a dot.
constexpr double kLargestDistance = 100000;
// A size below this is refused rather than rounded, so 0.005 fails while 0.01 is accepted.
// parseFontSize checks that the size is positive first and checks this range second, each with its
// own message.
constexpr double kSmallestFontSize = 0.01;
constexpr double kLargestFontSize = 100000;

// Every refusal of an argument ends here. It throws a Failure with exit code BadCommandLine whose
// subject is the offending argument, and it appends the pointer to -help to the reason.
// readStampFile relies on that subject to put a stamp file's line prefix in front of the message.
[[noreturn]] void usage(const std::string& argument, const std::string& reason) {
    throw Failure(ExitCode::BadCommandLine, argument,
                  reason + " (run \"cpdf -help\" for the accepted arguments)");
}

// Only space and tab separate words and numbers. A newline or other whitespace stays inside a
// word, so a number typed with a newline in it becomes one item, which parseNumber then refuses.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// One number in the C locale: optional sign, digits, optional point and digits.
std::optional<double> parseNumber(std::string_view text) {
    // std::from_chars accepts a leading minus but not a plus, so the plus is dropped here: "+5"
    // parses as 5, while "+" alone leaves nothing and fails.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // This character filter runs before from_chars, which on its own would also accept exponents
    // and infinity spellings. A misplaced minus such as "5-3" passes the filter, but from_chars
    // stops early and the end check below refuses it.
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) {
            return std::nullopt; // no exponents, no "inf" or "nan"
        }
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // There are three ways to fail: from_chars found no number or one outside double's range, it
    // stopped before the end ("1.2.3" stops after "1.2"), or the result is not finite.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Numbers separated by blanks, as in "1 0 0" or "20 30".
std::optional<std::vector<double>> parseNumbers(std::string_view text) {
    // Empty or all-blank text gives an empty vector rather than a failure, so each caller checks
    // the count itself. A single bad item fails the whole text.
    std::vector<double> values;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) {
            ++i;
        }
        std::size_t start = i;
        while (i < text.size() && !isBlank(text[i])) {
            ++i;
        }
        // i equals start only at the end of the text after trailing blanks, and that case adds no
        // value.
        if (i > start) {
            auto value = parseNumber(text.substr(start, i - start));
            if (!value) {
                return std::nullopt;
            }
            values.push_back(*value);
        }
    }
    return values;
}

Offset parseOffset(const std::string& option, const std::string& value, Position position) {
    auto numbers = parseNumbers(value);
    // One or two numbers are accepted. No numbers, more than two, or any item that does not parse
    // is refused, with the value quoted.
    if (!numbers || numbers->empty() || numbers->size() > 2) {
        usage(option,
              "needs a distance in points, or two distances \"X Y\", not \"" + value + "\"");
    }
    // Each component is bounded on its own, so "100000 -100000" is accepted.
    for (double n : *numbers) {
        if (std::fabs(n) > kLargestDistance) {
            usage(option,
                  "distances must lie between -100000 and 100000 points, not \"" + value + "\"");
        }
    }
    // Two numbers are used as X and Y exactly as written, for every position.
    if (numbers->size() == 2) {
        return {(*numbers)[0], (*numbers)[1]};
    }
    // A single distance D is spread according to the position. -top 20 gives (0, 20) and -left 20
    // gives (20, 0), so an edge position moves only inwards from its edge; a corner takes D on
    // both axes, so -topleft 20 gives (20, 20). Positions without a distance never reach this
    // point.
    double d = numbers->front();
    switch (position) {
    case Position::Top:
    case Position::Bottom:
        return {0, d};
    case Position::Left:
    case Position::Right:
        return {d, 0};
    default:
        return {d, d};
    }
}

double parseFontSize(const std::string& value) {
    // The function works on a copy so that the message can still quote the value as it was typed.
    std::string text = value;
    // A size typed with a decimal comma ("10,5") means the same as with a point.
    if (text.find(',') != std::string::npos && text.find('.') == std::string::npos) {
        // The comma is replaced only when the text has no point, and only the first comma changes.
        // "1,000.5" keeps its comma and is refused; "1,2,3" becomes "1.2,3" and is refused as
        // well.
        text[text.find(',')] = '.';
    }
    auto numbers = parseNumbers(text);
    // Zero and negative sizes fail with the "positive number" message before the range check runs,
    // so "0" and "-3" get a different message from "0.001".
    if (!numbers || numbers->size() != 1 || numbers->front() <= 0) {
        usage("-font-size", "needs a positive number, not \"" + value + "\"");
    }
    if (numbers->front() < kSmallestFontSize || numbers->front() > kLargestFontSize) {
        usage("-font-size", "must lie between 0.01 and 100000 points, not \"" + value + "\"");
    }
    return numbers->front();
}

std::vector<double> parseColour(const std::string& value) {
    auto numbers = parseNumbers(value);
    // One value is grey, three are RGB and four are CMYK, as the message names them. Two or five
    // values are refused.
    if (!numbers || (numbers->size() != 1 && numbers->size() != 3 && numbers->size() != 4)) {
        usage("-color",
              "needs \"R G B\", one grey value or four CMYK values, not \"" + value + "\"");
    }
    for (double n : *numbers) {
        // Each component must lie in the closed range 0 to 1, so "1 0 0" passes and "255 0 0"
        // fails.
        if (n < 0 || n > 1) {
            usage("-color", "values must lie between 0 and 1, not \"" + value + "\"");
        }
    }
    return *numbers;
}

// A whole number of decimal digits, without sign, up to the given largest value.
std::optional<long long> parseCount(std::string_view text, long long largest) {
    // At most 18 digits keeps value * 10 + digit inside long long, whose largest value has 19
    // digits, so the loop cannot overflow before the comparison with largest. An empty text, a
    // sign or any other non-digit fails.
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    // Leading zeros are accepted: "007" gives 7, and "000" gives 0, which the callers that need a
    // page refuse themselves.
    if (value > largest) {
        return std::nullopt;
    }
    return value;
}

// The largest page number a command line may give.
constexpr long long kLargestPage = 1000000000;

// all, first, last, odd, even, or numbers and ranges separated by commas: "1,3-5,8-".
PageSelection parsePages(const std::string& value) {
    // The text is kept exactly as typed, next to its parsed form.
    PageSelection selection;
    selection.text = value;
    static constexpr std::pair<std::string_view, PageSelection::Kind> kWords[] = {
        {"all", PageSelection::Kind::All},   {"first", PageSelection::Kind::First},
        {"last", PageSelection::Kind::Last}, {"odd", PageSelection::Kind::Odd},
        {"even", PageSelection::Kind::Even},
    };
    // Keywords must match the whole value exactly and with the same case. " all" or "All" falls
    // through to the list parser, which refuses it as malformed.
    for (const auto& [word, kind] : kWords) {
        if (value == word) {
            selection.kind = kind;
            return selection;
        }
    }
    selection.kind = PageSelection::Kind::List;
    // Every list error goes through this lambda, which quotes the whole value and the accepted
    // forms. usage throws, so no code after a bad(...) call runs.
    auto bad = [&](const std::string& why) {
        usage("-pages", why + ", not \"" + value +
                            "\" (all, first, last, odd, even, or a list "
                            "such as 1,3-5,8-)");
    };
    std::string_view rest = value;
    while (true) {
        // Each pass takes the text up to the next comma. When no comma is left, substr(0, npos)
        // takes the rest and the loop ends after this item.
        const std::size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        while (!item.empty() && isBlank(item.front())) {
            item.remove_prefix(1);
        }
        while (!item.empty() && isBlank(item.back())) {
            item.remove_suffix(1);
        }
        // A leading, trailing or doubled comma leaves an empty item, so "1," and "1,,2" are
        // refused.
        if (item.empty()) {
            bad("an item is empty");
        }
        const std::size_t dash = item.find('-');
        // A second dash anywhere in the item, as in "1-2-3", is refused before any number is read.
        if (dash != std::string_view::npos && item.find('-', dash + 1) != std::string_view::npos) {
            bad("\"" + std::string(item) + "\" is malformed: a range is FROM-TO, with one dash");
        }
        // The text must be digits only, so "-5" (whose start is empty) and "3a" are malformed.
        // parseCount's bound is checked next, and page 0 is refused last.
        auto pageNumber = [&](std::string_view digits) {
            if (digits.empty() ||
                digits.find_first_not_of("0123456789") != std::string_view::npos) {
                bad("\"" + std::string(item) + "\" is malformed: it needs page numbers from 1");
            }
            auto number = parseCount(digits, kLargestPage);
            if (!number) {
                bad("page " + std::string(digits) + " is too large: page numbers go up to " +
                    std::to_string(kLargestPage));
            }
            if (*number == 0) {
                bad("needs page numbers from 1");
            }
            return *number;
        };
        PageSelection::Range range;
        // With no dash, substr(0, npos) takes the whole item and the range is that one page: "4"
        // gives 4 to 4.
        range.from = pageNumber(item.substr(0, dash));
        range.to = range.from;
        if (dash != std::string_view::npos) {
            const std::string_view end = item.substr(dash + 1);
            // A dash with nothing after it leaves to at 0, the open end that selects reads as
            // running to the last page: "8-" gives 8 to 0. A written end is compared with the
            // start, so "5-3" fails while "5-5" is one page.
            range.to = 0;
            if (!end.empty()) {
                range.to = pageNumber(end);
                if (range.to < range.from) {
                    bad("a range must not run backwards");
                }
            }
        }
        // Ranges keep their written order and may overlap or repeat, since selects only asks
        // whether any range holds the page.
        selection.ranges.push_back(range);
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    return selection;
}

double parseOpacity(const std::string& value) {
    auto numbers = parseNumbers(value);
    // The negated test refuses 0 and anything above 1. Values just above 0 are refused by the
    // rounding check below.
    if (!numbers || numbers->size() != 1 || !(numbers->front() > 0 && numbers->front() <= 1)) {
        usage("-opacity", "needs a number above 0 and at most 1, not \"" + value + "\"");
    }
    // The graphics state holds the opacity with this many decimals: a smaller value would be
    // written as 0, an invisible stamp.
    if (std::round(numbers->front() * kOpacityScale) < 1) {
        usage("-opacity", "is too small: the smallest opacity is 0.0001, not \"" + value + "\"");
    }
    // The returned opacity is rounded to a whole multiple of 1 / kOpacityScale, the same rounding
    // the check above used, so the accepted value is exactly the value that gets written.
    return std::round(numbers->front() * kOpacityScale) / kOpacityScale;
}

// -scale: a factor of the picture's own size.
double parseScale(const std::string& value) {
    // Both ends of this range are accepted as written.
    constexpr double kSmallestScale = 0.001, kLargestScale = 1000;
    auto numbers = parseNumbers(value);
    if (!numbers || numbers->size() != 1 || numbers->front() < kSmallestScale ||
        numbers->front() > kLargestScale) {
        usage("-scale", "needs a factor from 0.001 to 1000, not \"" + value + "\"");
    }
    return numbers->front();
}

// -width and -height: points, or millimetres with the suffix mm ("50mm", "50 mm").
double parseLength(const std::string& option, const std::string& value) {
    constexpr double kPointsPerMillimetre = 72 / 25.4;
    constexpr double kSmallestLength = 0.01;
    std::string_view text = value;
    double unit = 1;
    // The suffix is matched only as the last two characters and with the same case. "50mm" and "50
    // mm" both become 50 × 72 / 25.4 ≈ 141.7 points, since parseNumbers skips the blank before the
    // suffix; "50MM" is refused.
    if (text.ends_with("mm")) {
        text.remove_suffix(2);
        unit = kPointsPerMillimetre;
    }
    auto numbers = parseNumbers(text);
    // A parse failure becomes -1, so the single range check below refuses both bad text and
    // out-of-range lengths with one message. The bounds apply to the length in points after
    // conversion, so "0.001mm" (about 0.0028 points) fails.
    const double length = numbers && numbers->size() == 1 ? numbers->front() * unit : -1;
    if (length < kSmallestLength || length > kLargestDistance) {
        usage(option, "needs a length from 0.01 to 100000 points (a number, or millimetres "
                      "such as 50mm), not \"" +
                          value + "\"");
    }
    return length;
}

double parseTurn(const std::string& value) {
    auto numbers = parseNumbers(value);
    // The limit is ten full turns either way. The angle is returned unreduced, so 370 stays 370.
    if (!numbers || numbers->size() != 1 || std::fabs(numbers->front()) > 3600) {
        usage("-rotate", "needs an angle in degrees from -3600 to 3600, not \"" + value + "\"");
    }
    return numbers->front();
}

// Options followed by a value: that value is never read as an option itself.
bool takesValue(std::string_view arg) {
    // These options take the next argument as their value. requestOf uses this list to step over
    // values, so a stamped text or an output path spelled "-help" is not read as a request. Flags
    // such as -underneath and -as-annotation take no value.
    for (std::string_view option :
         {"-add-text", "-add-image", "-stamp-page", "-scale", "-width", "-height", "-font",
          "-font-file", "-font-size", "-color", "-o", "-pages", "-opacity", "-rotate", "-bates",
          "-bates-digits", "-stamps", "-password-file", "-only-page"}) {
        if (arg == option) {
            return true;
        }
    }
    // A position option takes a value exactly when it has a distance: -top takes one and -center
    // takes none.
    for (const PositionOption& p : kPositions) {
        if (arg == p.name) {
            return p.takesDistance;
        }
    }
    // Anything not listed, including positional paths and unknown options, is treated as taking no
    // value.
    return false;
}

// -help or -version where an option may stand; a text or output path spelled like them is
// just a value.
Request requestOf(const std::vector<std::string>& args) {
    // The request is stamping unless another request is found. The scan reads each argument once
    // and skips the value of each option that takes one.
    Request request = Request::Stamp;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help overrides anything seen before it and stops the scan at once, so "cpdf -version
        // -help" asks for help.
        if (arg == "-help" || arg == "--help" || arg == "-h") {
            return Request::Help;
        }
        if (arg == "-version" || arg == "--version") {
            // Version does not stop the scan, so a later -batch still takes over: "-version
            // -batch" returns Batch. "-batch -version" also returns Batch, because the scan stops
            // at -batch before it reaches -version.
            request = Request::Version;
        } else if (arg == "-batch") {
            return Request::Batch;
        } else if (takesValue(arg)) {
            // The value is skipped. In "-add-text -help in.pdf -o out.pdf", -help is the text, so
            // the request stays Stamp.
            ++i;
        }
    }
    return request;
}

// One stamp as its options are read: what it has been given so far, so that an option given
// twice for it, or one that does not fit its kind, is refused.
struct StampParse {
    // The stamp being built, filled in option by option. finishStamp adds the default font and the
    // picture.
    Stamp stamp;
    std::set<std::string> given; // the options given (a position as "position", a size as "size")
    // Only a picture stamp uses this: finishStamp passes it to loadStampGraphic. It is empty when
    // -stamp-page is not given.
    std::optional<long long> stampPage;
    // Each of these two fields keeps only the latest such option, which finishStamp names when it
    // refuses the stamp.
    std::string textOption;    // an option that only a text stamp takes, as given
    std::string pictureOption; // and one that only a picture stamp takes
    std::string firstOption;   // the first option given, for messages

    // True once either content option has been given. parseCommandLine refuses a stamp that lacks
    // one.
    bool hasContent() const { return given.contains("-add-text") || given.contains("-add-image"); }
};

// These are the options that belong to one stamp, as opposed to the run options handled in
// parseCommandLine. -underneath is here even though it takes no value, while -stamps, -o,
// -password-file and -only-page take values but are run options.
bool isStampOption(std::string_view arg) {
    for (std::string_view option :
         {"-add-text", "-add-image", "-stamp-page", "-scale", "-width", "-height", "-font",
          "-font-file", "-font-size", "-color", "-pages", "-opacity", "-rotate", "-underneath",
          "-bates", "-bates-digits"}) {
        if (arg == option) {
            return true;
        }
    }
    // Every position option counts as a stamp option, with or without a distance.
    return std::any_of(std::begin(kPositions), std::end(kPositions),
                       [&](const PositionOption& p) { return arg == p.name; });
}

// Reads the stamp option at args[i], and its value (moving i past it), into the stamp.
void parseStampOption(const std::vector<std::string>& args, std::size_t& i, StampParse& parse) {
    // arg stays a reference to the option itself. value() moves i forward, but arg still names the
    // option for messages.
    const std::string& arg = args[i];
    Stamp& stamp = parse.stamp;
    // Reads the option's value and leaves i on it, so the caller's loop increment moves past it.
    // At the end of the list the option is refused for lacking a value.
    auto value = [&]() -> const std::string& {
        if (i + 1 >= args.size()) {
            usage(arg, "needs a value");
        }
        return args[++i];
    };
    // Records the option under a key and refuses a second use of it. All positions share the key
    // "position", and -scale, -width and -height share "size", so "-top 10 -center" and "-scale 2
    // -width 50mm" each fail with their own message.
    auto once = [&](const std::string& key) {
        if (!parse.given.insert(key).second) {
            if (key == "position") {
                usage(arg, "only one position can be given");
            }
            if (key == "size") {
                usage(arg, "only one of -scale, -width and -height can be given");
            }
            usage(arg, "is given more than once");
        }
    };
    // Remembered for the message given when options come before any -add-text or -add-image.
    if (parse.firstOption.empty()) {
        parse.firstOption = arg;
    }
    // The option is noted before its value is parsed, so it is recorded even if parsing the value
    // fails. finishStamp uses these notes to refuse a text option on a picture stamp, and a
    // picture option on a text stamp.
    if (arg == "-font" || arg == "-font-file" || arg == "-font-size" || arg == "-color" ||
        arg == "-bates" || arg == "-bates-digits") {
        parse.textOption = arg;
    }
    if (arg == "-stamp-page" || arg == "-scale" || arg == "-width" || arg == "-height") {
        parse.pictureOption = arg;
    }

    if (arg == "-add-text") {
        once(arg);
        stamp.text = value(); // may be empty: the copy then has no visible stamp
        // The UTF-8 check runs on the text as given, before any code such as %Page is expanded.
        if (!isValidUtf8(stamp.text)) {
            usage(arg, "the text is not valid UTF-8");
        }
    } else if (arg == "-add-image") {
        once(arg);
        stamp.imageFile = value();
        // An empty path is refused here. Whether the file can actually be read is left to
        // loadStampGraphic in finishStamp.
        if (stamp.imageFile.empty()) {
            usage(arg, "the image file path is empty");
        }
    } else if (arg == "-stamp-page") {
        once(arg);
        const std::string& number = value();
        // The same digit rules apply as for -pages: no sign, at most 1000000000, and 0 is refused
        // below.
        parse.stampPage = parseCount(number, 1000000000);
        if (!parse.stampPage || *parse.stampPage == 0) {
            usage(arg, "needs a page number from 1, not \"" + number + "\"");
        }
    } else if (arg == "-scale") {
        // Each size form is stored together with its kind, so one field holds whichever of the
        // three was given.
        once("size");
        stamp.pictureSize = {PictureSize::Kind::Scale, parseScale(value())};
    } else if (arg == "-width" || arg == "-height") {
        once("size");
        stamp.pictureSize = {arg == "-width" ? PictureSize::Kind::Width : PictureSize::Kind::Height,
                             parseLength(arg, value())};
    } else if (arg == "-font") {
        once(arg);
        const std::string& name = value();
        // An unknown name leaves the font unset, and it is refused here. The default font is
        // applied only in finishStamp.
        stamp.font = findStandardFont(name);
        if (!stamp.font) {
            usage(arg, "\"" + name + "\" is not one of the 14 standard PDF fonts");
        }
    } else if (arg == "-font-file") {
        once(arg);
        stamp.fontFile = value();
        if (stamp.fontFile.empty()) {
            usage(arg, "the font file path is empty");
        }
        // The font file is read while its option is parsed, so a bad font path fails in argument
        // order, before any stamp's picture is loaded.
        stamp.fontFileData = readFontFile(stamp.fontFile);
    } else if (arg == "-font-size") {
        once(arg);
        stamp.fontSize = parseFontSize(value());
    } else if (arg == "-color") {
        once(arg);
        stamp.colour = parseColour(value());
    } else if (arg == "-pages") {
        once(arg);
        stamp.pages = parsePages(value());
    } else if (arg == "-opacity") {
        once(arg);
        stamp.opacity = parseOpacity(value());
    } else if (arg == "-rotate") {
        once(arg);
        stamp.turnDegrees = parseTurn(value());
    } else if (arg == "-underneath") {
        once(arg);
        stamp.underneath = true;
    } else if (arg == "-bates") {
        once(arg);
        const std::string& number = value();
        // kLargestBates bounds the starting number; parseCount already refuses signs and more than
        // 18 digits.
        auto start = parseCount(number, kLargestBates);
        if (!start) {
            usage(arg, "needs a whole number from 0 to 999999999999999, not \"" + number + "\"");
        }
        stamp.batesStart = *start;
    } else if (arg == "-bates-digits") {
        once(arg);
        const std::string& number = value();
        auto digits = parseCount(number, 20);
        if (!digits) {
            usage(arg, "needs a whole number from 0 to 20, not \"" + number + "\"");
        }
        // The value is at most 20 here, so it fits the int field unchanged.
        stamp.batesDigits = static_cast<int>(*digits);
    } else {
        // The only stamp options left at this point are the positions. An argument that matches
        // nothing here is left unread, so both callers pass only arguments that isStampOption
        // accepts.
        for (const PositionOption& p : kPositions) {
            if (arg == p.name) {
                once("position");
                stamp.position = p.position;
                if (p.takesDistance) {
                    // The distance is parsed once the position is known, so parseOffset can spread
                    // a single number to suit that position.
                    stamp.offset = parseOffset(arg, value(), p.position);
                }
            }
        }
    }
}

// Checks that the stamp's options fit its kind, and reads its picture.
Stamp finishStamp(StampParse& parse) {
    // This runs after all of a stamp's options have been read, so conflicts are judged on the full
    // set.
    Stamp& stamp = parse.stamp;
    const bool image = parse.given.contains("-add-image");
    // On the command line each content option starts a stamp of its own, so this case comes only
    // from a stamp-file line that names both.
    if (image && parse.given.contains("-add-text")) {
        usage("-add-image", "a stamp shows either a text (-add-text) or a picture (-add-image)");
    }
    // The order of the checks decides the message: a clash of content options is reported first,
    // then a text option on a picture, then a picture option on a text.
    if (image && !parse.textOption.empty()) {
        usage(parse.textOption, "applies to a text stamp, not to -add-image");
    }
    if (!image && !parse.pictureOption.empty()) {
        usage(parse.pictureOption, "applies to a picture stamp (-add-image), not to a text");
    }
    // Times-Roman is filled in whenever -font was not given, including for a picture stamp or a
    // stamp with -font-file.
    if (!stamp.font) {
        stamp.font = findStandardFont("Times-Roman");
    }
    if (image) {
        // Read last: a bad command line is said before a large picture is decoded.
        stamp.graphic = loadStampGraphic(stamp.imageFile, parse.stampPage);
    }
    return stamp;
}

// The words of one line of a stamp file, quoted as a POSIX shell quotes: '...' keeps every
// character, "..." keeps all but \" \\ \$ \`, and a backslash outside quotes keeps the
// character after it. Throws std::invalid_argument saying what is wrong.
std::vector<std::string> splitWords(std::string_view line) {
    // word collects the current word across quoted and unquoted pieces. inWord, not the size of
    // word, marks that a word is open, so '' yields an empty word.
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (isBlank(c)) {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
            }
            inWord = false;
            continue;
        }
        // Any non-blank character, an opening quote included, opens a word, and adjacent pieces
        // join: a'b c'"d" is the one word ab cd.
        inWord = true;
        if (c == '\'') {
            // Single quotes copy everything up to the next single quote, backslashes included, and
            // i jumps to that closing quote.
            const std::size_t end = line.find('\'', i + 1);
            if (end == std::string_view::npos) {
                throw std::invalid_argument("a single quote is not closed");
            }
            word += line.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i >= line.size()) {
                    throw std::invalid_argument("a double quote is not closed");
                }
                if (line[i] == '"') {
                    break;
                }
                // Inside double quotes a backslash escapes only the four characters ", \, $ and `.
                // Before any other character the backslash is kept, so "a\nb" keeps both the
                // backslash and the n.
                if (line[i] == '\\' && i + 1 < line.size() &&
                    std::string_view("\"\\$`").find(line[i + 1]) != std::string_view::npos) {
                    ++i;
                }
                word += line[i];
            }
        } else if (c == '\\') {
            // Outside quotes a backslash takes the next character literally, even a blank or a
            // quote. A backslash at the very end has nothing to take, so it fails.
            if (i + 1 >= line.size()) {
                throw std::invalid_argument("the line ends with a backslash");
            }
            word += line[++i];
        } else {
            word += c;
        }
    }
    // The last word has no blank after it, so it is pushed here.
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

// 16 MiB (16 × 2^20 = 16777216 bytes), the largest stamp file readOptionFile is asked to read.
constexpr unsigned long long kLargestStampFile = 16ULL << 20;

// A path written in a stamp file, relative to the file's folder.
std::string besideStampFile(const std::string& stampFile, const std::string& path) {
    // An empty or absolute path is returned unchanged, while a relative one is joined to the stamp
    // file's folder: logo.png in stamps/list.txt becomes stamps/logo.png. A stamp file given
    // without a folder has an empty parent, so the path stays as written.
    const std::filesystem::path written = pathFromUtf8(path);
    if (path.empty() || written.is_absolute()) {
        return path;
    }
    // u8string gives UTF-8 code units, which are copied byte for byte into a std::string.
    const std::u8string joined = (pathFromUtf8(stampFile).parent_path() / written).u8string();
    return std::string(joined.begin(), joined.end());
}

// The stamps of a stamp file (see -help): one a line, each its own options.
std::vector<Stamp> readStampFile(const std::string& path) {
    // The bytes are held by a shared pointer, so the view below points into memory that stays
    // alive for the whole function.
    std::shared_ptr<const std::string> bytes =
        readOptionFile(path, kLargestStampFile, {"-stamps", "stamp file", "stamp list"});
    std::string_view text = *bytes;
    // A leading UTF-8 byte order mark is dropped before the UTF-8 check and before the first line
    // is parsed.
    if (text.starts_with("\xef\xbb\xbf")) {
        text.remove_prefix(3);
    }
    // The whole file is checked at once, so no stamp is read from a file that fails anywhere.
    if (!isValidUtf8(text)) {
        throw Failure(ExitCode::BadCommandLine, path,
                      "the stamp file is not valid UTF-8 (-stamps)");
    }
    std::vector<Stamp> stamps;
    // Stays true until the first line that is not skipped has been examined; only that line may be
    // the header.
    bool first = true;
    // Counts every line, skipped ones included, so the line in a message is the one an editor
    // shows.
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Consumes the line together with its newline; the last line may have no newline.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Only one carriage return is stripped, which handles CRLF line ends. Trailing blanks
        // stay, and splitWords ignores them.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        while (!line.empty() && isBlank(line.front())) {
            line.remove_prefix(1);
        }
        // Lines of -- options carry a batch's run options (a preset); they are left to it.
        if (line.empty() || line.front() == '#' || line.starts_with("--")) {
            continue;
        }
        const std::string where = "line " + std::to_string(number) + ": ";
        try {
            std::vector<std::string> words = splitWords(line);
            // The header is recognised only on the first line that is not skipped. On any later
            // line the same word fails as a line that does not start a stamp.
            if (first && !words.empty() && words.front() == "velatrix-stamps") {
                first = false;
                // The header must be exactly two words with "1" as the second; "2" or an extra
                // word fails the whole file.
                if (words.size() != 2 || words[1] != "1") {
                    throw Failure(ExitCode::BadCommandLine, path,
                                  where + "version \"" + std::string(line.substr(16)) +
                                      "\" is not one this tool reads (1)");
                }
                continue;
            }
            first = false;
            // Every other line must start with a content option, so the first word opens the
            // line's stamp and the rest of the words apply to it.
            if (words.empty() || (words.front() != "-add-text" && words.front() != "-add-image")) {
                throw Failure(ExitCode::BadCommandLine, path,
                              where + "a stamp starts with -add-text or -add-image");
            }
            // Relative paths after -add-image and -font-file are rewritten before parsing, so
            // parseStampOption reads and checks the file beside the stamp file rather than
            // relative to the working directory.
            for (std::size_t i = 0; i + 1 < words.size(); ++i) {
                if (words[i] == "-add-image" || words[i] == "-font-file") {
                    words[i + 1] = besideStampFile(path, words[i + 1]);
                }
            }
            StampParse parse;
            // Each word must be a stamp option, so run options such as -o or -stamps are refused
            // on a line. parseStampOption moves i past any value it reads.
            for (std::size_t i = 0; i < words.size(); ++i) {
                if (!isStampOption(words[i])) {
                    usage(words[i], "is not an option of a stamp");
                }
                parseStampOption(words, i, parse);
            }
            // finishStamp loads the picture here, while the file is being read, so a bad picture
            // fails with this line's number.
            stamps.push_back(finishStamp(parse));
        } catch (const std::invalid_argument& e) {
            throw Failure(ExitCode::BadCommandLine, path, where + e.what());
        } catch (const Failure& f) {
            // A Failure whose subject is already the stamp file, like the header and first-word
            // errors above, carries its prefix already and is passed on unchanged.
            if (f.subject() == path) {
                throw;
            }
            throw Failure(ExitCode::BadCommandLine, path, where + f.subject() + ": " + f.what());
        }
    }
    // A file of only comments, blank lines, preset lines or a header fails, because it would add
    // no stamp.
    if (stamps.empty()) {
        throw Failure(ExitCode::BadCommandLine, path, "the stamp file holds no stamp (-stamps)");
    }
    return stamps;
}

} // namespace

// Help, version and batch requests return before any other argument is checked, so "cpdf -help
// -bogus" prints help instead of failing on -bogus.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    result.request = requestOf(args);
    if (result.request != Request::Stamp) {
        return result;
    }

    StampOptions& options = result.options;
    // Each run option may be given once. These flags feed the once check and the checks after the
    // loop.
    bool haveInput = false, haveOutput = false, haveRewrite = false, haveDropPdfa = false,
         haveAsAnnotation = false, haveRemoveStamps = false, havePasswordFile = false,
         haveOnlyPage = false;
    auto once = [](bool& seen, const std::string& option) {
        if (seen) {
            usage(option, "is given more than once");
        }
        seen = true;
    };
    // The stamps in the order they are drawn: each -add-text or -add-image on the command line
    // starts one, which takes the stamp options after it (those before the first go to the
    // first); a stamp file adds its stamps where it is named.
    std::vector<std::variant<StampParse, Stamp>> stamps;
    // Options that come before the first -add-text or -add-image gather here; the first content
    // option moves them into its stamp.
    StampParse leading;
    // Index of the stamp now taking options. It is an index rather than a reference because adding
    // to stamps may move its elements.
    std::optional<std::size_t> current;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                usage(arg, "needs a value");
            }
            return args[++i];
        };

        // A content option opens a stamp before it is parsed, then falls through to the
        // stamp-option branch below, which records it in that new stamp.
        if (arg == "-add-text" || arg == "-add-image") {
            if (!current) {
                // The first stamp inherits leading, so in "-font Courier -add-text A", Courier
                // belongs to A.
                stamps.emplace_back(std::move(leading));
            } else {
                stamps.emplace_back(StampParse{});
            }
            current = stamps.size() - 1;
        }
        if (isStampOption(arg)) {
            // Options after a -stamps file still go to the stamp that current names: in "-add-text
            // A -stamps f -font Courier", Courier applies to A, not to the file's stamps. Before
            // the first content option, options go to leading.
            parseStampOption(args, i, current ? std::get<StampParse>(stamps[*current]) : leading);
            continue;
        }
        if (arg == "-stamps") {
            const std::string& file = value();
            if (file.empty()) {
                usage(arg, "the stamp file path is empty");
            }
            // Stamps from the file arrive already finished, pictures loaded, and take their place
            // at this point in the drawing order; current is left as it was.
            for (Stamp& stamp : readStampFile(file)) {
                stamps.emplace_back(std::move(stamp));
            }
            continue;
        }
        if (arg == "-as-annotation") {
            once(haveAsAnnotation, arg);
            options.asAnnotation = true;
            continue;
        }
        if (arg == "-remove-stamps") {
            once(haveRemoveStamps, arg);
            result.request = Request::RemoveStamps;
            continue;
        }
        if (arg == "-only-page") {
            once(haveOnlyPage, arg);
            const std::string& number = value();
            auto page = parseCount(number, kLargestPage);
            if (!page || *page < 1) {
                usage(arg, "needs a page number from 1 to " + std::to_string(kLargestPage) +
                               ", not \"" + number + "\"");
            }
            options.onlyPage = *page;
            continue;
        }
        if (arg == "-drop-pdfa") {
            once(haveDropPdfa, arg);
            options.dropPdfaClaim = true;
            continue;
        }
        if (arg == "-rewrite") {
            once(haveRewrite, arg);
            options.rewrite = true;
            continue;
        }
        if (arg == "-id-from-input") {
            options.idFromInput = true;
            continue;
        }
        if (arg == "-password-file") {
            once(havePasswordFile, arg);
            // The password file is read as soon as the option is met. Without the option, the
            // environment is consulted only after the loop.
            options.password = readPasswordFile(value());
            continue;
        }
        if (arg == "-password") {
            // Arguments are visible to every user of the machine.
            usage(arg, std::string("is not taken: a password on the command line can be read by "
                                   "other users; give -password-file FILE or set ") +
                           kPasswordVariable);
        }
        if (arg == "-o") {
            once(haveOutput, arg);
            options.output = value();
            if (options.output.empty()) {
                usage(arg, "the output path is empty");
            }
            continue;
        }
        // Any other argument that starts with a dash and is longer than one character is an
        // unknown option; a lone "-" is taken as the input path.
        if (arg.size() > 1 && arg.front() == '-') {
            usage(arg, "unknown option");
        }
        // Only one positional argument is accepted as the input; a second one fails, and the
        // message quotes the first.
        if (haveInput) {
            usage(arg, "unexpected argument: the input file is already \"" + options.input + "\"");
        }
        // An empty argument arrives here as a positional one and is refused with "" as its
        // subject, so the message shows something visible.
        if (arg.empty()) {
            usage("\"\"", "the input path is empty");
        }
        haveInput = true;
        options.input = arg;
    }

    // Anything that configures stamping counts, including stamps from a file and leading options
    // never attached to a stamp. Any of them makes -remove-stamps refuse, while -id-from-input and
    // -password-file stay allowed with it.
    const bool anyStampOption = !stamps.empty() || !leading.given.empty() || haveRewrite ||
                                haveDropPdfa || haveAsAnnotation || haveOnlyPage;
    if (haveRemoveStamps && anyStampOption) {
        usage("-remove-stamps", "takes no stamp options, only INPUT -o OUTPUT");
    }
    // The checks run in this order, so a command line with several faults reports the first that
    // applies: missing stamps, then stray options, then the input, then the output.
    if (stamps.empty() && !haveRemoveStamps) {
        usage("-add-text", "is missing: give the text to stamp (or -add-image FILE, or -stamps "
                           "FILE)");
    }
    // Options can be here with no content option given only when the stamps come from a file
    // alone. The message names the first of those options.
    if (!current && !leading.given.empty()) {
        usage(leading.firstOption, "belongs to no stamp: give it after -add-text or -add-image");
    }
    if (!haveInput) {
        usage("input", "is missing: give the PDF file to stamp");
    }
    if (!haveOutput) {
        usage("-o", "is missing: give the output file");
    }
    // The environment is read only when no -password-file was given, and only after every earlier
    // check has passed.
    if (!havePasswordFile) {
        options.password = passwordFromEnvironment();
    }
    // -remove-stamps returns here without finishing any stamps; the anyStampOption check above has
    // already made sure there are none.
    if (haveRemoveStamps) {
        return result;
    }
    std::vector<Stamp> list;
    // Command-line stamps are finished only now, after the whole command line was checked, so
    // their pictures load last. Stamp-file stamps were finished while their file was read.
    for (auto& stamp : stamps) {
        if (StampParse* parse = std::get_if<StampParse>(&stamp)) {
            if (!parse->hasContent()) {
                usage("-add-text", "is missing: give the text to stamp (or -add-image FILE)");
            }
            list.push_back(finishStamp(*parse));
        } else {
            list.push_back(std::move(std::get<Stamp>(stamp)));
        }
    }
    // The check covers every stamp, including stamps from a file, since -as-annotation applies to
    // the whole run.
    for (const Stamp& stamp : list) {
        if (haveAsAnnotation && stamp.underneath) {
            usage("-as-annotation",
                  "cannot be combined with -underneath: an annotation is drawn over the page");
        }
    }
    // list is not empty here, because stamps was not and each entry gave one stamp. The first
    // stamp becomes the Stamp part of options, assigned through the base class, and the others go
    // to moreStamps in order.
    static_cast<Stamp&>(options) = std::move(list.front());
    options.moreStamps.assign(std::make_move_iterator(list.begin() + 1),
                              std::make_move_iterator(list.end()));
    return result;
}

// page counts from 1. Only Last uses pageCount; Odd and Even test the page number itself, so page
// 1 is odd.
bool PageSelection::selects(long long page, long long pageCount) const {
    switch (kind) {
    case Kind::All:
        return true;
    case Kind::First:
        return page == 1;
    case Kind::Last:
        return page == pageCount;
    case Kind::Odd:
        return page % 2 == 1;
    case Kind::Even:
        return page % 2 == 0;
    case Kind::List:
        // List is the only kind that falls through to the ranges; every other kind returns above.
        break;
    }
    for (const Range& range : ranges) {
        // A range selects from through to, inclusive, and a to of 0 means no end. With 3-5 and 8-,
        // pages 3, 4, 5 and every page from 8 on are selected, and pageCount does not limit the
        // open range.
        if (page >= range.from && (range.to == 0 || page <= range.to)) {
            return true;
        }
    }
    return false;
}

// One line ending in a newline, with the build's version (or unknown) and the qpdf library's
// version as that library reports it.
std::string versionText() {
    return std::string("cpdf ") + CPDF_VERSION + " (Velatrix PDF stamping tool, qpdf " +
           QPDF::QPDFVersion() + ")\n";
}

std::string helpText() {
    std::string text =
        R"(Usage: cpdf -add-text TEXT [POSITION] [-font NAME | -font-file PATH] [-font-size N] [-color C]
            [-pages SPEC] [-opacity F] [-rotate DEG] [-underneath] [-bates N]
            [-bates-digits D] [-as-annotation] [-drop-pdfa] [-rewrite] [-id-from-input]
            [-password-file FILE] [-only-page N] INPUT -o OUTPUT
       cpdf -add-image FILE [-stamp-page N] [-scale F | -width W | -height H] [POSITION]
            [-pages SPEC] [-opacity F] [-rotate DEG] [-underneath] [-drop-pdfa]
            [-rewrite] [-id-from-input] [-password-file FILE] [-only-page N] INPUT -o OUTPUT
       cpdf STAMP [STAMP...] [-stamps FILE] [-as-annotation] [-drop-pdfa] [-rewrite]
            [-id-from-input] [-password-file FILE] [-only-page N] INPUT -o OUTPUT
                                 (a stamp list: each STAMP an -add-text or -add-image
                                  with its own options, as above)
       cpdf -remove-stamps [-id-from-input] [-password-file FILE] INPUT -o OUTPUT
       cpdf -batch
       cpdf -help | -version

Writes a copy of the PDF file INPUT with TEXT (or the picture FILE) on every page (or those
-pages chooses), over the existing content (or under it), to OUTPUT. Options may come in
any order. INPUT is never changed. Whatever graphics state the page's own content leaves
behind (a scale, a colour, saves left open or restored too often), the text keeps its
place, size and colour.

  -add-text TEXT    the text to stamp, in UTF-8 (anything else is a bad command line); it
                    may be empty (a warning says the copy has no visible stamp), and may
                    look like an option ("-help" is stamped as it is). A line break, or the two
                    characters \n, starts a new line; a tab shows as a space, a soft hyphen
                    as nothing. Codes replaced on each page:
                      %Page %EndPage    this page's number, the number of pages
                      %roman %Roman     this page's number in small / capital roman numerals
                      %filename         the input's file name (bytes that are not UTF-8
                                        show as "?")
                      %Bates            a running number: -bates N on the first stamped
                                        page, one more on each further stamped page
                      %%                a single %
                      %a %A %b %B %d %e %H %I %j %m %M %p %S %T %u %w %Y
                                        the current local date and time, as in strftime
                                        (names in English)
                    Any other % stays as typed.
  -add-image FILE   stamp a picture instead of a text: a PNG image (grey, RGB or paletted,
                    any bit depth; 16-bit images are embedded at 8 bits; transparency as a
                    soft mask), a JPEG image (grey, RGB or CMYK, baseline or progressive,
                    embedded as it is), an SVG drawing (drawn as vectors; it must be
                    self-contained: a reference to another file or an address refuses it,
                    pictures inside it as data: addresses are drawn), or a page of a PDF
                    file (the first, or -stamp-page N), embedded with its fonts and
                    resources as a form. An image is at most 30000 pixels a side and 50
                    million pixels, a file at most 256 MB. The picture is embedded in
                    OUTPUT once, whatever the number of pages that show it. A file that
                    cannot be read as one of these is a bad command line (exit code 2,
                    before any PDF is read).
  -stamp-page N     the page of a PDF FILE to stamp (default 1)
  -scale F          the picture at F times its own size (0.001 to 1000; default 1): an
                    image's pixels at the resolution it states (72 pixels an inch, a pixel
                    a point, where it states none), an SVG drawing's size (96 of its pixels
                    an inch), a page's visible area
  -width W          the picture W wide, its height in proportion; W in points, or in
                    millimetres with the suffix mm (50mm); 0.01 to 100000 points
  -height H         the picture H high, its width in proportion
  -stamps FILE      stamp the stamps of a stamp list file too, where this option stands
                    in the list (see "Several stamps" below)
  Position (one; default -center), measured on the page as a viewer shows it (crop box,
  rotation taken into account); D is a distance in points (-100000 to 100000), or "X Y".
  Where the text fits on the page, it is then moved inwards just enough to keep all of it
  inside the visible page; where it does not fit, a warning says so:
    -top D          centre of the first baseline D below the top centre
    -topleft D      left end of the first baseline D down and D in from the top left
    -topright D     right end of the first baseline D down and D in from the top right
    -left D         D in from the middle of the left edge, centred vertically
    -right D        D in from the middle of the right edge, centred vertically
    -bottomleft D   left end of the last baseline D up and D in from the bottom left
    -bottom D       centre of the last baseline D above the bottom centre
    -bottomright D  right end of the last baseline D up and D in from the bottom right
    -diagonal       from bottom left to top right, along the page diagonal, centred
    -reverse-diagonal
                    from top left to bottom right, along the page diagonal, centred
    -center         centred on the page
                    With "X Y", corners take X in from the side and Y in from the top or
                    bottom; -top and -bottom take Y inwards and shift right by X; -left and
                    -right take X inwards and shift up by Y.
                    A picture's edges take the distances where a text's baselines do: for
                    -topleft its top left corner lies D down and D in, for -top its top
                    edge D below the top, centred; the diagonals turn it along the diagonal.
                    Lines are justified towards the anchored side; top positions grow
                    downwards, bottom positions upwards, the others stay centred.
  -font NAME        one of the 14 standard PDF fonts (default Times-Roman):
                    Times-Roman Times-Bold Times-Italic Times-BoldItalic
                    Helvetica Helvetica-Bold Helvetica-Oblique Helvetica-BoldOblique
                    Courier Courier-Bold Courier-Oblique Courier-BoldOblique
                    Symbol ZapfDingbats
                    The Latin fonts show the Windows Latin 1 characters (WinAnsiEncoding);
                    Symbol and ZapfDingbats show their own characters (Symbol also the
                    Greek letters typed as such, U+0391 to U+03C9). Text the font shows
                    is written in it, not embedded. Text in any other script (Central
                    European, Cyrillic, Greek, Hebrew, Arabic, Chinese, Japanese, Korean,
                    ...) falls back to an installed font of the same style (serif for
                    Times and Symbol, sans for Helvetica and ZapfDingbats, monospace for
                    Courier; bold and italic kept), found through fontconfig (on Windows
                    in the system font folder). The whole text then uses that font and,
                    for characters it lacks, further installed fonts. They are embedded,
                    reduced to the glyphs used, shaped (ligatures, Arabic joining, marks),
                    with right-to-left text in display order, and copying or searching the
                    text gives back what was typed. Only a character no installed font has
                    fails the file (exit code 5).
  -font-file PATH   stamp the whole text in this TrueType or OpenType font file (.ttf,
                    .otf; the first font of a .ttc), embedded and reduced to the glyphs
                    used. It must be a regular file of at most 256 MB with outlines (not
                    colour bitmaps alone, as most emoji fonts), else the command line is
                    bad (exit code 2, before any PDF is read). A character the font lacks
                    fails the file (exit code 5). Installed fonts of colour bitmaps alone
                    are never used either: they would draw nothing.
  -font-size N      a number of points from 0.01 to 100000 (default 12), e.g. 36 or 7.5
                    (7,5 also)
  -color C          "R G B" from 0 to 1 (e.g. "1 0 0" is red), one grey value from 0
                    (black, the default) to 1, or four CMYK values "C M Y K"
  -pages SPEC       the pages to stamp: all (the default), first, last, odd, even, or a
                    list of numbers and ranges such as 1,3-5,8- (8- runs to the last page).
                    Numbers beyond the document are ignored; a SPEC that chooses no page
                    of the document writes nothing (exit code 6). %Page and %EndPage
                    still mean the page's number and the document's page count.
  -opacity F        draw the stamp with opacity F, from 0.0001 to 1 (default 1; it is
                    written with four decimals, and a smaller value would be invisible).
                    PDF/A-1 allows no transparency: on a PDF/A-1 document an opacity
                    below 1 fails the file (exit code 2) unless -drop-pdfa is given
  -drop-pdfa        where the stamp needs what the document's PDF/A part forbids, stamp
                    it all the same and remove the document's PDF/A claim
  -rotate DEG       turn the text (or picture) counter-clockwise by DEG degrees (-3600 to
                    3600) about the point its position anchors it to (the centre for
                    -center and the diagonals, whose angle it replaces). The page's own
                    /Rotate is compensated first, so 0 is upright for the reader; the
                    turned text is still kept inside the visible page.
  -underneath       draw the stamp before the page's content, which then covers it where
                    it paints
  -as-annotation    add the stamp as a Stamp annotation (printed, locked against editing,
                    with its own appearance) instead of drawing it into the page's content.
                    A document certified allowing annotations (DocMDP 3) keeps a valid
                    certification this way; under any other certification a warning says
                    the change breaks it. For the whole run: every stamp of it, text or
                    picture, becomes an annotation of its own. Not with -underneath.
  -remove-stamps    take off every stamp this tool made (and nothing else) instead of
                    stamping: a stamp that is the last appended update of INPUT, with
                    nothing after it, is cut away, giving back INPUT's bytes from before it
                    exactly (so a signature over them validates again); any other stamp is
                    taken out of the pages, whose content is then the content they had
                    before, in a full copy. INPUT without such a stamp writes nothing
                    (exit code 6).
  -bates N          the first number %Bates shows (0 to 999999999999999, default 1).
                    When TEXT holds %Bates, the tool prints the next unused number on
                    standard output as "next-bates N", so a caller can continue the
                    numbering in the next file; it is always one -bates accepts. A run
                    whose next number would lie beyond 999999999999999 fails before it
                    stamps anything (exit code 2): the numbers have run out.
  -bates-digits D   pad %Bates with zeros to D digits (0 to 20; default 0, no padding)
  -rewrite          write a full copy even where an appended update is possible (below)
  -id-from-input    derive the new part of the document ID from the input and the stamp
                    instead of making it random, so the same input and stamp give the same
                    bytes (an encrypted result still differs in its AES vectors)
  -password-file FILE
                    the password of a protected INPUT is the first line of FILE (without
                    its line end). Without it the tool takes the environment variable
                    CPDF_PASSWORD, when set. A password is never taken as an argument
                    (-password is refused): other users can read a process's arguments.
                    Either the user or the owner password opens the file; a file that
                    opens without a password is opened so whatever the password given.
                    A protected INPUT without a password, or with a wrong one, fails
                    (exit code 7); OUTPUT keeps INPUT's encryption, passwords and
                    permissions.
  -only-page N      stamp page N alone (counted from 1) and write a document of just that
                    page, as the full run would stamp it: %Page, %EndPage, %roman and
                    %Roman take the values the page has in the whole document, and %Bates
                    is each stamp's -bates number plus the number of pages before page N
                    that its -pages chooses (-bates is the number of the file's first
                    page that stamp stamps). For showing one page quickly: only that page
                    and what it uses are written. Page N must be one that some stamp's
                    -pages chooses and the document must have it, else the file fails
                    (exit code 3). "next-bates" then gives the number after page N's.
  -o OUTPUT         the file to write; it must not be INPUT, nor a device or a pipe. It
                    is written to a temporary file in the same folder (without a name where
                    the system allows it, else ".OUTPUT.cpdf-XXXXXX") and renamed into
                    place only when complete; a file it replaces keeps its permissions.

Several stamps in one run: each -add-text or -add-image starts a stamp, and the stamp
options after it (a position, -font, -font-file, -font-size, -color, -pages, -opacity,
-rotate, -underneath, -bates, -bates-digits, -stamp-page, -scale, -width, -height) are its
own; those before the first -add-text or -add-image belong to the first. All stamps are drawn
in one pass, in their order (those with -underneath before the page's content, the others
after it), and written in one update; %Bates counts each stamp's own pages. A stamp file
(-stamps FILE) is UTF-8 text with one stamp a line, written as those options with the
quoting of a POSIX shell ('...', "...", backslash), e.g.
    -add-text 'Paid %Date' -font Helvetica -font-size 12 -topright 20 -color "1 0 0"
    -add-image logo.png -scale 0.5 -bottomleft 36
Blank lines and lines starting with # are skipped, and so are lines starting with -- (run
options of a batch preset, which the batch reads); the first other line may be
"velatrix-stamps 1". Paths in it are relative to the file's folder. A line that is not a
stamp fails the command line (exit code 2), naming the file and the line.

OUTPUT is INPUT's bytes, unchanged, followed by an appended (incremental) update holding
the changed pages, the stamp's streams, fonts and resources, with a cross-reference section
of the same kind as INPUT's last one (a table or a stream). Everything else stays byte for
byte, and digital signatures stay valid (viewers show the stamp as a change after signing);
a stamped file stamped again gets a second update. A document certified with "no changes
allowed" is stamped all the same, with a warning that viewers will show the certification
as broken. An encrypted INPUT that opens without a password (RC4 40 or 128 bits, AES-128,
AES-256) gets the update too: what it adds is encrypted with the document's key and
ciphers, and its encryption, passwords and permissions stay as they were. A full copy is
written instead for an INPUT that needed repair (damaged cross-references or page tree,
an encryption dictionary without a usable key length, any other reading fault) and with
-rewrite; an encrypted INPUT keeps its encryption and passwords there too, but one using
RC4 through crypt filters (/V 4) comes out AES-128, the only cipher qpdf writes for them.
A signed INPUT that needed repair still gets an update where its last revision reads
through its own cross-references (the damage being zero bytes after its end, or entries
that point beside their objects, which the update then carries again), so its signatures
stay valid; where a full copy cannot be avoided, or with -rewrite, a warning says the
signatures no longer validate.

What the stamp draws is marked as a pagination artifact, so screen readers and reflow skip
it and a tagged document stays valid: a header for -top, -topleft and -topright, a footer
for -bottom, -bottomleft and -bottomright, a watermark for the other positions (the centre,
the diagonals, and -left and -right, which are neither). The streams and annotations the
stamp adds carry a private /VxStamp key, by which -remove-stamps finds them.

After a cross-reference stream the update packs its objects other than streams into
compressed object streams. Pages whose stamp is the same share one stamp stream, and pages
that shared their resources share one copy of them with the stamp's font: a page costs
little more than its dictionary.

A document that declares PDF/A conformance in its metadata gets the stamp in an embedded
font (for a standard font, its metric-compatible URW face; for PDF/A-1, which allows no
OpenType font files, the TrueType Liberation face), so it stays conforming.
Damaged files that can be repaired are stamped, with warnings; a page tree with entries
that are not pages, a loop, too deep a nesting or wrong page counts is rebuilt, and each
entry left out is named. An entry with /Kids is a node of the tree; one without /Kids that
has content, boxes or resources is a page, whatever its /Type says. A page whose content is
broken (it ends inside a string, array, dictionary or inline image, an operator lacks
operands, or it restores far more graphics states than it saves) would hide the stamp in
some viewers: its content is drawn apart, as a form, and the stamp in a clean state after
it. Sizes and distances are in points, also on pages with another /UserUnit.

Bounds that keep a small hostile file from taking the machine's memory (no real document
comes near them; beyond them the file fails with exit code 3): at most 100000 pages a
document, the same page object listed at most 10000 times over, and object streams that
decode to at most 64 MB each and 512 MB together.

Messages go to standard error, one line each:
  cpdf: FILE: warning: CODE: text    the run goes on; any number of them
  cpdf: FILE: reason                 the failure: always the last line, only on failure
FILE is the input as given (for a failure, the input or output concerned, or the offending
argument of a bad command line). In FILE, text and reason every control character (bytes
0x00 to 0x1F and 0x7F) is written as \xHH, two lower-case hexadecimal digits, so a file
name with a line break cannot split a message; other bytes stay as they are. CODE is one of
these, each a stable name a program may match:
@WARNING_CODES@Standard output carries only "next-bates N". On any error no output file is left behind, and
an existing file of that name is unchanged. A request to terminate (SIGINT, SIGTERM,
SIGHUP) ends the tool at once, by that signal, with its temporary output removed: once
asked, it never puts an output in place.

Batch mode: "cpdf -batch" (no other argument) stamps many files in one process. It reads
jobs from standard input, one JSON object a line in UTF-8 (blank lines are skipped):
  {"v":1,"id":"ANY STRING","args":["-add-text","Paid","in.pdf","-o","out.pdf"]}
"v" is the protocol version (1); "args" is exactly the argument list of a one-file call,
input and -o included; members of other names are ignored. For each job it writes one line
to standard output as the job ends, in the order of the jobs:
  {"v":1,"id":"SAME","exit":CODE,"stdout":["LINE",...],"stderr":["LINE",...]}
with the exit code and the lines the one-file call with those arguments would give. A line
that is not such a job (not JSON, another version, no "args", an argument holding NUL, longer
than 1 MB) gets exit code 2 and its reason as a "cpdf: -batch: REASON" line; "id" is echoed
where it can be read, else null. Fonts found and loaded are kept from job to job. At the end
of the input the batch exits with 0; a request to terminate ends the job under way as it ends
a one-file call.

Exit codes:
  0  success (also when a damaged file was repaired)
  1  unexpected internal error
  2  bad command line (also: the Bates numbers have run out)
  3  the input cannot be read (missing, not a regular file, not a PDF, no page that can be
     stamped)
  4  the output cannot be written (or names the input itself)
  5  the text holds a character no font can show: none installed has it, or the
     -font-file font lacks it
  6  nothing to do, and no output is written: -pages chooses none of the document's
     pages ("no page matches"), or -remove-stamps finds no stamp to remove
  7  the input is protected by a password: none was given ("needs a password"), or the
     one given opens it neither as user nor as owner ("wrong password")
)";
    // The help text must keep this marker, which is replaced by the list from warningCodesHelp().
    // If the marker were missing, find would give npos and std::string::replace would throw
    // std::out_of_range.
    const std::string placeholder = "@WARNING_CODES@";
    text.replace(text.find(placeholder), placeholder.size(), warningCodesHelp());
    return text;
}

} // namespace cpdf
