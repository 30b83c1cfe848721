#pragma once

// Writes the stamped document as the input's bytes, unchanged, followed by an appended
// (incremental) update: the changed and new objects, a cross-reference section of the same kind
// as the input's last one (a table or a stream) and a trailer whose /Prev leads to the input's
// own sections. Everything the stamp did not touch stays byte for byte, so signatures over the
// input's bytes stay valid. An object that lives in an object stream is overridden by the new
// section. An encrypted document stays encrypted with its own key and ciphers.

#include "ObjectEncryption.h"

#include <qpdf/QPDF.hh>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cpdf {

// The input's last cross-reference section, as its final startxref names it.
struct LastSection {
    long long offset = 0;
    bool isStream = false; // a cross-reference stream, not a table
    long long end = 0;     // where the input ends, before any zero bytes and blanks padding it
};

// Nothing when the input does not end the way an update can follow (no startxref, no section
// where it points, bytes before the %PDF header). Zero bytes and blanks after the last
// startxref (padding some programs leave) do not hide it.
std::optional<LastSection> findLastSection(const std::string& input);

// The key of the update's trailer that holds the input's size: where the update starts.
constexpr const char* kStampUpdateKey = "/VxStampUpdate";

// A group of new objects kept as the text the update writes for them, to be written again into
// other documents under other numbers. What depends only on a font and the glyphs a stamp uses
// (its dictionaries, program and maps) is so made and serialized once for a batch of files
// instead of being built as objects, written and freed for each. The objects of a group refer
// only to each other.
struct ObjectGroupText {
    struct Object {
        // The object's text (a stream's dictionary) between its references: one piece more
        // than there are references.
        std::vector<std::string> pieces;
        // The object of the group each reference names, by its place in the group.
        std::vector<std::size_t> references;
        bool isStream = false;
        std::string streamData; // as written between "stream" and "endstream"
    };
    std::vector<Object> objects; // the first is the one the document refers to
    std::size_t bytes() const;
};

// The text of `root` and every object it leads to, all made in one document where no other
// object refers into the group (the root first, the others in the order of their numbers, which
// is the order they were made in), with their numbers in that order in `ids` where given.
// Without encryption: strings and streams are kept as made. Throws std::logic_error where an
// object leads to one of another document.
ObjectGroupText textOfGroup(QPDFObjectHandle root, std::vector<QPDFObjGen>* ids = nullptr);

// New objects the update writes from kept text rather than from the document: each group under
// the numbers given for it here, in the group's order. The numbers are reserved among the new
// objects (the document holds an empty stand-in under each).
class TextObjects {
public:
    void add(std::shared_ptr<const ObjectGroupText> group, std::vector<QPDFObjGen> ids);
    struct Placed {
        const ObjectGroupText::Object* object = nullptr;
        std::shared_ptr<const std::vector<QPDFObjGen>> ids; // the numbers of its group
    };
    // nullptr for an object not written from text.
    const Placed* find(QPDFObjGen id) const;
    void clear();

private:
    std::vector<std::shared_ptr<const ObjectGroupText>> groups_; // held while placed
    std::map<QPDFObjGen, Placed> placed_;
};

// Writes the output: the input's bytes, then the objects changed (as given) and every new
// object they lead to. Most new objects live in `made`; pdf refers to them by the numbers in
// madeIds. New objects that refer to the input's own objects live in pdf itself, under the
// numbers in heldIds (reserved in `made`). New objects in `asText` are written from their kept
// text (the document must then not be encrypted). After a cross-reference stream, every object that
// may be is written in compressed object streams, and the section is a compressed stream; after
// a table, the update is a table too. An encrypted document's encryption is given: what the
// update writes is encrypted with it (an object stream as a whole), and the trailer keeps the
// document's /Encrypt and /ID. With idFromContent the new part of the document ID is derived
// from the bytes written, not random. Throws Failure.
void writeAppendedUpdate(QPDF& pdf, QPDF& made, const std::set<QPDFObjGen>& madeIds,
                         const std::set<QPDFObjGen>& heldIds, const TextObjects& asText,
                         const std::string& input, const std::string& output,
                         const std::vector<QPDFObjGen>& changed, const LastSection& last,
                         const ObjectEncryption* encryption, bool idFromContent);

} // namespace cpdf
