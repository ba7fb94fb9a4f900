// Text of unknown encoding made UTF-8: the two encodings title files come in.
#pragma once

#include <string>

namespace cdafields::titles {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool IsUtf8(const std::string& bytes);

// The bytes as UTF-8: as they are when they are UTF-8, else read as Latin-1 (ISO-8859-1).
std::string Utf8FromUtf8OrLatin1(const std::string& bytes);

}  // namespace cdafields::titles
