/*
 * Walks bytes one UTF-8 sequence at a time, and re-encodes the whole text from Latin-1 as soon as
 * one sequence is malformed.
 */
#include "titles/text_encoding.h"

#include "text/utf8_sequence.h"

namespace cdafields::titles {

bool IsUtf8(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Sequence next = NextUtf8Sequence(p + i, bytes.size() - i);
        if (!next.wellFormed) {
            return false;
        }
        i += next.length;
    }
    return true;
}

std::string Utf8FromUtf8OrLatin1(const std::string& bytes) {
    if (IsUtf8(bytes)) {
        return bytes;
    }
    std::string text;
    // A Latin-1 byte takes at most two bytes in UTF-8.
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const unsigned char code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
            text += byte;
        } else {
            // The top two bits go in the lead byte: 0xE9 becomes 0xC3 0xA9.
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

}  // namespace cdafields::titles
