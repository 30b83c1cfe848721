#pragma once

// The digests and ciphers qpdf reads and writes PDF files with (MD5, SHA-2, RC4, AES and
// random bytes), on Nettle alone. The tool registers it with qpdf as its default crypto
// provider at start: qpdf's own default provider is GnuTLS, a TLS library that brings seven
// more libraries (PKCS #11, IDN, ASN.1, big numbers ...) and initialises them at every start,
// where a PDF needs nothing but Nettle's few algorithms, which GnuTLS itself uses.

#include <qpdf/QPDFCryptoImpl.hh>

#include <memory>
#include <string>
#include <vector>

namespace cpdf {

// The name under which the provider is registered with qpdf.
inline constexpr const char* kCryptoProviderName = "nettle";

class NettleCrypto : public QPDFCryptoImpl {
public:
    NettleCrypto();
    ~NettleCrypto() override;

    void provideRandomData(unsigned char* data, size_t len) override;

    void MD5_init() override;
    void MD5_update(unsigned char const* data, size_t len) override;
    void MD5_finalize() override;
    void MD5_digest(MD5_Digest digest) override;

    void SHA2_init(int bits) override;
    void SHA2_update(unsigned char const* data, size_t len) override;
    void SHA2_finalize() override;
    std::string SHA2_digest() override;

    void RC4_init(unsigned char const* key, int length) override;
    void RC4_process(unsigned char const* in, size_t len, unsigned char* out) override;
    void RC4_finalize() override;

    // AES with a 128-, 192- or 256-bit key (other lengths use the first 16 bytes), block by
    // block, chained (CBC, starting from `cbcBlock`) or each block alone (ECB).
    void rijndael_init(bool encrypt, unsigned char const* key, size_t keyLength, bool cbcMode,
                       unsigned char* cbcBlock) override;
    void rijndael_process(unsigned char* in, unsigned char* out) override;
    void rijndael_finalize() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Registers the provider with qpdf and makes it the default, once per process.
void useNettleCrypto();

} // namespace cpdf
