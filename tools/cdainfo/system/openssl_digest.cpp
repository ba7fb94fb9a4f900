#include <openssl/evp.h>

#include <vector>

#include "system/system_digest.h"

namespace cdainfo {

namespace {

bool Sha1(const unsigned char* data, std::size_t size, unsigned char* digest) {
    unsigned int written = 0;
    return EVP_Digest(data, size, digest, &written, EVP_sha1(), nullptr) == 1 &&
           written == cdafields::disc::kSha1Size;
}

bool Base64(const unsigned char* data, std::size_t size, std::string& text) {
    // EVP_EncodeBlock writes 4 characters for every 3 bytes begun, and a NUL.
    std::vector<unsigned char> out((size + 2) / 3 * 4 + 1);
    const int written = EVP_EncodeBlock(out.data(), data, static_cast<int>(size));
    if (written < 0) {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(written));
    return true;
}

constexpr cdafields::disc::DigestServices kOpenSslDigest{Sha1, Base64};

}  // namespace

const cdafields::disc::DigestServices& PlatformDigest() {
    return kOpenSslDigest;
}

}  // namespace cdainfo
