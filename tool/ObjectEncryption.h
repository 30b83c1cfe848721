#pragma once

// The encryption an appended update applies to what it writes into an encrypted document: each
// object's strings and stream data are encrypted with that object's key, made from the file
// key as the document's security handler says, with the cipher its crypt filters name (RC4,
// AES-128 or AES-256; the Identity filter leaves them as they are). The /Encrypt dictionary
// itself, the file identifier and a cross-reference stream are never encrypted.

#include <qpdf/QPDF.hh>

#include <optional>
#include <string>

namespace cpdf {

class ObjectEncryption {
public:
    // The document's encryption, or nothing when the document is not encrypted or the update
    // cannot restate its encryption exactly (a cipher the reader does not know, an /Encrypt
    // dictionary whose key length the reader had to guess): such documents get a full copy.
    static std::optional<ObjectEncryption> of(QPDF& pdf);

    std::string encryptString(const std::string& text, QPDFObjGen id) const;
    std::string encryptStream(const std::string& data, QPDFObjGen id) const;
    // Metadata streams stay readable where the document says so (/EncryptMetadata false).
    bool encryptsMetadata() const { return encryptMetadata_; }

private:
    using Method = QPDF::encryption_method_e;

    std::string encrypt(Method method, const std::string& data, QPDFObjGen id) const;

    std::string fileKey_;
    int version_ = 0;  // /V
    int revision_ = 0; // /R
    Method streams_ = QPDF::e_none;
    Method strings_ = QPDF::e_none;
    bool encryptMetadata_ = true;
};

} // namespace cpdf
