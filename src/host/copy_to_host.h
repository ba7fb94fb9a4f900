// The one way a text reaches a buffer of the host's.
#pragma once

#include <cstdint>

namespace cdafields {

// Copies `text` into the host's `buffer` of `capacity` bytes: at most capacity - 1 bytes of
// the text (up to its first NUL), then a NUL. A capacity of 1 writes only the NUL; 0 or less
// writes nothing. A cut may fall inside a multi-byte character.
void CopyToHost(const char* text, char* buffer, std::int32_t capacity);

// A value text: CopyToHost with capacity 260, lowered to `maxlen` when that is smaller.
void DeliverValueText(const char* text, void* fieldValue, std::int32_t maxlen);

}  // namespace cdafields
