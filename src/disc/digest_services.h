// What the disc IDs ask of a hash library. The disc layer never hashes or encodes by itself:
// the program hands it the platform's library through this table.
#pragma once

#include <cstddef>
#include <string>

namespace cdafields::disc {

constexpr std::size_t kSha1Size = 20;

struct DigestServices {
    // The SHA-1 of `size` bytes at `data` into `digest`; false when the library fails.
    bool (*sha1)(const unsigned char* data, std::size_t size, unsigned char* digest);
    // `size` bytes at `data` in standard base64 (RFC 4648, "+" and "/", "=" padding, no line
    // breaks) into `text`; false when the library fails.
    bool (*base64)(const unsigned char* data, std::size_t size, std::string& text);
};

}  // namespace cdafields::disc
