/*
 * Turns integers into decimal or hexadecimal text and reads bounded decimal numbers back. The text
 * functions differ only in base, padding and sign and share Render, which gathers digits lowest
 * first and then reverses them into the result.
 */
#include "text/number_text.h"

namespace cdafields {

namespace {

// Writes the digits of `magnitude` in `base`, most significant first, padded with "0" to
// `minDigits`, after an optional "-".
NumberText Render(std::uint64_t magnitude, unsigned base, int minDigits, bool negative) {
    static const char kDigits[] = "0123456789ABCDEF";
    char reversed[24];
    std::size_t count = 0;
    // The body runs once even for 0, which so gives "0" and not an empty text.
    do {
        reversed[count++] = kDigits[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    while (count < sizeof reversed && static_cast<int>(count) < minDigits) {
        reversed[count++] = '0';
    }

    NumberText text{};
    if (negative) {
        text.chars[text.length++] = '-';
    }
    while (count > 0) {
        text.chars[text.length++] = reversed[--count];
    }
    text.chars[text.length] = '\0';
    return text;
}

}  // namespace

NumberText DigitsText(std::uint32_t value, int minDigits) {
    return Render(value, 10, minDigits, false);
}

NumberText DecimalText(std::int64_t value) {
    // Negating in unsigned arithmetic keeps the lowest value exact.
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return Render(magnitude, 10, 1, negative);
}

NumberText HexText(std::uint32_t value) {
    return Render(value, 16, 1, false);
}

bool ReadWholeNumber(std::string_view text, std::uint64_t least, std::uint64_t most,
                     std::uint64_t& value) {
    std::uint64_t number = 0;
    for (const char c : text) {
        // Testing the number so far before it is multiplied stops long texts from wrapping: with
        // `most` 99, "1000" fails at its last digit, when the number is 100.
        if (c < '0' || c > '9' || number > most) {
            return false;
        }
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // What the last digit made is tested only here.
    if (text.empty() || number < least || number > most) {
        return false;
    }
    value = number;
    return true;
}

}  // namespace cdafields
