// The one rule for well-formed UTF-8: Unicode's table 3-7, in which the second byte's range
// depends on the first, which rules out overlong forms, surrogates and values past U+10FFFF.
#pragma once

#include <cstddef>

namespace cdafields {

struct Utf8Sequence {
    std::size_t length;  // bytes taken: the sequence, or the part one U+FFFD stands for
    bool wellFormed;
};

// The sequence that starts the `size` bytes at `bytes` (size > 0). When it is not well formed,
// `length` is its maximal subpart, the longest start of a well-formed sequence (at least one
// byte), so that reading goes on at the first byte that did not fit.
Utf8Sequence NextUtf8Sequence(const unsigned char* bytes, std::size_t size);

}  // namespace cdafields
