/*
 * Counts q and Q operators and each operator's operands in content fed in chunks, and flags
 * content that ends open or gives an operator too few operands. write() runs a byte-driven state
 * machine whose state lives entirely in members, so a token, string, name, comment or inline image
 * may be split across calls. Regular tokens go through endToken(), which classifies them by their
 * packed bytes and hands operators to endOperator(). finish() settles what the last chunk left
 * pending and must come before result(). SaveDepth::then joins the summaries of consecutive runs.
 */
#include "SaveDepth.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace cpdf {
namespace {

// Byte classes of the content syntax; Regular is 0, so a zero-filled table marks every unlisted
// byte regular.
enum Class : unsigned char { Regular, White, Delimiter };

// Bytes not listed stay Regular because the array starts zeroed.
constexpr std::array<unsigned char, 256> makeClasses() {
    std::array<unsigned char, 256> classes{};
    for (unsigned char c : {0, 9, 10, 12, 13, 32}) {
        classes[c] = White;
    }
    for (unsigned char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) {
        classes[c] = Delimiter;
    }
    return classes;
}
constexpr std::array<unsigned char, 256> kClasses = makeClasses();

bool isWhite(unsigned char c) {
    return kClasses[c] == White;
}

// Packs a one- or two-byte name the way endToken masks token_, e.g. "cm" gives 'c' << 8 | 'm'; a
// one-byte name keeps its byte, e.g. 'q' gives 0x71, so both fit an index below 65536 without
// colliding.
constexpr unsigned twoBytes(const char* name) {
    return name[1] == '\0'
               ? static_cast<unsigned char>(name[0])
               : static_cast<unsigned char>(name[0]) << 8 | static_cast<unsigned char>(name[1]);
}

// The operands each operator of one or two bytes takes, by its bytes; 0 for the others and
// for those that take any number (sc, scn, SC, SCN).
constexpr std::array<unsigned char, 65536> makeOperandCounts() {
    // Unlisted operators stay 0, so they can never be found short of operands.
    std::array<unsigned char, 65536> counts{};
    struct Entry {
        const char* name;
        unsigned char operands;
    };
    constexpr Entry kOperators[] = {
        {"'", 1},  {"\"", 3}, {"CS", 1}, {"Do", 1}, {"G", 1},  {"J", 1},  {"K", 4},
        {"M", 1},  {"MP", 1}, {"RG", 3}, {"TD", 2}, {"TJ", 1}, {"TL", 1}, {"Tc", 1},
        {"Td", 2}, {"Tf", 2}, {"Tj", 1}, {"Tm", 6}, {"Tr", 1}, {"Ts", 1}, {"Tw", 1},
        {"Tz", 1}, {"c", 6},  {"cm", 6}, {"cs", 1}, {"d", 2},  {"d0", 2}, {"d1", 6},
        {"g", 1},  {"gs", 1}, {"i", 1},  {"j", 1},  {"k", 4},  {"l", 2},  {"m", 2},
        {"re", 4}, {"rg", 3}, {"ri", 1}, {"sh", 1}, {"v", 4},  {"w", 1},  {"y", 4},
    };
    for (const Entry& entry : kOperators) {
        counts[twoBytes(entry.name)] = entry.operands;
    }
    return counts;
}
constexpr std::array<unsigned char, 65536> kOperandCounts = makeOperandCounts();

// Same packing as token_, last byte lowest; only meaningful for words of up to eight bytes.
constexpr unsigned long long bytesOf(std::string_view word) {
    unsigned long long value = 0;
    for (char c : word) {
        value = value << 8 | static_cast<unsigned char>(c);
    }
    return value;
}

// Called only with length of at least 1; a token of one or two bytes was masked to that many
// bytes, so it indexes the table directly. Longer operators other than BDC and BMC take 0.
int operandsTaken(std::size_t length, unsigned long long token) {
    if (length <= 2) {
        return kOperandCounts[token];
    }
    if (length == 3 && token == bytesOf("BDC")) {
        return 2;
    }
    if (length == 3 && token == bytesOf("BMC")) {
        return 1;
    }
    return 0;
}

// A regular token starting with a digit, sign or point is taken as a number operand.
bool startsNumber(unsigned char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

} // namespace

// Example: this run has lowest 0 and final 2, the next has lowest -3 and final -1; joined, lowest
// is min(0, 2 - 3) = -1 and final is 1. The result keeps this run's first-operator shortfall.
SaveDepth SaveDepth::then(const SaveDepth& next) const {
    SaveDepth both;
    both.lowest = std::min(lowest, final + next.lowest);
    both.final = final + next.final;
    both.endsOpen = endsOpen || next.endsOpen;
    both.operatorShort = operatorShort || next.operatorShort;
    both.hasOperator = hasOperator || next.hasOperator;
    both.operandsWanted = operandsWanted;
    // Without an operator the next run only adds operands that are still waiting for one.
    if (!next.hasOperator) {
        both.operandsLeft = operandsLeft + next.operandsLeft;
        return both;
    }
    // The next run's first operator takes what this run left over.
    const long long lacking = std::max(0LL, next.operandsWanted - operandsLeft);
    // A shortfall after an earlier operator can no longer be made up; otherwise it passes on to
    // the run before. Example: this run has no operator and leaves 1 operand, the next wants 2, so
    // 1 is still wanted.
    if (hasOperator) {
        both.operatorShort = both.operatorShort || lacking > 0;
    } else {
        both.operandsWanted = lacking;
    }
    both.operandsLeft = next.operandsLeft;
    return both;
}

// Passing no next pipeline makes this the end of a chain: bytes are counted, never forwarded.
SaveDepthCounter::SaveDepthCounter(unsigned long long limit)
    : Pipeline("save depth", nullptr), limit_(limit) {}

void SaveDepthCounter::endToken() {
    const std::size_t n = tokenLength_;
    tokenLength_ = 0;
    // token_ is never cleared, so bytes of earlier tokens sit above the current one; masking keeps
    // the low n bytes, e.g. n = 2 keeps 0xFFFF. At eight or more nothing is masked, since a shift
    // by 64 is not defined.
    const unsigned long long token = n >= 8 ? token_ : token_ & ((1ULL << (8 * n)) - 1);
    // Between BI and ID every word is a key or value, so only ID matters.
    if (inImageDictionary_) {
        if (n == 2 && token == bytesOf("ID")) {
            state_ = State::ImageData;
        }
        return;
    }
    if (nesting_ != 0) {
        return; // a bare word inside an array or dictionary is an operand, not an operator
    }
    if (startsNumber(tokenFirst_) ||
        (n == 4 && (token == bytesOf("true") || token == bytesOf("null"))) ||
        (n == 5 && token == bytesOf("false"))) {
        ++operands_;
        return;
    }
    if (n == 1 && token == 'q') {
        ++depth_;
    } else if (n == 1 && token == 'Q') {
        --depth_;
        lowest_ = std::min(lowest_, depth_);
    } else if (n == 2 && token == bytesOf("BI")) {
        inImageDictionary_ = true;
    }
    // BI and unlisted operators pass 0 here, so they only reset the operand count.
    endOperator(operandsTaken(n, token));
}

// Extra operands are dropped. Example: "5 Td" first in a run gives 1 of 2 operands, so
// operandsWanted becomes 1, to be met by operands a previous run left over.
void SaveDepthCounter::endOperator(int operandsTaken) {
    if (operands_ < operandsTaken) {
        if (hasOperator_) {
            operatorShort_ = true;
        } else {
            operandsWanted_ = operandsTaken - operands_;
        }
    }
    hasOperator_ = true;
    operands_ = 0;
}

// The limit is checked before any byte is parsed, and tooLong_ makes result() empty from then on.
void SaveDepthCounter::write(unsigned char const* data, size_t len) {
    received_ += len;
    if (received_ > limit_) {
        tooLong_ = true;
        throw ContentTooLong();
    }
    std::size_t i = 0;
    while (i < len) {
        const unsigned char c = data[i];
        switch (state_) {
        case State::Normal: {
            // The common case, numbers, operators and white space, in a tight loop. A regular
            // token ends at the first byte that is not regular.
            unsigned char cls = Regular;
            while (i < len) {
                cls = kClasses[data[i]];
                if (cls == Regular) {
                    // Words of up to eight bytes matter: their bytes stay in the low bits.
                    if (tokenLength_++ == 0) {
                        tokenFirst_ = data[i];
                    }
                    token_ = (token_ << 8) | data[i];
                } else {
                    if (tokenLength_ != 0) {
                        endToken();
                        // ID has just ended; a white-space byte after it is its separator and is
                        // consumed, while a delimiter is left to be read as image data.
                        if (state_ == State::ImageData) {
                            // One white-space byte ends ID; the image data starts after it.
                            afterWhite_ = cls == White;
                            i += afterWhite_ ? 1 : 0;
                            break;
                        }
                    }
                    // White space only ends a token; a delimiter is handled by the switch below.
                    if (cls != White) {
                        break;
                    }
                }
                ++i;
            }
            // The chunk ran out, or ID switched to image data, which the outer loop handles.
            if (i == len || state_ != State::Normal) {
                break;
            }
            switch (data[i++]) { // a delimiter
            case '%':
                state_ = State::Comment;
                break;
            case '(':
                state_ = State::String;
                // Counts the opening parenthesis; the string ends when the count returns to 0.
                stringDepth_ = 1;
                break;
            case '<':
                state_ = State::AfterLess;
                break;
            case '>':
                state_ = State::AfterGreater;
                break;
            case '[':
                ++nesting_;
                break;
            case ']':
                // Clamped so a stray ']' cannot go negative; closing the outermost array counts
                // the whole array as one operand, as in "[3 2] 0 d" giving d its 2.
                nesting_ = std::max(0LL, nesting_ - 1);
                endOperand();
                break;
            case '/':
                state_ = State::Name;
                break;
            default: // '{', '}', ')' outside a string: nothing to count
                break;
            }
            break;
        }

        // The first non-regular byte ends the name without being consumed, so Normal reads it
        // again; a '/' directly before a delimiter still counts as one operand.
        case State::Name:
            if (kClasses[c] == Regular) {
                ++i;
            } else {
                state_ = State::Normal;
                endOperand();
            }
            break;

        case State::Comment:
            if (c == '\r' || c == '\n') {
                state_ = State::Normal;
            }
            ++i;
            break;

        case State::String:
            // Text shows come as strings, much of a page's content: skipped in a tight loop.
            while (i < len) {
                const unsigned char d = data[i++];
                if (d == '\\') {
                    // A backslash ending the chunk leaves the escaped byte for the next write().
                    if (i == len) {
                        state_ = State::StringEscape;
                        break;
                    }
                    ++i; // the escaped byte
                } else if (d == '(') {
                    ++stringDepth_;
                } else if (d == ')' && --stringDepth_ == 0) {
                    state_ = State::Normal;
                    endOperand();
                    break;
                }
            }
            break;

        case State::StringEscape:
            state_ = State::String;
            ++i;
            break;

        case State::AfterLess:
            if (c == '<') {
                ++nesting_;
                state_ = State::Normal;
                ++i;
            } else {
                state_ = State::HexString;
            }
            break;

        case State::HexString: {
            // With no '>' in the rest of the chunk the whole rest is hex digits, and the state
            // carries over.
            const void* end = std::memchr(data + i, '>', len - i);
            if (end) {
                state_ = State::Normal;
                endOperand();
                i = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - data) + 1;
            } else {
                i = len;
            }
            break;
        }

        case State::AfterGreater:
            if (c == '>') {
                // '>>' closes a dictionary, clamped and counted like ']'.
                nesting_ = std::max(0LL, nesting_ - 1);
                endOperand();
                ++i;
            }
            state_ = State::Normal; // a single '>' is stray: look at this byte again
            break;

        case State::ImageData: {
            // Skip ahead to the next "E" that follows white space.
            while (i < len) {
                const unsigned char d = data[i++];
                // afterWhite_ carries over between chunks, so white space at the end of one chunk
                // still lets an 'E' at the start of the next begin EI.
                if (afterWhite_ && d == 'E') {
                    state_ = State::ImageE;
                    break;
                }
                afterWhite_ = isWhite(d);
            }
            break;
        }

        case State::ImageE:
            if (c == 'I') {
                state_ = State::ImageEI;
                ++i;
            } else {
                // The byte is not consumed, so ImageData looks at it again; the 'E' before it was
                // not white space.
                state_ = State::ImageData;
                afterWhite_ = false;
            }
            break;

        case State::ImageEI:
            if (isWhite(c)) {
                state_ = State::Normal;
                inImageDictionary_ = false;
                // Operands before BI were already dropped when BI ran as an operator; EI itself is
                // consumed here and never goes through endToken.
                operands_ = 0;
                ++i;
            } else {
                state_ = State::ImageData;
                afterWhite_ = false;
            }
            break;
        }
    }
}

void SaveDepthCounter::finish() {
    // Content may end inside a regular token, e.g. a final "Q" with no newline after it.
    if (tokenLength_ != 0) {
        endToken();
    }
    switch (state_) {
    case State::ImageEI: // EI at the very end of the content
        state_ = State::Normal;
        inImageDictionary_ = false;
        operands_ = 0;
        break;
    case State::Name:
        state_ = State::Normal;
        endOperand();
        break;
    case State::Normal:
    case State::Comment:
    case State::AfterGreater:
        break;
    // Every other state, from a literal or hex string to image data or its 'E', ends with content
    // still open.
    default:
        endsOpen_ = true;
    }
    if (nesting_ != 0 || inImageDictionary_) {
        endsOpen_ = true;
    }
    finished_ = true;
}

std::optional<SaveDepth> SaveDepthCounter::result() const {
    // Empty when finish() never ran or the limit was passed, so partial counts are never reported.
    if (!finished_ || tooLong_) {
        return std::nullopt;
    }
    SaveDepth depth;
    depth.lowest = lowest_;
    depth.final = depth_;
    depth.endsOpen = endsOpen_;
    depth.operatorShort = operatorShort_;
    depth.hasOperator = hasOperator_;
    depth.operandsWanted = operandsWanted_;
    depth.operandsLeft = operands_;
    return depth;
}

} // namespace cpdf
