// A field of cdainfo's --tsv lines: one way back to the text, whatever the text holds.
#include <gtest/gtest.h>

#include <string>

#include "disc_command/disc_lines.h"

namespace cdainfo {
namespace {

TEST(LineField, WritesWhatALineCannotHoldOrWouldMisreadAsCodes) {
    const struct {
        const char* name;
        std::string text;
        std::string field;
    } cases[] = {
        {"plain", "Harbour Lights", "Harbour Lights"},
        {"TAB, CR, LF, ESC", "a\tb\r\n\x1B[2J", "a\\x09b\\x0D\\x0A\\x1B[2J"},
        {"NUL, the last C0 control and DEL", std::string("\0\x1F\x7F", 3), "\\x00\\x1F\\x7F"},
        {"a backslash doubled", "C:\\Music", "C:\\\\Music"},
        {"a title that reads like a code", "A\\x09B", "A\\\\x09B"},
        {"the first and last C1 controls", "\xC2\x80-\xC2\x9F", "\\xC2\\x80-\\xC2\\x9F"},
        {"the characters beside the C1 controls", "\xC2\xA0\xC3\x80", "\xC2\xA0\xC3\x80"},
        {"the line and paragraph separators", "a\xE2\x80\xA8z\xE2\x80\xA9",
         "a\\xE2\\x80\\xA8z\\xE2\\x80\\xA9"},
        {"the characters beside them", "\xE2\x80\xA7\xE2\x80\xAA", "\xE2\x80\xA7\xE2\x80\xAA"},
        {"bytes that are no UTF-8 as U+FFFD", "a\x85z", "a\xEF\xBF\xBDz"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.field, LineField(c.text)) << c.name;
    }
}

}  // namespace
}  // namespace cdainfo
