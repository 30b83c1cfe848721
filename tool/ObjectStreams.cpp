#include "ObjectStreams.h"

#include "PdfCharacters.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cpdf {
namespace {

// Deeper nesting than this is left to qpdf (which has limits of its own).
constexpr int kDeepestNesting = 64;
// More digits than this may not fit a long long; such numbers are left to qpdf.
constexpr std::size_t kLongestInteger = 18;

// Whether the word is an integer as qpdf reads one: an optional sign and digits.
bool isInteger(std::string_view word) {
    std::size_t i = word.empty() || (word[0] != '+' && word[0] != '-') ? 0 : 1;
    if (i == word.size() || word.size() - i > kLongestInteger) {
        return false;
    }
    for (; i < word.size(); ++i) {
        if (!isPdfDigit(word[i])) {
            return false;
        }
    }
    return true;
}

// Whether the word is a real as qpdf reads one: an optional sign, digits with one point, and
// at least one digit.
bool isReal(std::string_view word) {
    std::size_t i = word.empty() || (word[0] != '+' && word[0] != '-') ? 0 : 1;
    bool point = false, digit = false;
    for (; i < word.size(); ++i) {
        if (isPdfDigit(word[i])) {
            digit = true;
        } else if (word[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return point && digit;
}

long long integerOf(std::string_view word) {
    const bool negative = word[0] == '-';
    std::size_t i = word[0] == '+' || word[0] == '-' ? 1 : 0;
    long long value = 0;
    for (; i < word.size(); ++i) {
        value = value * 10 + (word[i] - '0');
    }
    return negative ? -value : value;
}

// Reads plain objects from the text of an object stream. Anything else makes it give up
// (std::nullopt): the stream is then qpdf's to read.
class PlainReader {
public:
    PlainReader(QPDF& pdf, std::string_view text) : pdf_(pdf), text_(text) {}

    // The object at [begin, end): one plain object, then only white space.
    std::optional<QPDFObjectHandle> objectIn(std::size_t begin, std::size_t end) {
        pos_ = begin;
        end_ = end;
        std::optional<QPDFObjectHandle> object = value(0);
        skipWhite();
        if (!object || pos_ != end_) {
            return std::nullopt;
        }
        return object;
    }

    // The header's numbers, or nothing where it holds anything else.
    std::optional<std::vector<long long>> integersIn(std::size_t end) {
        pos_ = 0;
        end_ = end;
        std::vector<long long> numbers;
        for (;;) {
            skipWhite();
            if (pos_ == end_) {
                return numbers;
            }
            const std::string_view w = word();
            if (!isInteger(w) || w[0] == '-' || w[0] == '+') {
                return std::nullopt;
            }
            numbers.push_back(integerOf(w));
        }
    }

private:
    void skipWhite() {
        while (pos_ < end_ && isPdfWhite(text_[pos_])) {
            ++pos_;
        }
    }

    // The run of regular characters at the position.
    std::string_view word() {
        const std::size_t start = pos_;
        while (pos_ < end_ && !isPdfWhite(text_[pos_]) && !isPdfDelimiter(text_[pos_])) {
            ++pos_;
        }
        return text_.substr(start, pos_ - start);
    }

    bool at(char c) const { return pos_ < end_ && text_[pos_] == c; }

    std::optional<QPDFObjectHandle> value(int depth) {
        skipWhite();
        if (pos_ == end_ || depth > kDeepestNesting) {
            return std::nullopt;
        }
        const char c = text_[pos_];
        if (c == '/') {
            return name();
        }
        if (c == '[') {
            ++pos_;
            return array(depth + 1);
        }
        if (c == '<') {
            if (pos_ + 1 < end_ && text_[pos_ + 1] == '<') {
                pos_ += 2;
                return dictionary(depth + 1);
            }
            return byQpdf(hexStringEnd());
        }
        if (c == '(') {
            return byQpdf(literalStringEnd());
        }
        if (isPdfDelimiter(c)) {
            return std::nullopt; // a comment, a stray closing bracket
        }
        const std::string_view w = word();
        if (isInteger(w)) {
            return integerOrReference(integerOf(w));
        }
        if (isReal(w)) {
            return QPDFObjectHandle::newReal(std::string(w));
        }
        if (w == "true" || w == "false") {
            return QPDFObjectHandle::newBool(w == "true");
        }
        if (w == "null") {
            return QPDFObjectHandle::newNull();
        }
        return std::nullopt;
    }

    // An integer, or with "G R" after it a reference, read as qpdf reads one.
    std::optional<QPDFObjectHandle> integerOrReference(long long number) {
        const std::size_t after = pos_;
        skipWhite();
        const std::string_view generation = word();
        if (isInteger(generation)) {
            skipWhite();
            const std::string_view keyword = word();
            if (keyword == "R") {
                const long long gen = integerOf(generation);
                if (number <= 0 || number > std::numeric_limits<int>::max() || gen < 0 ||
                    gen > std::numeric_limits<int>::max()) {
                    return std::nullopt; // qpdf makes such a reference a null, with a warning
                }
                return pdf_.getObject(static_cast<int>(number), static_cast<int>(gen));
            }
        }
        pos_ = after;
        return QPDFObjectHandle::newInteger(number);
    }

    // Where the literal string at the position ends (after its closing parenthesis): nested
    // parentheses balance, and a backslash escapes the character after it. Nothing where the
    // object ends first.
    std::optional<std::size_t> literalStringEnd() const {
        int depth = 0;
        for (std::size_t i = pos_; i < end_; ++i) {
            if (text_[i] == '\\') {
                ++i;
            } else if (text_[i] == '(') {
                ++depth;
            } else if (text_[i] == ')' && --depth == 0) {
                return i + 1;
            }
        }
        return std::nullopt;
    }

    // Where the hexadecimal string at the position ends (after its '>').
    std::optional<std::size_t> hexStringEnd() const {
        const std::size_t close = text_.find('>', pos_);
        if (close == std::string_view::npos || close >= end_) {
            return std::nullopt;
        }
        return close + 1;
    }

    // The token from the position to `end` (a string, a name with escapes), read by qpdf's own
    // parser, which decodes it exactly as it would in the stream. Rare in object streams, so
    // its cost does not matter.
    std::optional<QPDFObjectHandle> byQpdf(std::optional<std::size_t> end) {
        if (!end) {
            return std::nullopt;
        }
        const std::string token(text_.substr(pos_, *end - pos_));
        pos_ = *end;
        try {
            QPDFObjectHandle object = QPDFObjectHandle::parse(token);
            if (!object.isString() && !object.isName()) {
                return std::nullopt;
            }
            return object;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    std::optional<QPDFObjectHandle> name() {
        const std::size_t start = pos_;
        ++pos_;
        const std::string_view w = word();
        if (w.empty()) {
            return std::nullopt; // an empty name: unusual, qpdf's to read
        }
        if (w.find('#') != std::string_view::npos) {
            const std::size_t end = pos_;
            pos_ = start;
            return byQpdf(end);
        }
        std::string text;
        text.reserve(w.size() + 1);
        text += '/';
        text += w;
        return QPDFObjectHandle::newName(text);
    }

    std::optional<QPDFObjectHandle> array(int depth) {
        std::vector<QPDFObjectHandle> items;
        for (;;) {
            skipWhite();
            if (at(']')) {
                ++pos_;
                return QPDFObjectHandle::newArray(items);
            }
            std::optional<QPDFObjectHandle> item = value(depth);
            if (!item) {
                return std::nullopt;
            }
            items.push_back(std::move(*item));
        }
    }

    std::optional<QPDFObjectHandle> dictionary(int depth) {
        std::map<std::string, QPDFObjectHandle> items;
        for (;;) {
            skipWhite();
            if (at('>')) {
                if (pos_ + 1 < end_ && text_[pos_ + 1] == '>') {
                    pos_ += 2;
                    return QPDFObjectHandle::newDictionary(items);
                }
                return std::nullopt;
            }
            if (!at('/')) {
                return std::nullopt; // a key that is not a name
            }
            std::optional<QPDFObjectHandle> key = name();
            if (!key) {
                return std::nullopt;
            }
            std::optional<QPDFObjectHandle> item = value(depth);
            if (!item) {
                return std::nullopt;
            }
            if (!items.emplace(key->getName(), std::move(*item)).second) {
                return std::nullopt; // a duplicated key: qpdf warns and keeps the last
            }
        }
    }

    QPDF& pdf_;
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

// An integer entry of the dictionary, where it has one.
std::optional<long long> integerEntry(QPDFObjectHandle dictionary, const char* key) {
    if (!dictionary.hasKey(key)) {
        return std::nullopt;
    }
    QPDFObjectHandle value = dictionary.getKey(key);
    if (!value.isInteger()) {
        return std::nullopt;
    }
    return value.getIntValue();
}

// The objects of stream `number`, read plainly, by number; nothing where any of them is not
// plain or the stream is not exactly what the cross-reference data says it holds (`held`).
std::optional<std::vector<std::pair<int, QPDFObjectHandle>>> readStream(QPDF& pdf, int number,
                                                                        const std::set<int>& held) {
    QPDFObjectHandle stream = pdf.getObject(number, 0);
    if (!stream.isStream()) {
        return std::nullopt;
    }
    QPDFObjectHandle dictionary = stream.getDict();
    if (!dictionary.getKey("/Type").isNameAndEquals("/ObjStm")) {
        return std::nullopt;
    }
    const std::optional<long long> count = integerEntry(dictionary, "/N");
    const std::optional<long long> first = integerEntry(dictionary, "/First");
    if (!count || !first || *count < 0 || static_cast<std::size_t>(*count) != held.size() ||
        *first < 0) {
        return std::nullopt;
    }
    std::shared_ptr<Buffer> data;
    try {
        data = stream.getStreamData(qpdf_dl_generalized);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const std::string_view text(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    if (static_cast<unsigned long long>(*first) > text.size()) {
        return std::nullopt;
    }
    const auto start = static_cast<std::size_t>(*first);
    PlainReader reader(pdf, text);
    const std::optional<std::vector<long long>> header = reader.integersIn(start);
    if (!header || header->size() != 2 * held.size()) {
        return std::nullopt;
    }
    std::vector<std::pair<int, QPDFObjectHandle>> objects;
    objects.reserve(held.size());
    std::set<int> seen;
    for (std::size_t i = 0; i < held.size(); ++i) {
        const long long object = (*header)[2 * i];
        const long long offset = (*header)[2 * i + 1];
        const long long next = i + 1 < held.size() ? (*header)[2 * i + 3]
                                                   : static_cast<long long>(text.size() - start);
        if (!held.contains(static_cast<int>(object)) || object > std::numeric_limits<int>::max() ||
            !seen.insert(static_cast<int>(object)).second || offset >= next ||
            next > static_cast<long long>(text.size() - start)) {
            return std::nullopt;
        }
        std::optional<QPDFObjectHandle> read = reader.objectIn(
            start + static_cast<std::size_t>(offset), start + static_cast<std::size_t>(next));
        if (!read) {
            return std::nullopt;
        }
        objects.emplace_back(static_cast<int>(object), std::move(*read));
    }
    return objects;
}

} // namespace

std::size_t readPlainObjectStreams(QPDF& pdf) {
    // The objects the cross-reference data places in each object stream.
    std::map<int, std::set<int>> held;
    for (const auto& [id, entry] : pdf.getXRefTable()) {
        if (entry.getType() == 2) {
            held[entry.getObjStreamNumber()].insert(id.getObj());
        }
    }
    std::size_t read = 0;
    for (const auto& [number, objects] : held) {
        if (objects.contains(number)) {
            continue; // a stream said to hold itself
        }
        const std::size_t warningsBefore = pdf.numWarnings();
        std::optional<std::vector<std::pair<int, QPDFObjectHandle>>> plain =
            readStream(pdf, number, objects);
        if (!plain || pdf.numWarnings() != warningsBefore) {
            continue;
        }
        for (auto& [object, value] : *plain) {
            pdf.replaceObject(QPDFObjGen(object, 0), value);
        }
        read += plain->size();
    }
    if (pdf.anyWarnings()) {
        // What decoding a stream found, qpdf finds again when it reads that stream itself.
        pdf.getWarnings();
    }
    return read;
}

} // namespace cpdf
