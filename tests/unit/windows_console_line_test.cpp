// What cdainfo.exe hands the wide console call: a message's own text, whichever kind it is,
// never UTF-8 bytes read in a code page (the console's OEM one shows "Ω" as "Î©").
#include <gtest/gtest.h>

#include <string>

#include "system/system_text.h"

namespace cdainfo {
namespace {

TEST(ConsoleLine, GivesTheConsoleEachMessageAsItsCharacters) {
    const struct {
        const char* name;
        std::string line;
        TextKind kind;
        std::wstring shown;
    } cases[] = {
        {"a character no ANSI code page holds, in UTF-8", "cannot hold \"\xCE\xA9\" (U+03A9)",
         TextKind::kUtf8, L"cannot hold \"\u03A9\" (U+03A9)\n"},
        {"beyond the Basic Multilingual Plane", "\xF0\x9F\x8E\xB5", TextKind::kUtf8,
         L"\U0001F3B5\n"},
        {"a name as the system gives it", Utf8ToSystemText("C:\\Caf\xC3\xA9"), TextKind::kSystem,
         L"C:\\Caf\u00E9\n"},
        {"ASCII either way", "plain", TextKind::kSystem, L"plain\n"},
    };
    for (const auto& c : cases) {
        if (c.kind == TextKind::kSystem &&
            SystemTextToUtf8(c.line).find('?') != std::string::npos) {
            continue;  // this host's code page has no "é": the row says nothing here
        }
        EXPECT_EQ(c.shown, ConsoleLine(c.line, c.kind)) << c.name;
    }
}

}  // namespace
}  // namespace cdainfo
