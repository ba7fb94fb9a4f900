// What cdainfo shows on a terminal: every control character as \xHH, every other byte as it is.
#include <gtest/gtest.h>

#include <string>

#include "output/visible_text.h"

namespace cdainfo {
namespace {

TEST(VisibleText, ShowsControlCharactersAsTheirCodes) {
    const struct {
        const char* name;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain", "Harbour Lights", "Harbour Lights"},
        {"an escape sequence", "a\x1B[2Jb", "a\\x1B[2Jb"},
        {"BEL, CR, LF and TAB", "\a\r\n\t", "\\x07\\x0D\\x0A\\x09"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"the last C0 control and DEL", "\x1F\x7F", "\\x1F\\x7F"},
        {"blank and tilde, the printable ends", " ~", " ~"},
        {"UTF-8 and code-page bytes stand", "Caf\xC3\xA9 \x80\x9B\xFF", "Caf\xC3\xA9 \x80\x9B\xFF"},
        {"a backslash stands", "C:\\Music\\x41", "C:\\Music\\x41"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shown, VisibleText(c.text)) << c.name;
    }
}

}  // namespace
}  // namespace cdainfo
