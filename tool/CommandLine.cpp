#include "CommandLine.h"

#include "EmbeddedFont.h"
#include "Messages.h"
#include "StampText.h"

#include <qpdf/QPDF.hh>

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#ifndef CPDF_VERSION
#define CPDF_VERSION "unknown"
#endif

namespace cpdf {
namespace {

struct PositionOption {
    std::string_view name;
    Position position;
    bool takesDistance;
};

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
constexpr double kSmallestFontSize = 0.01;
constexpr double kLargestFontSize = 100000;

[[noreturn]] void usage(const std::string& argument, const std::string& reason) {
    throw Failure(ExitCode::BadCommandLine, argument,
                  reason + " (run \"cpdf -help\" for the accepted arguments)");
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// One number in the C locale: optional sign, digits, optional point and digits.
std::optional<double> parseNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) {
            return std::nullopt; // no exponents, no "inf" or "nan"
        }
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Numbers separated by blanks, as in "1 0 0" or "20 30".
std::optional<std::vector<double>> parseNumbers(std::string_view text) {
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
    if (!numbers || numbers->empty() || numbers->size() > 2) {
        usage(option,
              "needs a distance in points, or two distances \"X Y\", not \"" + value + "\"");
    }
    for (double n : *numbers) {
        if (std::fabs(n) > kLargestDistance) {
            usage(option,
                  "distances must lie between -100000 and 100000 points, not \"" + value + "\"");
        }
    }
    if (numbers->size() == 2) {
        return {(*numbers)[0], (*numbers)[1]};
    }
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
    std::string text = value;
    // A size typed with a decimal comma ("10,5") means the same as with a point.
    if (text.find(',') != std::string::npos && text.find('.') == std::string::npos) {
        text[text.find(',')] = '.';
    }
    auto numbers = parseNumbers(text);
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
    if (!numbers || (numbers->size() != 1 && numbers->size() != 3 && numbers->size() != 4)) {
        usage("-color",
              "needs \"R G B\", one grey value or four CMYK values, not \"" + value + "\"");
    }
    for (double n : *numbers) {
        if (n < 0 || n > 1) {
            usage("-color", "values must lie between 0 and 1, not \"" + value + "\"");
        }
    }
    return *numbers;
}

// A whole number of decimal digits, without sign, up to the given largest value.
std::optional<long long> parseCount(std::string_view text, long long largest) {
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
    if (value > largest) {
        return std::nullopt;
    }
    return value;
}

// The largest page number a command line may give.
constexpr long long kLargestPage = 1000000000;

// all, first, last, odd, even, or numbers and ranges separated by commas: "1,3-5,8-".
PageSelection parsePages(const std::string& value) {
    PageSelection selection;
    selection.text = value;
    static constexpr std::pair<std::string_view, PageSelection::Kind> kWords[] = {
        {"all", PageSelection::Kind::All},   {"first", PageSelection::Kind::First},
        {"last", PageSelection::Kind::Last}, {"odd", PageSelection::Kind::Odd},
        {"even", PageSelection::Kind::Even},
    };
    for (const auto& [word, kind] : kWords) {
        if (value == word) {
            selection.kind = kind;
            return selection;
        }
    }
    selection.kind = PageSelection::Kind::List;
    auto bad = [&](const std::string& why) {
        usage("-pages", why + ", not \"" + value +
                            "\" (all, first, last, odd, even, or a list "
                            "such as 1,3-5,8-)");
    };
    std::string_view rest = value;
    while (true) {
        const std::size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        while (!item.empty() && isBlank(item.front())) {
            item.remove_prefix(1);
        }
        while (!item.empty() && isBlank(item.back())) {
            item.remove_suffix(1);
        }
        PageSelection::Range range;
        const std::size_t dash = item.find('-');
        auto from = parseCount(item.substr(0, dash), kLargestPage);
        if (!from || *from == 0) {
            bad("needs page numbers from 1");
        }
        range.from = *from;
        range.to = *from;
        if (dash != std::string_view::npos) {
            const std::string_view end = item.substr(dash + 1);
            range.to = 0;
            if (!end.empty()) {
                auto to = parseCount(end, kLargestPage);
                if (!to || *to == 0) {
                    bad("needs page numbers from 1");
                }
                if (*to < *from) {
                    bad("a range must not run backwards");
                }
                range.to = *to;
            }
        }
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
    if (!numbers || numbers->size() != 1 || !(numbers->front() > 0 && numbers->front() <= 1)) {
        usage("-opacity", "needs a number above 0 and at most 1, not \"" + value + "\"");
    }
    return numbers->front();
}

double parseTurn(const std::string& value) {
    auto numbers = parseNumbers(value);
    if (!numbers || numbers->size() != 1 || std::fabs(numbers->front()) > 3600) {
        usage("-rotate", "needs an angle in degrees from -3600 to 3600, not \"" + value + "\"");
    }
    return numbers->front();
}

// Options followed by a value: that value is never read as an option itself.
bool takesValue(std::string_view arg) {
    for (std::string_view option :
         {"-add-text", "-font", "-font-size", "-color", "-o", "-pages", "-opacity", "-rotate",
          "-bates", "-bates-digits", "-only-page"}) {
        if (arg == option) {
            return true;
        }
    }
    for (const PositionOption& p : kPositions) {
        if (arg == p.name) {
            return p.takesDistance;
        }
    }
    return false;
}

// -help or -version where an option may stand; a text or output path spelled like them is
// just a value.
Request requestOf(const std::vector<std::string>& args) {
    Request request = Request::Stamp;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-help" || arg == "--help" || arg == "-h") {
            return Request::Help;
        }
        if (arg == "-version" || arg == "--version") {
            request = Request::Version;
        } else if (takesValue(arg)) {
            ++i;
        }
    }
    return request;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    result.request = requestOf(args);
    if (result.request != Request::Stamp) {
        return result;
    }

    StampOptions& options = result.options;
    bool haveText = false, havePosition = false, haveFont = false, haveFontFile = false,
         haveSize = false, haveColour = false, haveInput = false, haveOutput = false,
         havePages = false, haveOpacity = false, haveTurn = false, haveUnderneath = false,
         haveBates = false, haveBatesDigits = false, haveRewrite = false, haveDropPdfa = false,
         haveOnlyPage = false;
    auto once = [](bool& seen, const std::string& option) {
        if (seen) {
            usage(option, "is given more than once");
        }
        seen = true;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                usage(arg, "needs a value");
            }
            return args[++i];
        };

        if (arg == "-add-text") {
            once(haveText, arg);
            options.text = value(); // may be empty: the copy then has no visible stamp
            if (!isValidUtf8(options.text)) {
                usage(arg, "the text is not valid UTF-8");
            }
            continue;
        }
        if (arg == "-font") {
            once(haveFont, arg);
            const std::string& name = value();
            options.font = findStandardFont(name);
            if (!options.font) {
                usage(arg, "\"" + name + "\" is not one of the 14 standard PDF fonts");
            }
            continue;
        }
        if (arg == "-font-file") {
            once(haveFontFile, arg);
            options.fontFile = value();
            if (options.fontFile.empty()) {
                usage(arg, "the font file path is empty");
            }
            options.fontFileData = readFontFile(options.fontFile);
            continue;
        }
        if (arg == "-font-size") {
            once(haveSize, arg);
            options.fontSize = parseFontSize(value());
            continue;
        }
        if (arg == "-color") {
            once(haveColour, arg);
            options.colour = parseColour(value());
            continue;
        }
        if (arg == "-pages") {
            once(havePages, arg);
            options.pages = parsePages(value());
            continue;
        }
        if (arg == "-opacity") {
            once(haveOpacity, arg);
            options.opacity = parseOpacity(value());
            continue;
        }
        if (arg == "-rotate") {
            once(haveTurn, arg);
            options.turnDegrees = parseTurn(value());
            continue;
        }
        if (arg == "-underneath") {
            once(haveUnderneath, arg);
            options.underneath = true;
            continue;
        }
        if (arg == "-bates") {
            once(haveBates, arg);
            const std::string& number = value();
            auto start = parseCount(number, kLargestBates);
            if (!start) {
                usage(arg,
                      "needs a whole number from 0 to 999999999999999, not \"" + number + "\"");
            }
            options.batesStart = *start;
            continue;
        }
        if (arg == "-bates-digits") {
            once(haveBatesDigits, arg);
            const std::string& number = value();
            auto digits = parseCount(number, 20);
            if (!digits) {
                usage(arg, "needs a whole number from 0 to 20, not \"" + number + "\"");
            }
            options.batesDigits = static_cast<int>(*digits);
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
        if (arg == "-o") {
            once(haveOutput, arg);
            options.output = value();
            if (options.output.empty()) {
                usage(arg, "the output path is empty");
            }
            continue;
        }
        bool isPosition = false;
        for (const PositionOption& p : kPositions) {
            if (arg == p.name) {
                if (havePosition) {
                    usage(arg, "only one position can be given");
                }
                havePosition = true;
                options.position = p.position;
                if (p.takesDistance) {
                    options.offset = parseOffset(arg, value(), p.position);
                }
                isPosition = true;
                break;
            }
        }
        if (isPosition) {
            continue;
        }
        if (arg.size() > 1 && arg.front() == '-') {
            usage(arg, "unknown option");
        }
        if (haveInput) {
            usage(arg, "unexpected argument: the input file is already \"" + options.input + "\"");
        }
        if (arg.empty()) {
            usage("\"\"", "the input path is empty");
        }
        haveInput = true;
        options.input = arg;
    }

    if (!haveText) {
        usage("-add-text", "is missing: give the text to stamp");
    }
    if (!haveInput) {
        usage("input", "is missing: give the PDF file to stamp");
    }
    if (!haveOutput) {
        usage("-o", "is missing: give the output file");
    }
    if (!options.font) {
        options.font = findStandardFont("Times-Roman");
    }
    return result;
}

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
        break;
    }
    for (const Range& range : ranges) {
        if (page >= range.from && (range.to == 0 || page <= range.to)) {
            return true;
        }
    }
    return false;
}

std::string versionText() {
    return std::string("cpdf ") + CPDF_VERSION + " (Velatrix PDF stamping tool, qpdf " +
           QPDF::QPDFVersion() + ")\n";
}

std::string helpText() {
    std::string text =
        R"(Usage: cpdf -add-text TEXT [POSITION] [-font NAME | -font-file PATH] [-font-size N] [-color C]
            [-pages SPEC] [-opacity F] [-rotate DEG] [-underneath] [-bates N]
            [-bates-digits D] [-drop-pdfa] [-rewrite] [-id-from-input] [-only-page N]
            INPUT -o OUTPUT
       cpdf -help | -version

Writes a copy of the PDF file INPUT with TEXT on every page (or those -pages chooses), over
the existing content (or under it), to OUTPUT. Options may come in any order. INPUT is never changed. Whatever graphics state
the page's own content leaves behind (a scale, a colour, saves left open or restored too
often), the text keeps its place, size and colour.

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
                    of the document fails the file (exit code 3). %Page and %EndPage
                    still mean the page's number and the document's page count.
  -opacity F        draw the stamp with opacity F, above 0 and at most 1 (default 1).
                    PDF/A-1 allows no transparency: on a PDF/A-1 document an opacity
                    below 1 fails the file (exit code 2) unless -drop-pdfa is given
  -drop-pdfa        where the stamp needs what the document's PDF/A part forbids, stamp
                    it all the same and remove the document's PDF/A claim
  -rotate DEG       turn the text counter-clockwise by DEG degrees (-3600 to 3600) about
                    the point its position anchors it to (the centre for -center and
                    the diagonals, whose angle it replaces). The page's own /Rotate is
                    compensated first, so 0 is upright for the reader; the turned text is
                    still kept inside the visible page.
  -underneath       draw the stamp before the page's content, which then covers it where
                    it paints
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
  -only-page N      stamp page N alone (counted from 1) and write a document of just that
                    page, as the full run would stamp it: %Page, %EndPage, %roman and
                    %Roman take the values the page has in the whole document, and %Bates
                    is the -bates number plus the number of pages before page N that
                    -pages chooses (-bates is the number of the file's first stamped page).
                    For showing one page quickly: only that page and what it uses are
                    written. Page N must be one -pages chooses and the document must have
                    it, else the file fails (exit code 3). "next-bates" then gives the
                    number after page N's.
  -o OUTPUT         the file to write; it must not be INPUT, nor a device or a pipe. It
                    is written to a temporary file in the same folder (without a name where
                    the system allows it, else ".OUTPUT.cpdf-XXXXXX") and renamed into
                    place only when complete; a file it replaces keeps its permissions.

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

Exit codes:
  0  success (also when a damaged file was repaired)
  1  unexpected internal error
  2  bad command line (also: the Bates numbers have run out)
  3  the input cannot be read (missing, not a regular file, not a PDF, needs a password,
     no page that can be stamped)
  4  the output cannot be written (or names the input itself)
  5  the text holds a character no font can show: none installed has it, or the
     -font-file font lacks it
)";
    const std::string placeholder = "@WARNING_CODES@";
    text.replace(text.find(placeholder), placeholder.size(), warningCodesHelp());
    return text;
}

} // namespace cpdf
