// Integer-to-text helpers. They produce only 0-9, A-F and "-" and depend on no locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cdafields {

// A short text on the stack: at most 20 characters, NUL-terminated.
struct NumberText {
    char chars[24];
    std::size_t length;
};

// Decimal digits of `value`, left-filled with "0" to at least `minDigits`; never cut.
NumberText DigitsText(std::uint32_t value, int minDigits);

// Decimal text of `value`: "-" for a negative one, then the digits without leading zeros.
NumberText DecimalText(std::int64_t value);

// Uppercase hexadecimal digits of `value` without leading zeros: 1 to 8 characters.
NumberText HexText(std::uint32_t value);

// The number `text` gives in decimal digits alone (no sign, blank or other character), when it
// is from `least` to `most`; false for anything else, an empty text and any number of digits
// above `most` included. `most` is below 10^18, so that no count of digits overflows.
bool ReadWholeNumber(std::string_view text, std::uint64_t least, std::uint64_t most,
                     std::uint64_t& value);

// A disc serial wherever it names the disc: field 0, the section of the CD player database and
// cdainfo's reports. One text, so that a section typed from a report is the one field 8 reads.
inline NumberText SerialText(std::uint32_t serial) {
    return HexText(serial);
}

}  // namespace cdafields
