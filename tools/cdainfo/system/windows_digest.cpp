/*
 * Supplies SHA-1 through CNG and Base64 through CryptoAPI, handed out together as one constant
 * table of functions. The two share no state, and each reports a failure by returning false.
 */
#include <windows.h>
// After windows.h, which they need.
#include <bcrypt.h>
#include <wincrypt.h>

#include <vector>

#include "system/system_digest.h"

namespace cdainfo {

namespace {

bool Sha1(const unsigned char* data, std::size_t size, unsigned char* digest) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0))) {
        return false;
    }
    BCRYPT_HASH_HANDLE hash = nullptr;
    // With no buffer given, CNG allocates the hash object itself; with no secret the result is a
    // plain hash, not an HMAC.
    bool done = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    if (done) {
        done = BCRYPT_SUCCESS(
                   BCryptHashData(hash, const_cast<PUCHAR>(data), static_cast<ULONG>(size), 0)) &&
               BCRYPT_SUCCESS(BCryptFinishHash(hash, digest,
                                               static_cast<ULONG>(cdafields::disc::kSha1Size), 0));
        // The hash goes before the provider it was made from, also when hashing failed.
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return done;
}

bool Base64(const unsigned char* data, std::size_t size, std::string& text) {
    constexpr DWORD kFlags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    DWORD length = 0;
    // Without a buffer the call answers the characters needed, NUL included: 20 bytes make 28
    // characters, so length becomes 29.
    if (!CryptBinaryToStringA(data, static_cast<DWORD>(size), kFlags, nullptr, &length)) {
        return false;
    }
    std::vector<char> out(length + 1);
    if (!CryptBinaryToStringA(data, static_cast<DWORD>(size), kFlags, out.data(), &length)) {
        return false;
    }
    // The second call answers the length without the NUL.
    text.assign(out.data(), length);
    return true;
}

constexpr cdafields::disc::DigestServices kWindowsDigest{Sha1, Base64};

}  // namespace

const cdafields::disc::DigestServices* PlatformDigest(std::string&) {
    return &kWindowsDigest;
}

}  // namespace cdainfo
