#include "ObjectEncryption.h"

#include <qpdf/QPDFCryptoProvider.hh>
#include <qpdf/QUtil.hh>

#include <stdexcept>

namespace cpdf {
namespace {

constexpr std::size_t kBlock = QPDFCryptoImpl::rijndael_buf_size;

std::string rc4(const std::string& key, const std::string& data) {
    std::shared_ptr<QPDFCryptoImpl> crypto = QPDFCryptoProvider::getImpl();
    std::string result(data.size(), '\0');
    crypto->RC4_init(reinterpret_cast<const unsigned char*>(key.data()),
                     static_cast<int>(key.size()));
    crypto->RC4_process(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                        reinterpret_cast<unsigned char*>(result.data()));
    crypto->RC4_finalize();
    return result;
}

// AES in CBC mode as PDF writes it: a random initialization vector first, then the data
// padded to whole blocks, each padding byte holding the padding's length (a whole block of
// padding where the data fills its last block).
std::string aes(const std::string& key, const std::string& data) {
    unsigned char chain[kBlock];
    QUtil::initializeWithRandomBytes(chain, kBlock);
    std::string result(reinterpret_cast<const char*>(chain), kBlock);
    std::string padded = data;
    padded.append(kBlock - data.size() % kBlock, static_cast<char>(kBlock - data.size() % kBlock));
    std::shared_ptr<QPDFCryptoImpl> crypto = QPDFCryptoProvider::getImpl();
    crypto->rijndael_init(true, reinterpret_cast<const unsigned char*>(key.data()), key.size(),
                          true, chain);
    result.resize(kBlock + padded.size());
    unsigned char in[kBlock];
    for (std::size_t at = 0; at < padded.size(); at += kBlock) {
        padded.copy(reinterpret_cast<char*>(in), kBlock, at);
        crypto->rijndael_process(in, reinterpret_cast<unsigned char*>(result.data()) + kBlock + at);
    }
    crypto->rijndael_finalize();
    return result;
}

} // namespace

std::optional<ObjectEncryption> ObjectEncryption::of(QPDF& pdf) {
    int revision = 0, permissions = 0, version = 0;
    Method streams = QPDF::e_none, strings = QPDF::e_none, files = QPDF::e_none;
    if (!pdf.isEncrypted(revision, permissions, version, streams, strings, files)) {
        return std::nullopt;
    }
    // Crypt filters came with version 4; before, everything is RC4 (the reader names no method).
    if (version < 4) {
        streams = strings = QPDF::e_rc4;
    }
    for (Method method : {streams, strings}) {
        if (method != QPDF::e_none && method != QPDF::e_rc4 && method != QPDF::e_aes &&
            method != QPDF::e_aesv3) {
            return std::nullopt;
        }
    }
    ObjectEncryption encryption;
    encryption.fileKey_ = pdf.getEncryptionKey();
    encryption.version_ = version;
    encryption.revision_ = revision;
    encryption.streams_ = streams;
    encryption.strings_ = strings;
    QPDFObjectHandle encrypt = pdf.getTrailer().getKey("/Encrypt");
    if (encryption.fileKey_.empty() || !encrypt.isDictionary()) {
        return std::nullopt;
    }
    // Versions 2 and 3 state their key length; where the statement is missing or wrong, the
    // reader settled on a length of its own, and only a full copy (which states it) is safe.
    QPDFObjectHandle length = encrypt.getKey("/Length");
    if (version >= 2 && version <= 3 &&
        !(length.isInteger() &&
          length.getIntValue() == static_cast<long long>(encryption.fileKey_.size()) * 8)) {
        return std::nullopt;
    }
    QPDFObjectHandle metadata = encrypt.getKey("/EncryptMetadata");
    encryption.encryptMetadata_ = !(version >= 4 && metadata.isBool() && !metadata.getBoolValue());
    return encryption;
}

std::string ObjectEncryption::encryptString(const std::string& text, QPDFObjGen id) const {
    return encrypt(strings_, text, id);
}

std::string ObjectEncryption::encryptStream(const std::string& data, QPDFObjGen id) const {
    return encrypt(streams_, data, id);
}

std::string ObjectEncryption::encrypt(Method method, const std::string& data, QPDFObjGen id) const {
    if (method == QPDF::e_none) {
        return data;
    }
    const bool isAes = method != QPDF::e_rc4;
    const std::string key =
        QPDF::compute_data_key(fileKey_, id.getObj(), id.getGen(), isAes, version_, revision_);
    return isAes ? aes(key, data) : rc4(key, data);
}

} // namespace cpdf
