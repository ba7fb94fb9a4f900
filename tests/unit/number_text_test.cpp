/*
 * Runs the number-to-text helpers, the reader of whole numbers and two bounded copies over small
 * tables of inputs and expected results. The formatters are compared as NUL-terminated text, the
 * reader by its verdict and by what it leaves in its output, and the copies also by the bytes
 * around what they write. No state passes from one test to another, so a row can be added or moved
 * freely.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/copy_to_host.h"
#include "text/bounded_text.h"
#include "text/number_text.h"
#include "value_cases.h"

namespace cdafields {
namespace {

TEST(NumberText, DigitsText) {
    struct Case {
        std::uint32_t value;
        // The minimum pads with zeros and does not cut: 5 with 2 gives "05", 100 with 2 stays
        // "100", and 7 with 0 still gives its one digit.
        int minDigits;
        const char* text;
    } const cases[] = {{5, 2, "05"},    {0, 2, "00"},    {59, 2, "59"},
                       {100, 2, "100"}, {255, 2, "255"}, {0, 1, "0"},
                       {12, 1, "12"},   {7, 0, "7"},     {4294967295u, 1, "4294967295"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(c.text, DigitsText(c.value, c.minDigits).chars) << c.value;
        EXPECT_EQ(std::strlen(c.text), DigitsText(c.value, c.minDigits).length);
    }
}

TEST(NumberText, DecimalText) {
    struct Case {
        // INT64_MIN has no positive counterpart in 64 bits, so code that negates first and then
        // writes digits would overflow on the last row.
        std::int64_t value;
        const char* text;
    } const cases[] = {{0, "0"},
                       {-1, "-1"},
                       {11, "11"},
                       {2147483647, "2147483647"},
                       {-2147483647 - 1, "-2147483648"},
                       {-32769, "-32769"},
                       {INT64_MIN, "-9223372036854775808"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(c.text, DecimalText(c.value).chars) << c.value;
    }
}

TEST(NumberText, HexText) {
    for (const testing_support::HexSerialCase& c : testing_support::kHexSerialCases) {
        EXPECT_STREQ(c.text, HexText(c.serial).chars) << c.serial;
    }
}

TEST(NumberText, ReadWholeNumber) {
    const struct {
        const char* text;
        // Both bounds are inclusive. Several malformed texts have a least of 0, so the range
        // cannot be what refuses them.
        std::uint64_t least, most;
        bool read;
        std::uint64_t value;
    } cases[] = {
        {"1", 1, 600, true, 1},
        {"600", 1, 600, true, 600},
        {"0600", 1, 600, true, 600},
        {"601", 1, 600, false, 0},
        {"0", 1, 600, false, 0},
        {"", 0, 600, false, 0},
        {"15s", 1, 600, false, 0},
        {"-5", 0, 600, false, 0},
        {" 5", 0, 600, false, 0},
        {"+5", 0, 600, false, 0},
        {"99999999999999999999999999", 1, 600, false, 0},
        {"3", 1, 3, true, 3},
        {"4", 1, 3, false, 0},
    };
    for (const auto& c : cases) {
        // A refusal must leave the output as it was: after "601" with a most of 600, value is
        // still 77.
        std::uint64_t value = 77;
        EXPECT_EQ(c.read, ReadWholeNumber(c.text, c.least, c.most, value)) << c.text;
        EXPECT_EQ(c.read ? c.value : 77, value) << c.text;
    }
}

TEST(CopyToHost, CutsAtCapacityAndAtTheFirstNul) {
    struct Case {
        const char* text;
        std::int32_t capacity;
        const char* expected;  // null: nothing written
    } const cases[] = {
        {"hello", 6, "hello"},  {"hello", 5, "hell"},  {"hello", 1, ""}, {"hello", 0, nullptr},
        {"hello", -1, nullptr}, {"he\0llo", 10, "he"}, {"", 4, ""}};
    for (const Case& c : cases) {
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        CopyToHost(c.text, buffer, c.capacity);
        if (c.expected == nullptr) {
            EXPECT_EQ('#', buffer[0]);
            continue;
        }
        EXPECT_STREQ(c.expected, buffer);
        // The capacity counts the NUL: "hello" into 5 puts "hell" in bytes 0 to 3 and the NUL in
        // byte 4, so byte 5 must still be '#'.
        EXPECT_EQ('#', buffer[std::strlen(c.expected) + 1]) << "wrote past the NUL";
    }
}

TEST(BoundedText, DropsWhatDoesNotFit) {
    BoundedText<6> text;
    // Six bytes hold five characters and the NUL, so "abc" leaves room for two of the four digits.
    text.Append("abc").Append(DigitsText(1234, 1));
    EXPECT_STREQ("abc12", text.c_str());
    EXPECT_EQ(5u, text.size());
}

}  // namespace
}  // namespace cdafields
