/*
 * Builds a copy in which each control byte becomes four visible characters and the rest pass
 * through.
 */
#include "output/visible_text.h"

namespace cdainfo {

namespace {

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

}  // namespace

std::string VisibleText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (!IsControl(byte)) {
            out += c;
            continue;
        }
        static const char kDigits[] = "0123456789ABCDEF";
        out += "\\x";
        // High half first: ESC (0x1B) becomes `\x1B`, DEL (0x7F) `\x7F`.
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0F];
    }
    return out;
}

}  // namespace cdainfo
