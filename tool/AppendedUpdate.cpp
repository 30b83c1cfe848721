#include "AppendedUpdate.h"

#include "ObjectEncryption.h"
#include "OutputFile.h"
#include "StampOptions.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDFCryptoImpl.hh>
#include <qpdf/QPDFCryptoProvider.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>

namespace cpdf {
namespace {

bool isWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads up to `size` bytes at `offset`.
std::string readAt(std::ifstream& file, long long offset, std::size_t size) {
    std::string bytes(size, '\0');
    file.clear();
    file.seekg(offset);
    file.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return bytes;
}

// Where the file's bytes end before the zero bytes and blanks that may pad it.
long long endBeforePadding(std::ifstream& file, long long size) {
    constexpr long long kChunk = 65536;
    long long end = size;
    while (end > 0) {
        const long long start = std::max(0LL, end - kChunk);
        const std::string chunk = readAt(file, start, static_cast<std::size_t>(end - start));
        std::size_t i = chunk.size();
        while (i > 0 && isWhite(chunk[i - 1])) {
            --i;
        }
        end = start + static_cast<long long>(i);
        if (i > 0 || chunk.empty()) {
            break;
        }
    }
    return end;
}

// Whether the bytes start (after white space) with "N G obj".
bool startsWithObjectHeader(std::string_view text) {
    std::size_t i = 0;
    auto skipWhite = [&] {
        while (i < text.size() && isWhite(text[i])) {
            ++i;
        }
    };
    auto number = [&] {
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
        }
        return i > start;
    };
    skipWhite();
    if (!number()) {
        return false;
    }
    skipWhite();
    if (!number()) {
        return false;
    }
    skipWhite();
    return text.substr(i, 3) == "obj";
}

// Everything the update needs to write, in object order.
struct UpdateObject {
    QPDFObjGen id;
    QPDFObjectHandle object;
};

// The changed objects and every object they lead to that the input does not hold. Objects of
// the input that were not changed are only referred to. The input refers to a new object by
// one of madeIds; the object itself is in `made`.
std::vector<UpdateObject> objectsToWrite(QPDF& pdf, QPDF& made,
                                         const std::vector<QPDFObjGen>& changed,
                                         const std::set<QPDFObjGen>& madeIds) {
    const std::set<QPDFObjGen> changedSet(changed.begin(), changed.end());
    std::map<QPDFObjGen, QPDFObjectHandle> found;
    std::vector<QPDFObjectHandle> pending;
    for (const QPDFObjGen& id : changed) {
        pending.push_back(pdf.getObject(id));
    }
    while (!pending.empty()) {
        QPDFObjectHandle item = pending.back();
        pending.pop_back();
        if (item.isIndirect()) {
            const QPDFObjGen id = item.getObjGen();
            const bool ofInput = item.getOwningQPDF() == &pdf;
            const bool isNew = !ofInput || madeIds.contains(id);
            if ((!isNew && !changedSet.contains(id)) || found.contains(id)) {
                continue;
            }
            if (ofInput && isNew) {
                item = made.getObject(id);
            }
            found.emplace(id, item);
        }
        if (item.isArray()) {
            for (QPDFObjectHandle& element : item.getArrayAsVector()) {
                pending.push_back(element);
            }
        } else if (item.isDictionary() || item.isStream()) {
            QPDFObjectHandle dictionary = item.isStream() ? item.getDict() : item;
            for (auto& [key, value] : dictionary.getDictAsMap()) {
                pending.push_back(value);
            }
        }
    }
    std::vector<UpdateObject> result;
    result.reserve(found.size());
    for (auto& [id, object] : found) {
        result.push_back({id, object});
    }
    return result;
}

std::string hexOf(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string result;
    for (unsigned char c : bytes) {
        result += kDigits[c >> 4];
        result += kDigits[c & 15];
    }
    return result;
}

// The file identifier: the input's first part kept (it names the document), a new second part
// (it names this version). An encrypted document keeps both: its key is made from the first,
// and the update restates its encryption exactly as it was.
// With `derived` (-id-from-input) the new part is the digest of everything written before the
// cross-reference section: the input and the stamp, so the same input and stamp give the same
// bytes.
std::string identifierOf(QPDFObjectHandle trailer, bool encrypted,
                         const std::optional<std::string>& derived) {
    QPDFObjectHandle id = trailer.getKey("/ID");
    const bool valid = id.isArray() && id.getArrayNItems() == 2 && id.getArrayItem(0).isString() &&
                       id.getArrayItem(1).isString();
    if (encrypted && valid) {
        return "[<" + hexOf(id.getArrayItem(0).getStringValue()) + "> <" +
               hexOf(id.getArrayItem(1).getStringValue()) + ">]";
    }
    unsigned char random[16];
    QUtil::initializeWithRandomBytes(random, sizeof random);
    const std::string version =
        derived ? hexOf(*derived)
                : hexOf(std::string(reinterpret_cast<char*>(random), sizeof random));
    std::string first = version;
    if (id.isArray() && id.getArrayNItems() == 2 && id.getArrayItem(0).isString()) {
        first = hexOf(id.getArrayItem(0).getStringValue());
    }
    return "[<" + first + "> <" + version + ">]";
}

// Writes bytes and counts where the file stands.
class UpdateWriter {
public:
    explicit UpdateWriter(FILE* file) : file_(file) { digest_->MD5_init(); }

    void write(const char* data, std::size_t size) {
        if (size > 0 && std::fwrite(data, 1, size, file_) != size) {
            throw std::runtime_error(std::strerror(errno));
        }
        if (!digested_) {
            digest_->MD5_update(reinterpret_cast<const unsigned char*>(data), size);
        }
        position_ += static_cast<long long>(size);
    }
    // The MD5 digest of everything written so far; what follows is written but not digested.
    std::string digest() {
        digested_ = true;
        QPDFCryptoImpl::MD5_Digest bytes;
        digest_->MD5_finalize();
        digest_->MD5_digest(bytes);
        return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    void write(const std::string& text) { write(text.data(), text.size()); }
    long long position() const { return position_; }

private:
    FILE* file_;
    long long position_ = 0;
    std::shared_ptr<QPDFCryptoImpl> digest_ = QPDFCryptoProvider::getImpl();
    bool digested_ = false;
};

// Copies the input as it is; returns the last byte copied (0 for an empty file).
char copyInput(const std::string& input, UpdateWriter& writer) {
    std::ifstream file(pathFromUtf8(input), std::ios::binary);
    if (!file) {
        throw Failure(ExitCode::UnreadableInput, input, "cannot be read again for the copy");
    }
    // Small enough to come from the heap's free list: a process that stamps many files then
    // reuses it, rather than mapping, zeroing and unmapping a fresh megabyte per file.
    std::vector<char> chunk(64 << 10);
    char last = 0;
    while (file) {
        file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::size_t got = static_cast<std::size_t>(file.gcount());
        if (got > 0) {
            writer.write(chunk.data(), got);
            last = chunk[got - 1];
        }
    }
    if (file.bad()) {
        throw Failure(ExitCode::UnreadableInput, input, "cannot be read again for the copy");
    }
    return last;
}

// How the objects of an encrypted document are written: each with its own key.
struct ObjectCipher {
    const ObjectEncryption* encryption = nullptr; // none for a document without encryption
    QPDFObjGen id;
};

// The object's text as unparse() gives it, except that objects it refers to are never read:
// unparse() reads each one to leave out keys whose value is null, and reading every font and
// image a page refers to would cost more than the rest of the update. Strings are encrypted
// where the document is.
std::string unparseShallow(QPDFObjectHandle object, bool top, const ObjectCipher& cipher) {
    if (object.isIndirect() && !top) {
        return object.getObjGen().unparse(' ') + " R";
    }
    if (object.isArray()) {
        std::string text = "[";
        for (QPDFObjectHandle& item : object.getArrayAsVector()) {
            text += " " + unparseShallow(item, false, cipher);
        }
        return text + " ]";
    }
    if (object.isDictionary()) {
        std::string text = "<<";
        for (auto& [key, value] : object.getDictAsMap()) {
            if (!value.isIndirect() && value.isNull()) {
                continue;
            }
            text += " " + QPDFObjectHandle::newName(key).unparse() + " " +
                    unparseShallow(value, false, cipher);
        }
        return text + " >>";
    }
    if (object.isString() && cipher.encryption) {
        return "<" + hexOf(cipher.encryption->encryptString(object.getStringValue(), cipher.id)) +
               ">";
    }
    return object.unparse();
}

bool namesCryptFilter(QPDFObjectHandle filter) {
    if (filter.isArray()) {
        for (QPDFObjectHandle& item : filter.getArrayAsVector()) {
            if (item.isNameAndEquals("/Crypt")) {
                return true;
            }
        }
    }
    return filter.isNameAndEquals("/Crypt");
}

// A stream's data as it is written: encrypted where the document is, except for metadata the
// document keeps readable. A stream with a crypt filter of its own is not something the stamp
// makes or changes; it is refused rather than written wrong.
std::string streamBytes(QPDFObjectHandle stream, const ObjectCipher& cipher) {
    std::shared_ptr<Buffer> data = stream.getRawStreamData();
    std::string bytes(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    if (!cipher.encryption) {
        return bytes;
    }
    QPDFObjectHandle dictionary = stream.getDict();
    if (namesCryptFilter(dictionary.getKey("/Filter"))) {
        throw std::runtime_error("a changed stream has a crypt filter of its own");
    }
    if (!cipher.encryption->encryptsMetadata() &&
        dictionary.getKey("/Type").isNameAndEquals("/Metadata")) {
        return bytes;
    }
    return cipher.encryption->encryptStream(bytes, cipher.id);
}

void writeObject(UpdateObject& item, const ObjectEncryption* encryption, UpdateWriter& writer) {
    const ObjectCipher cipher{encryption, item.id};
    std::string text =
        std::to_string(item.id.getObj()) + " " + std::to_string(item.id.getGen()) + " obj\n";
    if (item.object.isStream()) {
        const std::string data = streamBytes(item.object, cipher);
        QPDFObjectHandle dictionary = item.object.getDict().shallowCopy();
        dictionary.replaceKey("/Length",
                              QPDFObjectHandle::newInteger(static_cast<long long>(data.size())));
        text += unparseShallow(dictionary, true, cipher) + "\nstream\n";
        writer.write(text);
        writer.write(data);
        writer.write("\nendstream\nendobj\n");
        return;
    }
    text += unparseShallow(item.object, true, cipher) + "\nendobj\n";
    writer.write(text);
}

struct XrefEntry {
    int number = 0;
    int generation = 0;
    long long offset = 0;
};

// Consecutive object numbers form one subsection: "first count" pairs.
std::vector<std::pair<int, int>> subsections(const std::vector<XrefEntry>& entries) {
    std::vector<std::pair<int, int>> result;
    for (const XrefEntry& entry : entries) {
        if (!result.empty() && result.back().first + result.back().second == entry.number) {
            ++result.back().second;
        } else {
            result.emplace_back(entry.number, 1);
        }
    }
    return result;
}

// The keys every trailer of the update carries, with the given /Size.
std::string trailerKeys(QPDFObjectHandle trailer, long long size, long long previous,
                        const std::string& identifier) {
    std::string text =
        "/Size " + std::to_string(size) + " /Root " + trailer.getKey("/Root").unparse();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (info.isIndirect() || info.isDictionary()) {
        text += " /Info " + info.unparse();
    }
    QPDFObjectHandle encrypt = trailer.getKey("/Encrypt");
    if (encrypt.isIndirect() || encrypt.isDictionary()) {
        text += " /Encrypt " + encrypt.unparse();
    }
    text += " /ID " + identifier + " /Prev " + std::to_string(previous);
    return text;
}

void writeXrefTable(const std::vector<XrefEntry>& entries, const std::string& trailer,
                    UpdateWriter& writer) {
    const long long start = writer.position();
    std::string text = "xref\n";
    std::size_t next = 0;
    for (const auto& [first, count] : subsections(entries)) {
        text += std::to_string(first) + " " + std::to_string(count) + "\n";
        for (int i = 0; i < count; ++i, ++next) {
            char line[32];
            std::snprintf(line, sizeof line, "%010lld %05d n\r\n", entries[next].offset,
                          entries[next].generation);
            text += line;
        }
    }
    text += "trailer\n<< " + trailer + " >>\nstartxref\n" + std::to_string(start) + "\n%%EOF\n";
    writer.write(text);
}

void writeXrefStream(std::vector<XrefEntry> entries, int streamNumber, const std::string& trailer,
                     UpdateWriter& writer) {
    const long long start = writer.position();
    entries.push_back({streamNumber, 0, start});
    int offsetBytes = 1;
    while (offsetBytes < 8 && (start >> (8 * offsetBytes)) != 0) {
        ++offsetBytes;
    }
    std::string rows;
    for (const XrefEntry& entry : entries) {
        rows += '\1';
        for (int i = offsetBytes - 1; i >= 0; --i) {
            rows += static_cast<char>((entry.offset >> (8 * i)) & 0xFF);
        }
        rows += static_cast<char>((entry.generation >> 8) & 0xFF);
        rows += static_cast<char>(entry.generation & 0xFF);
    }
    Pl_Buffer buffer("xref stream");
    Pl_Flate deflate("xref stream", &buffer, Pl_Flate::a_deflate);
    deflate.writeString(rows);
    deflate.finish();
    std::shared_ptr<Buffer> data = buffer.getBufferSharedPointer();
    std::string index;
    for (const auto& [first, count] : subsections(entries)) {
        index += (index.empty() ? "" : " ") + std::to_string(first) + " " + std::to_string(count);
    }
    std::string text = std::to_string(streamNumber) + " 0 obj\n<< /Type /XRef " + trailer +
                       " /Index [" + index + "] /W [1 " + std::to_string(offsetBytes) +
                       " 2] /Filter /FlateDecode /Length " + std::to_string(data->getSize()) +
                       " >>\nstream\n";
    writer.write(text);
    writer.write(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    writer.write("\nendstream\nendobj\nstartxref\n" + std::to_string(start) + "\n%%EOF\n");
}

} // namespace

std::optional<LastSection> findLastSection(const std::string& input) {
    std::ifstream file(pathFromUtf8(input), std::ios::binary | std::ios::ate);
    if (!file) {
        return std::nullopt;
    }
    const long long size = file.tellg();
    if (readAt(file, 0, 5) != "%PDF-") {
        return std::nullopt;
    }
    const long long end = endBeforePadding(file, size);
    constexpr long long kTail = 4096;
    const long long tailStart = std::max(0LL, end - kTail);
    const std::string tail = readAt(file, tailStart, static_cast<std::size_t>(end - tailStart));
    const std::size_t at = tail.rfind("startxref");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::size_t i = at + 9;
    while (i < tail.size() && isWhite(tail[i])) {
        ++i;
    }
    long long offset = 0;
    const std::size_t digits = i;
    while (i < tail.size() && isDigit(tail[i]) && i - digits < 15) {
        offset = offset * 10 + (tail[i++] - '0');
    }
    if (i == digits || offset <= 0 || offset >= size) {
        return std::nullopt;
    }
    std::string section = readAt(file, offset, 64);
    std::size_t s = 0;
    while (s < section.size() && isWhite(section[s])) {
        ++s;
    }
    if (section.compare(s, 4, "xref") == 0) {
        return LastSection{offset, false, end};
    }
    if (startsWithObjectHeader(section)) {
        return LastSection{offset, true, end};
    }
    return std::nullopt;
}

void writeAppendedUpdate(QPDF& pdf, QPDF& made, const std::set<QPDFObjGen>& madeIds,
                         const std::string& input, const std::string& output,
                         const std::vector<QPDFObjGen>& changed, const LastSection& last,
                         const ObjectEncryption* encryption, bool idFromContent) {
    std::vector<UpdateObject> objects;
    try {
        objects = objectsToWrite(pdf, made, changed, madeIds);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw Failure(ExitCode::UnreadableInput, input,
                      std::string("cannot be stamped (") + e.what() + ")");
    }
    QPDFObjectHandle trailer = pdf.getTrailer();

    OutputFile file(output, input);
    UpdateWriter writer(file.stream());
    try {
        const char lastByte = copyInput(input, writer);
        const long long inputSize = writer.position();
        if (lastByte != '\n' && lastByte != '\r') {
            writer.write("\n");
        }
        std::vector<XrefEntry> entries;
        long long highest = 0;
        for (UpdateObject& item : objects) {
            entries.push_back({item.id.getObj(), item.id.getGen(), writer.position()});
            writeObject(item, encryption, writer);
            highest = std::max(highest, static_cast<long long>(item.id.getObj()));
        }
        long long size = std::max<long long>(
            highest + 1,
            trailer.getKey("/Size").isInteger() ? trailer.getKey("/Size").getIntValue() : 0);
        const std::string identifier = identifierOf(
            trailer, encryption != nullptr,
            idFromContent ? std::optional<std::string>(writer.digest()) : std::nullopt);
        // Where the update starts, so the stamp can be taken off by cutting it away.
        const std::string updateStart =
            " " + std::string(kStampUpdateKey) + " " + std::to_string(inputSize);
        if (last.isStream) {
            const int streamNumber = static_cast<int>(size);
            writeXrefStream(entries, streamNumber,
                            trailerKeys(trailer, size + 1, last.offset, identifier) + updateStart,
                            writer);
        } else {
            writeXrefTable(
                entries, trailerKeys(trailer, size, last.offset, identifier) + updateStart, writer);
        }
    } catch (const Failure&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throwWritingFailure(file, input, output, e);
    }
    file.commit();
}

} // namespace cpdf
