#include "NettleCrypto.h"

#include <qpdf/QPDFCryptoProvider.hh>

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/md5.h>
#include <nettle/nettle-meta.h>
#include <nettle/sha2.h>

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

// qpdf 11.3 declares QPDFCryptoProvider::registerImpl<T> in its header but defines it only for
// its own providers; this is its definition for ours.
template <>
void QPDFCryptoProvider::registerImpl_internal<cpdf::NettleCrypto>(std::string const& name) {
    m->providers[name] = std::make_shared<cpdf::NettleCrypto>;
}

template <> void QPDFCryptoProvider::registerImpl<cpdf::NettleCrypto>(std::string const& name) {
    getInstance().registerImpl_internal<cpdf::NettleCrypto>(name);
}

namespace cpdf {

// A digest under way (MD5 or SHA-2) and the one last finished; a cipher (RC4 or AES) with its
// key set. Nettle's contexts are kept in byte buffers of the size its tables give.
struct NettleCrypto::State {
    const nettle_hash* hash = nullptr; // while a digest is under way
    std::vector<unsigned char> hashContext;
    std::string digest; // the last one finished

    arcfour_ctx rc4{};

    const nettle_cipher* aes = nullptr;
    std::vector<unsigned char> aesContext;
    bool encrypt = false;
    bool chained = false;
    unsigned char chain[QPDFCryptoImpl::rijndael_buf_size] = {};
};

namespace {

const nettle_hash& sha2Of(int bits) {
    switch (bits) {
    case 256:
        return nettle_sha256;
    case 384:
        return nettle_sha384;
    case 512:
        return nettle_sha512;
    default:
        throw std::logic_error("SHA-2 with " + std::to_string(bits) +
                               " bits: only 256, 384 and 512 exist");
    }
}

const nettle_cipher& aesOf(size_t keyLength) {
    switch (keyLength) {
    case 32:
        return nettle_aes256;
    case 24:
        return nettle_aes192;
    default:
        return nettle_aes128;
    }
}

} // namespace

NettleCrypto::NettleCrypto() : state_(std::make_unique<State>()) {}

NettleCrypto::~NettleCrypto() = default;

void NettleCrypto::provideRandomData(unsigned char* data, size_t len) {
    while (len > 0) {
        const ssize_t got = getrandom(data, len, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(std::string("no random bytes from the system: ") +
                                     std::strerror(errno));
        }
        data += got;
        len -= static_cast<size_t>(got);
    }
}

// ---- Digests: MD5 and SHA-2 share one state, as only one is under way at a time.

void NettleCrypto::MD5_init() {
    state_->hash = &nettle_md5;
    state_->hashContext.assign(nettle_md5.context_size, 0);
    nettle_md5.init(state_->hashContext.data());
}

void NettleCrypto::MD5_update(unsigned char const* data, size_t len) {
    SHA2_update(data, len);
}

void NettleCrypto::MD5_finalize() {
    SHA2_finalize();
}

void NettleCrypto::MD5_digest(MD5_Digest digest) {
    std::memset(digest, 0, sizeof(MD5_Digest));
    std::memcpy(digest, state_->digest.data(), std::min(state_->digest.size(), sizeof(MD5_Digest)));
}

void NettleCrypto::SHA2_init(int bits) {
    const nettle_hash& hash = sha2Of(bits);
    state_->hash = &hash;
    state_->hashContext.assign(hash.context_size, 0);
    hash.init(state_->hashContext.data());
}

void NettleCrypto::SHA2_update(unsigned char const* data, size_t len) {
    if (!state_->hash) {
        throw std::logic_error("a digest was given data before it was started");
    }
    state_->hash->update(state_->hashContext.data(), len, data);
}

void NettleCrypto::SHA2_finalize() {
    if (!state_->hash) {
        return;
    }
    state_->digest.assign(state_->hash->digest_size, '\0');
    state_->hash->digest(state_->hashContext.data(), state_->digest.size(),
                         reinterpret_cast<uint8_t*>(state_->digest.data()));
    state_->hash = nullptr;
}

std::string NettleCrypto::SHA2_digest() {
    return state_->digest;
}

// ---- RC4

void NettleCrypto::RC4_init(unsigned char const* key, int length) {
    const size_t bytes =
        length < 0 ? std::strlen(reinterpret_cast<const char*>(key)) : static_cast<size_t>(length);
    if (bytes < ARCFOUR_MIN_KEY_SIZE || bytes > ARCFOUR_MAX_KEY_SIZE) {
        throw std::runtime_error("an RC4 key of " + std::to_string(bytes) +
                                 " bytes: 1 to 256 are possible");
    }
    arcfour_set_key(&state_->rc4, bytes, key);
}

void NettleCrypto::RC4_process(unsigned char const* in, size_t len, unsigned char* out) {
    arcfour_crypt(&state_->rc4, len, out ? out : const_cast<unsigned char*>(in), in);
}

void NettleCrypto::RC4_finalize() {
    state_->rc4 = {};
}

// ---- AES, one 16-byte block at a time

void NettleCrypto::rijndael_init(bool encrypt, unsigned char const* key, size_t keyLength,
                                 bool cbcMode, unsigned char* cbcBlock) {
    const nettle_cipher& aes = aesOf(keyLength);
    state_->aes = &aes;
    state_->aesContext.assign(aes.context_size, 0);
    (encrypt ? aes.set_encrypt_key : aes.set_decrypt_key)(state_->aesContext.data(), key);
    state_->encrypt = encrypt;
    state_->chained = cbcMode;
    std::memset(state_->chain, 0, sizeof state_->chain);
    if (cbcMode && cbcBlock) {
        std::memcpy(state_->chain, cbcBlock, sizeof state_->chain);
    }
}

void NettleCrypto::rijndael_process(unsigned char* in, unsigned char* out) {
    State& s = *state_;
    if (!s.aes) {
        throw std::logic_error("AES was given data before its key");
    }
    constexpr size_t kBlock = rijndael_buf_size;
    unsigned char block[kBlock];
    if (s.encrypt) {
        std::memcpy(block, in, kBlock);
        if (s.chained) {
            for (size_t i = 0; i < kBlock; ++i) {
                block[i] ^= s.chain[i];
            }
        }
        s.aes->encrypt(s.aesContext.data(), kBlock, out, block);
        if (s.chained) {
            std::memcpy(s.chain, out, kBlock);
        }
        return;
    }
    std::memcpy(block, in, kBlock); // the next block's chain, before `out` may overwrite `in`
    s.aes->decrypt(s.aesContext.data(), kBlock, out, block);
    if (s.chained) {
        for (size_t i = 0; i < kBlock; ++i) {
            out[i] ^= s.chain[i];
        }
        std::memcpy(s.chain, block, kBlock);
    }
}

void NettleCrypto::rijndael_finalize() {
    state_->aes = nullptr;
    state_->aesContext.clear();
}

void useNettleCrypto() {
    static const bool registered = [] {
        QPDFCryptoProvider::registerImpl<NettleCrypto>(kCryptoProviderName);
        QPDFCryptoProvider::setDefaultProvider(kCryptoProviderName);
        return true;
    }();
    (void)registered;
}

} // namespace cpdf

// Made the default before main() runs, so that every document of the process, in the tool and
// in programs that link the stamper, reads and writes with it. The build links this file into
// each of them by asking for this symbol.
extern "C" const bool cpdf_nettle_crypto_in_use;
extern "C" const bool cpdf_nettle_crypto_in_use = (cpdf::useNettleCrypto(), true);

// The static qpdf archive registers its GnuTLS provider too, and that provider's constructor
// would link GnuTLS and its libraries into the tool. It is replaced by one that refuses: the
// tool never asks for that provider (ours is the default before anything is read or written).
class QPDFCrypto_gnutls {
public:
    QPDFCrypto_gnutls();
};

QPDFCrypto_gnutls::QPDFCrypto_gnutls() {
    throw std::logic_error("qpdf's GnuTLS crypto provider is not part of this program; the "
                           "tool's own (\"nettle\") is");
}
