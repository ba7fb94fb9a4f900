/*
 * Measures one UTF-8 sequence: the lead byte sets how many bytes must follow and the range of the
 * first of them, and the loop counts those that fit.
 */
#include "text/utf8_sequence.h"

namespace cdafields {

Utf8Sequence NextUtf8Sequence(const unsigned char* bytes, std::size_t size) {
    const unsigned char lead = bytes[0];
    if (lead < 0x80) {
        return {1, true};
    }
    std::size_t trail = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    std::size_t end = 1;
    for (std::size_t k = 0; k < trail && end < size; ++k, ++end) {
        const unsigned char byte = bytes[end];
        if (byte < (k == 0 ? low : 0x80) || byte > (k == 0 ? high : 0xBF)) {
            break;
        }
    }
    // A lead that no case took keeps `trail` 0 and gives length 1, not well formed. E2 82 41 stops
    // at 41 and gives length 2.
    return {end, trail > 0 && end == 1 + trail};
}

}  // namespace cdafields
