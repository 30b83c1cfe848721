/*
 * Turns a stream of newline-separated JSON job lines into runs of the one-file tool path, each
 * answered with one JSON result line. JobReader is a hand-written recursive-descent reader for the
 * fixed job shape. The UTF-8 helpers check the incoming line and keep every result line valid
 * JSON. runBatch reads a line, parses it, runs the job with its output captured, then writes and
 * flushes the result, so a reader sees each result as its job ends. One SharedFonts lives across
 * all jobs, and rememberLookups is called after each one. A line that is not a job is answered
 * with the bad-command-line exit code rather than ending the batch.
 */
#include "BatchMode.h"

#include "Messages.h"
#include "SharedFonts.h"
#include "StampOptions.h"
#include "ToolRun.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace cpdf {

namespace {

// Nesting of arrays and objects a job line may have; real jobs have two levels.
constexpr int kDeepestNesting = 32;

// The length of the UTF-8 sequence starting at `at`, or 0 where it is not one (overlong forms,
// surrogates and values beyond U+10FFFF are not).
std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    // byte(k) checks no bounds: callers pass at < size, and bytes past the lead are read only
    // after the check that the whole sequence fits.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned long value = 0;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(k) & 0x3F);
    }
    // E0 80 80 decodes to 0 and is overlong; ED A0 80 decodes to 0xD800, a surrogate; both give 0.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
        return 0;
    }
    return length;
}

// An empty text counts as UTF-8.
bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// Callers pass at most 0x10FFFF and no surrogate, as readEscape ensures; for example 0xE9 becomes
// C3 A9 and 0x1F600 becomes F0 9F 98 80.
void appendUtf8(std::string& out, unsigned long c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reads the fixed shape of a job line: one object whose members "v", "id" and "args" matter,
// others skipped whatever they hold (within kDeepestNesting). The first fault found stops the
// reading; what was read before it stays.
class JobReader {
public:
    explicit JobReader(std::string_view text) : text_(text) {}

    // The whole line is checked as UTF-8 first, so readString can copy bytes of 0x80 and above as
    // they stand. Structure, trailing text and completeness are checked in that order, and only
    // the first fault is kept.
    BatchJob read() {
        if (!isUtf8(text_)) {
            job_.fault = "the job line is not UTF-8";
            return job_;
        }
        skipSpace();
        if (!take('{')) {
            return fail("the job line is not a JSON object");
        }
        readMembers();
        if (job_.fault.empty()) {
            skipSpace();
            // Only whitespace may follow the closing brace, so two objects on one line are
            // refused.
            if (at_ != text_.size()) {
                fail("the job line goes on after its object");
            }
        }
        if (job_.fault.empty()) {
            checkComplete();
        }
        return job_;
    }

private:
    // Keeps the first reason only, so a later, vaguer failure from an outer caller does not
    // replace the precise one.
    BatchJob& fail(const std::string& reason) {
        if (job_.fault.empty()) {
            job_.fault = reason;
        }
        return job_;
    }

    // These are exactly JSON's four whitespace characters.
    void skipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\r' || text_[at_] == '\n')) {
            ++at_;
        }
    }

    // Skipping space first lets every structural character be surrounded by whitespace without
    // each caller doing so.
    bool take(char c) {
        skipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool peek(char c) {
        skipSpace();
        return at_ < text_.size() && text_[at_] == c;
    }

    // Called just after '{'. A repeated member overwrites the earlier one: "v" and "id" are
    // reassigned and "args" is cleared before it is read again.
    void readMembers() {
        if (take('}')) {
            return;
        }
        do {
            std::string key;
            if (!readString(key)) {
                fail("the job line is not valid JSON: a member name is expected");
                return;
            }
            if (!take(':')) {
                fail("the job line is not valid JSON: ':' is expected after \"" + key + "\"");
                return;
            }
            // readMember has already recorded the fault when it returns false.
            if (!readMember(key)) {
                return;
            }
        } while (take(','));
        if (!take('}')) {
            fail("the job line is not valid JSON: ',' or '}' is expected");
        }
    }

    bool readMember(const std::string& key) {
        if (key == "v") {
            std::string_view number;
            if (!readNumber(number)) {
                fail("\"v\" is not a number");
                return false;
            }
            // The version is kept as its raw text and later compared with "1" as text, so "1.0" or
            // "01" is reported as an unknown version.
            version_ = std::string(number);
            return true;
        }
        if (key == "id") {
            std::string id;
            if (!readString(id)) {
                fail("\"id\" is not a string");
                return false;
            }
            job_.id = std::move(id);
            return true;
        }
        if (key == "args") {
            // Set before the array is read; if reading fails, the fault is already set and
            // checkComplete never runs.
            haveArgs_ = true;
            return readArguments();
        }
        return skipValue(0);
    }

    bool readArguments() {
        job_.args.clear();
        if (!take('[')) {
            fail("\"args\" is not an array of strings");
            return false;
        }
        if (take(']')) {
            return true;
        }
        do {
            std::string arg;
            if (!readString(arg)) {
                fail("\"args\" is not an array of strings");
                return false;
            }
            if (arg.find('\0') != std::string::npos) {
                fail("an argument holds a NUL character, which no command line can carry");
                return false;
            }
            job_.args.push_back(std::move(arg));
        } while (take(','));
        if (!take(']')) {
            fail("\"args\" is not an array of strings");
            return false;
        }
        return true;
    }

    // The reasons are tried in this order: a missing "v", then a wrong "v", then a missing "args".
    void checkComplete() {
        if (version_.empty()) {
            fail("the job has no \"v\" (the protocol version, 1)");
        } else if (version_ != std::to_string(kBatchProtocolVersion)) {
            fail("unknown protocol version " + version_ + " (this tool reads version " +
                 std::to_string(kBatchProtocolVersion) + ")");
        } else if (!haveArgs_) {
            fail("the job has no \"args\"");
        }
    }

    // Four hexadecimal digits after "\u".
    bool readHex4(unsigned long& value) {
        // Digits are consumed as they are read. On failure at_ is left inside the escape, but the
        // failed string ends the reading anyway.
        if (at_ + 4 > text_.size()) {
            return false;
        }
        value = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text_[at_++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<unsigned long>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<unsigned long>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<unsigned long>(c - 'A' + 10);
            } else {
                return false;
            }
        }
        return true;
    }

    bool readEscape(std::string& out) {
        if (at_ >= text_.size()) {
            return false;
        }
        const char c = text_[at_++];
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out += c;
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        unsigned long value = 0;
        if (!readHex4(value)) {
            return false;
        }
        if (value >= 0xD800 && value <= 0xDBFF) {
            unsigned long low = 0;
            if (at_ + 2 > text_.size() || text_[at_] != '\\' || text_[at_ + 1] != 'u') {
                return false;
            }
            at_ += 2;
            if (!readHex4(low) || low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
        } else if (value >= 0xDC00 && value <= 0xDFFF) {
            return false; // a lone low surrogate stands for no character
        }
        appendUtf8(out, value);
        return true;
    }

    // Appends to out without clearing it. Raw bytes below 0x20 are refused as JSON requires, and
    // an unterminated string returns false.
    bool readString(std::string& out) {
        if (!take('"')) {
            return false;
        }
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') {
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            if (c == '\\') {
                if (!readEscape(out)) {
                    return false;
                }
            } else {
                out += c;
            }
        }
        return false;
    }

    // Takes the longest run of digits, '.', 'e', 'E', '+' and '-' without checking JSON's number
    // grammar. It fails only when nothing follows an optional leading minus.
    bool readNumber(std::string_view& number) {
        skipSpace();
        const std::size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-') {
            ++at_;
        }
        const std::size_t digits = at_;
        while (at_ < text_.size() &&
               ((text_[at_] >= '0' && text_[at_] <= '9') || text_[at_] == '.' ||
                text_[at_] == 'e' || text_[at_] == 'E' || text_[at_] == '+' || text_[at_] == '-')) {
            ++at_;
        }
        if (at_ == digits) {
            return false;
        }
        number = text_.substr(start, at_ - start);
        return true;
    }

    // Matches a prefix only: "trueX" takes "true", and the reading then fails where ',' or a
    // closing bracket is expected.
    bool readWord(std::string_view word) {
        skipSpace();
        if (text_.substr(at_, word.size()) != word) {
            return false;
        }
        at_ += word.size();
        return true;
    }

    // Skips a value of a member this version does not read.
    bool skipValue(int depth) {
        // A skipped top-level value has depth 0 and each nested array or object adds one, so the
        // recursion stops after 33 levels.
        if (depth > kDeepestNesting) {
            fail("the job line nests arrays or objects too deeply");
            return false;
        }
        std::string ignored;
        std::string_view number;
        if (peek('"')) {
            if (!readString(ignored)) {
                fail("the job line is not valid JSON: a string is broken");
                return false;
            }
            return true;
        }
        if (take('[')) {
            if (take(']')) {
                return true;
            }
            do {
                if (!skipValue(depth + 1)) {
                    return false;
                }
            } while (take(','));
            if (!take(']')) {
                fail("the job line is not valid JSON: ',' or ']' is expected");
                return false;
            }
            return true;
        }
        if (take('{')) {
            if (take('}')) {
                return true;
            }
            do {
                if (!readString(ignored) || !take(':')) {
                    fail("the job line is not valid JSON: a member name is expected");
                    return false;
                }
                if (!skipValue(depth + 1)) {
                    return false;
                }
            } while (take(','));
            if (!take('}')) {
                fail("the job line is not valid JSON: ',' or '}' is expected");
                return false;
            }
            return true;
        }
        // The words are tried before numbers; a bare word that is none of these fails as a missing
        // value.
        if (readWord("true") || readWord("false") || readWord("null") || readNumber(number)) {
            return true;
        }
        fail("the job line is not valid JSON: a value is expected");
        return false;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    BatchJob job_;
    std::string version_;
    bool haveArgs_ = false;
};

void appendJsonString(std::string& out, std::string_view text) {
    static const char* const hex = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            // Each bad byte is replaced on its own, so two bad bytes become two U+FFFD.
            out += "\xEF\xBF\xBD"; // U+FFFD for a byte that is not UTF-8
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    out += '"';
}

// Splits at each '\n' into a JSON array of strings. "a\nb\n" gives ["a","b"] because a final line
// break adds no empty element, "a\n\nb" gives ["a","","b"], and an empty text gives []. A '\r'
// stays in its line and is escaped.
void appendLines(std::string& out, std::string_view text) {
    out += '[';
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!first) {
            out += ',';
        }
        first = false;
        appendJsonString(out, line);
    }
    out += ']';
}

// Lets the tests see how the engine copes with a worker that dies or stops answering in the
// middle of a file: a job whose input path ends with the value of one of these variables
// crashes or hangs the worker; and which jobs a worker began. Without the variables (always,
// outside the tests) nothing happens.
void actOnTestTriggers(const std::vector<std::string>& args) {
    // Matches when any argument ends with the variable's value; an unset or empty variable matches
    // nothing.
    const auto named = [&args](const char* variable) {
        const char* value = std::getenv(variable);
        if (!value || !*value) {
            return false;
        }
        const std::string_view ending(value);
        for (const std::string& arg : args) {
            if (arg.size() >= ending.size() &&
                arg.compare(arg.size() - ending.size(), ending.size(), ending) == 0) {
                return true;
            }
        }
        return false;
    };
    // Each job's arguments, one line a job as the worker begins it: the tests see which files
    // the workers stamped, and how often.
    if (const char* log = std::getenv("VELATRIX_TEST_WORKER_LOG"); log && *log) {
        std::string line;
        for (const std::string& arg : args) {
            line += arg;
            line += '\t';
        }
        line += '\n';
        // The file is opened in append mode for each job and closed at the end of the statement,
        // so each line is written out before a crash trigger can abort.
        std::ofstream(log, std::ios::app | std::ios::binary) << line;
    }
    if (named("VELATRIX_TEST_WORKER_CRASH")) {
        std::abort();
    }
    if (named("VELATRIX_TEST_WORKER_HANG")) {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::hours(1));
        }
    }
}

// Reads one line of at most kLongestJobLine bytes; a longer one is read to its end and
// reported as too long. False at the end of the input.
bool readJobText(std::istream& in, std::string& line, bool& tooLong) {
    // Reads straight from the stream buffer one byte at a time. Past kLongestJobLine bytes, the
    // rest is consumed up to the newline but not kept, so the next call starts at the next line. A
    // last line without a newline is still returned, and "\n" alone gives true with empty text.
    line.clear();
    tooLong = false;
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            return any;
        }
        any = true;
        if (c == '\n') {
            return true;
        }
        if (line.size() < kLongestJobLine) {
            line += static_cast<char>(c);
        } else {
            tooLong = true;
        }
    }
}

// An empty line counts as blank, and '\r' is included so CRLF input works.
bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

} // namespace

// JobReader reports faults through job.fault; what reaches the catch is an exception from growing
// strings or the argument list, which turns into an ordinary fault.
BatchJob readJobLine(std::string_view line) {
    try {
        return JobReader(line).read();
    } catch (const std::exception&) {
        BatchJob job;
        job.fault = "the job line cannot be read: out of memory";
        return job;
    }
}

// For example id "a", exit 0, out "next-bates 5\n" and empty err give
// {"v":1,"id":"a","exit":0,"stdout":["next-bates 5"],"stderr":[]} and a line break.
std::string resultLine(const std::optional<std::string>& id, int exitCode, std::string_view out,
                       std::string_view err) {
    std::string line = "{\"v\":" + std::to_string(kBatchProtocolVersion) + ",\"id\":";
    if (id) {
        appendJsonString(line, *id);
    } else {
        line += "null";
    }
    line += ",\"exit\":" + std::to_string(exitCode) + ",\"stdout\":";
    appendLines(line, out);
    line += ",\"stderr\":";
    appendLines(line, err);
    line += "}\n";
    return line;
}

int runBatch(std::istream& in, std::ostream& out) {
    SharedFonts fonts;
    std::string text;
    bool tooLong = false;
    while (readJobText(in, text, tooLong)) {
        // A too-long line is answered even if blank, because only its first kLongestJobLine bytes
        // were kept.
        if (!tooLong && isBlank(text)) {
            continue;
        }
        // No id is read from a too-long line, so its result has a null id.
        BatchJob job = tooLong ? BatchJob{} : readJobLine(text);
        if (tooLong) {
            job.fault = "the job line is longer than " + std::to_string(kLongestJobLine) + " bytes";
        }
        if (!job.fault.empty()) {
            out << resultLine(job.id, static_cast<int>(ExitCode::BadCommandLine), {},
                              failureLine("-batch", job.fault));
            out.flush();
            continue;
        }
        // Runs before the job, so a crash or hang trigger acts while the job is under way and
        // before its result line exists.
        actOnTestTriggers(job.args);
        std::ostringstream jobOut;
        std::ostringstream jobErr;
        // The job's output is captured into strings so it can be folded into one result line; the
        // shared fonts carry font work from one job to the next.
        const int exitCode = runTool(job.args, jobOut, jobErr, &fonts);
        out << resultLine(job.id, exitCode, jobOut.str(), jobErr.str());
        out.flush();
        // Called once the result is written and flushed.
        fonts.rememberLookups();
    }
    return 0;
}

int runToolOrBatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    // Only the single argument "-batch" starts the batch; "-batch" with anything else goes to a
    // one-file call, which gets no shared fonts and releases its document at process exit.
    if (args.size() == 1 && args.front() == "-batch") {
        return runBatch(in, out);
    }
    return runTool(args, out, err, nullptr, DocumentRelease::AtProcessExit);
}

} // namespace cpdf
