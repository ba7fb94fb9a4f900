/*
 * Provides SHA-1 and Base64 through libcrypto, bound at run time. PlatformDigest hands out the two
 * functions only once the library is bound; they call through its pointers without checking again.
 */
#include <openssl/evp.h>

#include <vector>

#include "system/needed_library.h"
#include "system/system_digest.h"

namespace cdainfo {

namespace {

// libcrypto's functions that cdainfo calls.
struct Libcrypto : NeededFunctions {
    Libcrypto() : NeededFunctions({"libcrypto", "libcrypto.so.3", "libssl3", "--disc"}) {}
    CDAINFO_NEEDED_FUNCTION(digest, EVP_Digest);
    CDAINFO_NEEDED_FUNCTION(sha1, EVP_sha1);
    CDAINFO_NEEDED_FUNCTION(encodeBlock, EVP_EncodeBlock);
};

const Libcrypto& Crypto() {
    return BindOnce<Libcrypto>();
}

bool Sha1(const unsigned char* data, std::size_t size, unsigned char* digest) {
    const Libcrypto& crypto = Crypto();
    unsigned int written = 0;
    // The length is checked as well as the result, so a digest of another size is never accepted.
    return crypto.digest(data, size, digest, &written, crypto.sha1(), nullptr) == 1 &&
           written == cdafields::disc::kSha1Size;
}

bool Base64(const unsigned char* data, std::size_t size, std::string& text) {
    // EVP_EncodeBlock writes 4 characters for every 3 bytes begun, and a NUL.
    std::vector<unsigned char> out((size + 2) / 3 * 4 + 1);
    // The count leaves out the closing NUL: 20 bytes need a buffer of 22 / 3 * 4 + 1 = 29 and give
    // 28 characters.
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
    if (!Crypto().bound()) {
        error = Crypto().error();
        return nullptr;
    }
    return &kOpenSslDigest;
}

}  // namespace cdainfo
