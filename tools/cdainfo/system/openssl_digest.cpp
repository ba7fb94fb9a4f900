#include <openssl/evp.h>

#include <vector>

#include "system/needed_library.h"
#include "system/system_digest.h"

namespace cdainfo {

namespace {

constexpr NeededLibrary kLibcrypto{"libcrypto", "libcrypto.so.3", "libssl3", "--disc"};

// libcrypto's functions that cdainfo calls, bound once for the process.
struct Libcrypto {
    decltype(&::EVP_Digest) digest = nullptr;
    decltype(&::EVP_sha1) sha1 = nullptr;
    decltype(&::EVP_EncodeBlock) encodeBlock = nullptr;
    std::string error;  // why not, when they are not bound
    bool bound = false;
};

Libcrypto Load() {
    Libcrypto crypto;
    void* const handle = LoadNeededLibrary(kLibcrypto, crypto.error);
    crypto.bound =
        handle != nullptr &&
        CDAINFO_BIND_FUNCTION(handle, kLibcrypto, crypto.digest, EVP_Digest, crypto.error) &&
        CDAINFO_BIND_FUNCTION(handle, kLibcrypto, crypto.sha1, EVP_sha1, crypto.error) &&
        CDAINFO_BIND_FUNCTION(handle, kLibcrypto, crypto.encodeBlock, EVP_EncodeBlock,
                              crypto.error);
    return crypto;
}

// Loaded at the first call, whatever the thread; the outcome holds for the process.
const Libcrypto& Crypto() {
    static const Libcrypto crypto = Load();
    return crypto;
}

bool Sha1(const unsigned char* data, std::size_t size, unsigned char* digest) {
    const Libcrypto& crypto = Crypto();
    unsigned int written = 0;
    return crypto.digest(data, size, digest, &written, crypto.sha1(), nullptr) == 1 &&
           written == cdafields::disc::kSha1Size;
}

bool Base64(const unsigned char* data, std::size_t size, std::string& text) {
    // EVP_EncodeBlock writes 4 characters for every 3 bytes begun, and a NUL.
    std::vector<unsigned char> out((size + 2) / 3 * 4 + 1);
    const int written = Crypto().encodeBlock(out.data(), data, static_cast<int>(size));
    if (written < 0) {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(written));
    return true;
}

constexpr cdafields::disc::DigestServices kOpenSslDigest{Sha1, Base64};

}  // namespace

const cdafields::disc::DigestServices* PlatformDigest(std::string& error) {
    if (!Crypto().bound) {
        error = Crypto().error;
        return nullptr;
    }
    return &kOpenSslDigest;
}

}  // namespace cdainfo
