#include "AppendedUpdate.h"

#include "ContentWrapping.h"
#include "ObjectEncryption.h"
#include "OutputFile.h"
#include "PdfCharacters.h"
#include "StampOptions.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFCryptoImpl.hh>
#include <qpdf/QPDFCryptoProvider.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

namespace cpdf {
namespace {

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
        while (i > 0 && isPdfWhite(chunk[i - 1])) {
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
        while (i < text.size() && isPdfWhite(text[i])) {
            ++i;
        }
    };
    auto number = [&] {
        const std::size_t start = i;
        while (i < text.size() && isPdfDigit(text[i])) {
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
    const TextObjects::Placed* text = nullptr; // written from kept text instead of `object`
};

// Only references, arrays and dictionaries can lead to further objects.
bool leadsFurther(QPDFObjectHandle& value) {
    return value.isIndirect() || value.isArray() || value.isDictionary();
}

// Adds what the item holds that may lead to further objects: its elements, or the values of
// its dictionary (a stream's too).
void pushWhatItHolds(QPDFObjectHandle& item, std::vector<QPDFObjectHandle>& pending) {
    if (item.isArray()) {
        for (QPDFObjectHandle& element : item.getArrayAsVector()) {
            if (leadsFurther(element)) {
                pending.push_back(element);
            }
        }
    } else if (item.isDictionary() || item.isStream()) {
        QPDFObjectHandle dictionary = item.isStream() ? item.getDict() : item;
        for (auto& [key, value] : dictionary.getDictAsMap()) {
            if (leadsFurther(value)) {
                pending.push_back(value);
            }
        }
    }
}

// The changed objects and every new object they lead to. Objects of the input that were not
// changed are only referred to. The input refers to a new object of `made` by one of madeIds,
// and holds the new objects numbered heldIds itself. An object written from kept text leads to
// the objects its text refers to.
std::vector<UpdateObject> objectsToWrite(QPDF& pdf, QPDF& made,
                                         const std::vector<QPDFObjGen>& changed,
                                         const std::set<QPDFObjGen>& madeIds,
                                         const std::set<QPDFObjGen>& heldIds,
                                         const TextObjects& asText) {
    const std::set<QPDFObjGen> changedSet(changed.begin(), changed.end());
    std::map<QPDFObjGen, UpdateObject> found;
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
            const bool isMade = ofInput && madeIds.contains(id);
            const bool isNew = !ofInput || isMade || heldIds.contains(id);
            if ((!isNew && !changedSet.contains(id)) || found.contains(id)) {
                continue;
            }
            if (isMade) {
                item = made.getObject(id);
            }
            const TextObjects::Placed* text = ofInput && !isMade ? nullptr : asText.find(id);
            found.emplace(id, UpdateObject{id, item, text});
            if (text) {
                for (std::size_t reference : text->object->references) {
                    pending.push_back(made.getObject(text->ids->at(reference)));
                }
                continue;
            }
        }
        pushWhatItHolds(item, pending);
    }
    std::vector<UpdateObject> result;
    result.reserve(found.size());
    for (auto& [id, object] : found) {
        result.push_back(object);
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

// Writes bytes and counts where the file stands; with `digesting`, keeps the MD5 digest of
// what it writes too (only a file identifier made from the content needs it).
class UpdateWriter {
public:
    UpdateWriter(FILE* file, bool digesting) : file_(file), digested_(!digesting) {
        if (digesting) {
            digest_ = QPDFCryptoProvider::getImpl();
            digest_->MD5_init();
        }
    }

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
    // Only for a writer made digesting.
    std::string digest() {
        if (digested_) {
            throw std::logic_error("the update's digest was asked for twice or never kept");
        }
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
    std::shared_ptr<QPDFCryptoImpl> digest_;
    bool digested_;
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

// Whether a name's characters can all be written as they are (no # escapes needed).
bool isPlainName(const std::string& name) {
    for (std::size_t i = 1; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 33 || c > 126 || std::strchr("()<>[]{}/%#", c)) {
            return false;
        }
    }
    return !name.empty() && name[0] == '/';
}

void appendName(std::string& text, const std::string& name) {
    if (isPlainName(name)) {
        text += name;
    } else {
        text += QPDFObjectHandle::newName(name).unparse();
    }
}

// Where the text of an object refers to others: at which place of the text, to which object.
using References = std::vector<std::pair<std::size_t, QPDFObjGen>>;

// Appends the object's text as unparse() gives it, except that objects it refers to are never
// read: unparse() reads each one to leave out keys whose value is null, and reading every font
// and image a page refers to would cost more than the rest of the update. Strings are encrypted
// where the document is. With `references`, a reference is not written but noted there.
void appendShallow(std::string& text, QPDFObjectHandle object, bool top, const ObjectCipher& cipher,
                   References* references = nullptr) {
    if (object.isIndirect() && !top) {
        const QPDFObjGen id = object.getObjGen();
        if (references) {
            references->emplace_back(text.size(), id);
            return;
        }
        text += std::to_string(id.getObj());
        text += ' ';
        text += std::to_string(id.getGen());
        text += " R";
        return;
    }
    switch (object.getTypeCode()) {
    case ::ot_array:
        text += '[';
        for (QPDFObjectHandle& item : object.getArrayAsVector()) {
            text += ' ';
            appendShallow(text, item, false, cipher, references);
        }
        text += " ]";
        return;
    case ::ot_dictionary:
        text += "<<";
        for (auto& [key, value] : object.getDictAsMap()) {
            if (!value.isIndirect() && value.isNull()) {
                continue;
            }
            text += ' ';
            appendName(text, key);
            text += ' ';
            appendShallow(text, value, false, cipher, references);
        }
        text += " >>";
        return;
    case ::ot_name:
        appendName(text, object.getName());
        return;
    case ::ot_integer:
        text += std::to_string(object.getIntValue());
        return;
    case ::ot_string:
        if (cipher.encryption) {
            text += '<';
            text += hexOf(cipher.encryption->encryptString(object.getStringValue(), cipher.id));
            text += '>';
            return;
        }
        break;
    default:
        break;
    }
    text += object.unparse();
}

// A stream's dictionary as written before its data of `length` bytes.
void appendStreamDictionary(std::string& text, QPDFObjectHandle stream, std::size_t length,
                            const ObjectCipher& cipher, References* references = nullptr) {
    QPDFObjectHandle dictionary = stream.getDict().shallowCopy();
    dictionary.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(length)));
    appendShallow(text, dictionary, true, cipher, references);
}

// The kept text of an object, with the numbers its group has in this document.
void appendKeptText(std::string& text, const TextObjects::Placed& placed) {
    const ObjectGroupText::Object& object = *placed.object;
    text += object.pieces.front();
    for (std::size_t i = 0; i < object.references.size(); ++i) {
        const QPDFObjGen id = placed.ids->at(object.references[i]);
        text += std::to_string(id.getObj());
        text += ' ';
        text += std::to_string(id.getGen());
        text += " R";
        text += object.pieces[i + 1];
    }
}

bool isStreamObject(const UpdateObject& item) {
    return item.text ? item.text->object->isStream : QPDFObjectHandle(item.object).isStream();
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
    if (item.text) {
        appendKeptText(text, *item.text);
        if (item.text->object->isStream) {
            text += "\nstream\n";
            writer.write(text);
            writer.write(item.text->object->streamData);
            writer.write("\nendstream\nendobj\n");
            return;
        }
        text += "\nendobj\n";
        writer.write(text);
        return;
    }
    if (item.object.isStream()) {
        const std::string data = streamBytes(item.object, cipher);
        appendStreamDictionary(text, item.object, data.size(), cipher);
        text += "\nstream\n";
        writer.write(text);
        writer.write(data);
        writer.write("\nendstream\nendobj\n");
        return;
    }
    appendShallow(text, item.object, true, cipher);
    text += "\nendobj\n";
    writer.write(text);
}

// Where one object of the update is: at an offset of the file, or in one of the update's
// object streams.
struct XrefEntry {
    int number = 0;
    int generation = 0;
    long long offset = 0;
    long long stream = 0; // the object stream's number; 0 for an object at an offset
    int index = 0;        // its place in that object stream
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

// Deflated at zlib's fastest level: what an update compresses (its object streams and its
// cross-reference stream) repeats itself so much that the fastest level is within a few
// percent of the best.
std::string deflated(const std::string& data) {
    return deflateSized(data, 1);
}

// How many bytes a cross-reference stream needs for a field that holds up to `largest`.
int bytesFor(long long largest) {
    int bytes = 1;
    while (bytes < 8 && (largest >> (8 * bytes)) != 0) {
        ++bytes;
    }
    return bytes;
}

void appendBigEndian(std::string& row, long long value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        row += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// The rows of a cross-reference stream, each given as its difference to the row above (the
// PNG "Up" predictor): consecutive entries differ in a few low bytes, so the rows deflate to
// almost nothing.
std::string predictedRows(const std::vector<XrefEntry>& entries, int middleBytes) {
    const std::size_t columns = 1 + static_cast<std::size_t>(middleBytes) + 2;
    std::string above(columns, '\0'), result;
    result.reserve(entries.size() * (columns + 1));
    std::string row;
    for (const XrefEntry& entry : entries) {
        row.clear();
        const bool inStream = entry.stream > 0;
        row += static_cast<char>(inStream ? 2 : 1);
        appendBigEndian(row, inStream ? entry.stream : entry.offset, middleBytes);
        appendBigEndian(row, inStream ? entry.index : entry.generation, 2);
        result += '\2';
        for (std::size_t i = 0; i < columns; ++i) {
            result += static_cast<char>(row[i] - above[i]);
        }
        above = row;
    }
    return result;
}

void writeXrefStream(std::vector<XrefEntry> entries, int streamNumber, const std::string& trailer,
                     UpdateWriter& writer) {
    const long long start = writer.position();
    entries.push_back({streamNumber, 0, start, 0, 0});
    long long largest = start;
    for (const XrefEntry& entry : entries) {
        largest = std::max(largest, entry.stream);
    }
    const int middleBytes = bytesFor(largest);
    const std::string data = deflated(predictedRows(entries, middleBytes));
    std::string index;
    for (const auto& [first, count] : subsections(entries)) {
        index += (index.empty() ? "" : " ") + std::to_string(first) + " " + std::to_string(count);
    }
    const std::string columns = std::to_string(1 + middleBytes + 2);
    std::string text = std::to_string(streamNumber) + " 0 obj\n<< /Type /XRef " + trailer +
                       " /Index [" + index + "] /W [1 " + std::to_string(middleBytes) +
                       " 2] /Filter /FlateDecode /DecodeParms << /Columns " + columns +
                       " /Predictor 12 >> /Length " + std::to_string(data.size()) + " >>\nstream\n";
    writer.write(text);
    writer.write(data);
    writer.write("\nendstream\nendobj\nstartxref\n" + std::to_string(start) + "\n%%EOF\n");
}

// How many objects one object stream of the update holds at most: a reader that needs one of
// them parses them all.
constexpr std::size_t kObjectsPerStream = 500;

// Whether an object may live in an object stream: streams may not, nor objects of another
// generation than 0, nor the encryption dictionary (it must be read before anything can be
// decrypted).
bool fitsObjectStream(const UpdateObject& item, QPDFObjGen encryptionDictionary) {
    return item.id.getGen() == 0 && item.id != encryptionDictionary && !isStreamObject(item);
}

// Writes the objects in object streams numbered from `firstNumber`, each compressed as a
// whole (and, in an encrypted document, encrypted as a whole: the objects inside are not
// encrypted on their own). Returns the entries for the objects and the streams.
std::vector<XrefEntry> writeObjectStreams(const std::vector<const UpdateObject*>& objects,
                                          int firstNumber, const ObjectEncryption* encryption,
                                          UpdateWriter& writer) {
    std::vector<XrefEntry> entries;
    for (std::size_t first = 0; first < objects.size(); first += kObjectsPerStream) {
        const std::size_t count = std::min(kObjectsPerStream, objects.size() - first);
        const int number = firstNumber + static_cast<int>(first / kObjectsPerStream);
        std::string header, body;
        for (std::size_t i = 0; i < count; ++i) {
            const UpdateObject& item = *objects[first + i];
            header += std::to_string(item.id.getObj()) + " " + std::to_string(body.size()) + " ";
            if (item.text) {
                appendKeptText(body, *item.text);
            } else {
                appendShallow(body, item.object, true, ObjectCipher{});
            }
            body += '\n';
            entries.push_back({item.id.getObj(), 0, 0, number, static_cast<int>(i)});
        }
        header.back() = '\n';
        std::string data = deflated(header + body);
        if (encryption) {
            data = encryption->encryptStream(data, QPDFObjGen(number, 0));
        }
        entries.push_back({number, 0, writer.position(), 0, 0});
        writer.write(std::to_string(number) + " 0 obj\n<< /Type /ObjStm /N " +
                     std::to_string(count) + " /First " + std::to_string(header.size()) +
                     " /Filter /FlateDecode /Length " + std::to_string(data.size()) +
                     " >>\nstream\n");
        writer.write(data);
        writer.write("\nendstream\nendobj\n");
    }
    return entries;
}

// Every object `root` leads to, by number; none of another document.
std::map<QPDFObjGen, QPDFObjectHandle> objectsLedTo(QPDFObjectHandle root) {
    std::map<QPDFObjGen, QPDFObjectHandle> found;
    std::vector<QPDFObjectHandle> pending{root};
    while (!pending.empty()) {
        QPDFObjectHandle item = pending.back();
        pending.pop_back();
        if (item.isIndirect()) {
            if (item.getOwningQPDF() != root.getOwningQPDF()) {
                throw std::logic_error("a kept object refers to another document");
            }
            if (!found.emplace(item.getObjGen(), item).second) {
                continue;
            }
        }
        pushWhatItHolds(item, pending);
    }
    return found;
}

// The object's text split at its references, which name their objects by place in the group.
ObjectGroupText::Object keptText(QPDFObjectHandle object,
                                 const std::map<QPDFObjGen, std::size_t>& placeOf) {
    ObjectGroupText::Object kept;
    std::string text;
    References references;
    const ObjectCipher plain{};
    if (object.isStream()) {
        kept.isStream = true;
        kept.streamData = streamBytes(object, plain);
        appendStreamDictionary(text, object, kept.streamData.size(), plain, &references);
    } else {
        appendShallow(text, object, true, plain, &references);
    }
    std::size_t from = 0;
    for (const auto& [at, id] : references) {
        kept.pieces.push_back(text.substr(from, at - from));
        kept.references.push_back(placeOf.at(id));
        from = at;
    }
    kept.pieces.push_back(text.substr(from));
    return kept;
}

} // namespace

std::size_t ObjectGroupText::bytes() const {
    std::size_t total = sizeof *this;
    for (const Object& object : objects) {
        total += sizeof object + object.streamData.size() +
                 object.references.size() * sizeof(std::size_t);
        for (const std::string& piece : object.pieces) {
            total += sizeof piece + piece.size();
        }
    }
    return total;
}

ObjectGroupText textOfGroup(QPDFObjectHandle root, std::vector<QPDFObjGen>* ids) {
    if (!root.isIndirect()) {
        throw std::logic_error("a kept group starts at an indirect object");
    }
    std::map<QPDFObjGen, QPDFObjectHandle> found = objectsLedTo(root);
    std::vector<QPDFObjectHandle> order{root};
    for (auto& [id, object] : found) {
        if (id != root.getObjGen()) {
            order.push_back(object);
        }
    }
    std::map<QPDFObjGen, std::size_t> placeOf;
    for (std::size_t i = 0; i < order.size(); ++i) {
        placeOf.emplace(order[i].getObjGen(), i);
        if (ids) {
            ids->push_back(order[i].getObjGen());
        }
    }
    ObjectGroupText group;
    for (QPDFObjectHandle& object : order) {
        group.objects.push_back(keptText(object, placeOf));
    }
    return group;
}

void TextObjects::add(std::shared_ptr<const ObjectGroupText> group, std::vector<QPDFObjGen> ids) {
    if (ids.size() != group->objects.size()) {
        throw std::logic_error("a kept group placed under too few or too many numbers");
    }
    auto shared = std::make_shared<const std::vector<QPDFObjGen>>(std::move(ids));
    for (std::size_t i = 0; i < shared->size(); ++i) {
        placed_[(*shared)[i]] = Placed{&group->objects[i], shared};
    }
    groups_.push_back(std::move(group));
}

const TextObjects::Placed* TextObjects::find(QPDFObjGen id) const {
    auto found = placed_.find(id);
    return found == placed_.end() ? nullptr : &found->second;
}

void TextObjects::clear() {
    placed_.clear();
    groups_.clear();
}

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
    while (i < tail.size() && isPdfWhite(tail[i])) {
        ++i;
    }
    long long offset = 0;
    const std::size_t digits = i;
    while (i < tail.size() && isPdfDigit(tail[i]) && i - digits < 15) {
        offset = offset * 10 + (tail[i++] - '0');
    }
    if (i == digits || offset <= 0 || offset >= size) {
        return std::nullopt;
    }
    std::string section = readAt(file, offset, 64);
    std::size_t s = 0;
    while (s < section.size() && isPdfWhite(section[s])) {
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
                         const std::set<QPDFObjGen>& heldIds, const TextObjects& asText,
                         const std::string& input, const std::string& output,
                         const std::vector<QPDFObjGen>& changed, const LastSection& last,
                         const ObjectEncryption* encryption, bool idFromContent) {
    std::vector<UpdateObject> objects;
    try {
        objects = objectsToWrite(pdf, made, changed, madeIds, heldIds, asText);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw Failure(ExitCode::UnreadableInput, input,
                      std::string("cannot be stamped (") + e.what() + ")");
    }
    QPDFObjectHandle trailer = pdf.getTrailer();
    const QPDFObjGen encryptionDictionary = trailer.getKey("/Encrypt").getObjGen();
    long long highest = 0;
    std::size_t packable = 0;
    for (const UpdateObject& item : objects) {
        highest = std::max(highest, static_cast<long long>(item.id.getObj()));
        packable += last.isStream && fitsObjectStream(item, encryptionDictionary) ? 1 : 0;
    }
    const long long size = std::max<long long>(
        highest + 1,
        trailer.getKey("/Size").isInteger() ? trailer.getKey("/Size").getIntValue() : 0);
    const long long streams =
        static_cast<long long>((packable + kObjectsPerStream - 1) / kObjectsPerStream);
    // The object streams and a cross-reference stream take the numbers after every object.
    if (size + streams + (last.isStream ? 1 : 0) > std::numeric_limits<int>::max()) {
        throw Failure(ExitCode::UnreadableInput, input,
                      "cannot be stamped: its object numbers reach the largest a PDF file "
                      "allows, and the update needs numbers of its own");
    }

    OutputFile file(output, input);
    UpdateWriter writer(file.stream(), idFromContent);
    try {
        const char lastByte = copyInput(input, writer);
        const long long inputSize = writer.position();
        if (lastByte != '\n' && lastByte != '\r') {
            writer.write("\n");
        }
        // After a cross-reference stream the update is compact: what may be is packed into
        // object streams, and the stream section comes last.
        std::vector<XrefEntry> entries;
        std::vector<const UpdateObject*> packed;
        for (UpdateObject& item : objects) {
            if (last.isStream && fitsObjectStream(item, encryptionDictionary)) {
                packed.push_back(&item);
                continue;
            }
            entries.push_back({item.id.getObj(), item.id.getGen(), writer.position(), 0, 0});
            writeObject(item, encryption, writer);
        }
        for (const XrefEntry& entry :
             writeObjectStreams(packed, static_cast<int>(size), encryption, writer)) {
            entries.push_back(entry);
        }
        std::sort(entries.begin(), entries.end(),
                  [](const XrefEntry& a, const XrefEntry& b) { return a.number < b.number; });
        const std::string identifier = identifierOf(
            trailer, encryption != nullptr,
            idFromContent ? std::optional<std::string>(writer.digest()) : std::nullopt);
        // Where the update starts, so the stamp can be taken off by cutting it away.
        const std::string updateStart =
            " " + std::string(kStampUpdateKey) + " " + std::to_string(inputSize);
        if (last.isStream) {
            const int streamNumber = static_cast<int>(size + streams);
            writeXrefStream(entries, streamNumber,
                            trailerKeys(trailer, streamNumber + 1, last.offset, identifier) +
                                updateStart,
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
