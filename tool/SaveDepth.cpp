#include "SaveDepth.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace cpdf {
namespace {

enum Class : unsigned char { Regular, White, Delimiter };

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

} // namespace

SaveDepth SaveDepth::then(const SaveDepth& next) const {
    return {std::min(lowest, final + next.lowest), final + next.final};
}

SaveDepthCounter::SaveDepthCounter(unsigned long long limit)
    : Pipeline("save depth", nullptr), limit_(limit) {}

void SaveDepthCounter::endToken() {
    const std::size_t n = tokenLength_;
    tokenLength_ = 0;
    if (n > 2) {
        return;
    }
    const unsigned token = token_ & (n == 1 ? 0xffu : 0xffffu);
    if (inImageDictionary_) {
        if (n == 2 && token == ('I' << 8 | 'D')) {
            state_ = State::ImageData;
        }
        return;
    }
    if (nesting_ != 0) {
        return; // a bare word inside an array or dictionary is an operand, not an operator
    }
    if (n == 1 && token == 'q') {
        ++depth_;
    } else if (n == 1 && token == 'Q') {
        --depth_;
        lowest_ = std::min(lowest_, depth_);
    } else if (n == 2 && token == ('B' << 8 | 'I')) {
        inImageDictionary_ = true;
    }
}

void SaveDepthCounter::write(unsigned char const* data, size_t len) {
    received_ += len;
    if (received_ > limit_) {
        broken_ = true;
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
                    // Only tokens of one or two bytes matter: their bytes stay in the low bits.
                    token_ = (token_ << 8) | data[i];
                    ++tokenLength_;
                } else {
                    if (tokenLength_ > 2) {
                        tokenLength_ = 0;
                    } else if (tokenLength_ != 0) {
                        endToken();
                        if (state_ == State::ImageData) {
                            // One white-space byte ends ID; the image data starts after it.
                            afterWhite_ = cls == White;
                            i += afterWhite_ ? 1 : 0;
                            break;
                        }
                    }
                    if (cls != White) {
                        break;
                    }
                }
                ++i;
            }
            if (i == len || state_ != State::Normal) {
                break;
            }
            switch (data[i++]) { // a delimiter
            case '%':
                state_ = State::Comment;
                break;
            case '(':
                state_ = State::String;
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
                nesting_ = std::max(0LL, nesting_ - 1);
                break;
            case '/':
                state_ = State::Name;
                break;
            default: // '{', '}', ')' outside a string: nothing to count
                break;
            }
            break;
        }

        case State::Name:
            if (kClasses[c] == Regular) {
                ++i;
            } else {
                state_ = State::Normal;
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
                    if (i == len) {
                        state_ = State::StringEscape;
                        break;
                    }
                    ++i; // the escaped byte
                } else if (d == '(') {
                    ++stringDepth_;
                } else if (d == ')' && --stringDepth_ == 0) {
                    state_ = State::Normal;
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
            const void* end = std::memchr(data + i, '>', len - i);
            if (end) {
                state_ = State::Normal;
                i = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - data) + 1;
            } else {
                i = len;
            }
            break;
        }

        case State::AfterGreater:
            if (c == '>') {
                nesting_ = std::max(0LL, nesting_ - 1);
                ++i;
            }
            state_ = State::Normal; // a single '>' is stray: look at this byte again
            break;

        case State::ImageData: {
            // Skip ahead to the next "E" that follows white space.
            while (i < len) {
                const unsigned char d = data[i++];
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
                state_ = State::ImageData;
                afterWhite_ = false;
            }
            break;

        case State::ImageEI:
            if (isWhite(c)) {
                state_ = State::Normal;
                inImageDictionary_ = false;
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
    if (tokenLength_ != 0) {
        endToken();
    }
    switch (state_) {
    case State::ImageEI: // EI at the very end of the content
        state_ = State::Normal;
        inImageDictionary_ = false;
        break;
    case State::Normal:
    case State::Name:
    case State::Comment:
    case State::AfterGreater:
        break;
    default:
        broken_ = true;
    }
    if (nesting_ != 0 || inImageDictionary_) {
        broken_ = true;
    }
    finished_ = true;
}

std::optional<SaveDepth> SaveDepthCounter::result() const {
    if (!finished_ || broken_) {
        return std::nullopt;
    }
    return SaveDepth{lowest_, depth_};
}

} // namespace cpdf
