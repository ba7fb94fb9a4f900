// Bytes that are not UTF-8, in a JSON document and in text outside one: the JSON library's
// replacement and Utf8OrReplacement must give the same U+FFFD for the same bytes, one for each
// maximal ill-formed part, or the two outputs of one run would disagree.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "output/json_document.h"

namespace cdainfo {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(JsonText, ReplacesEachMaximalIllFormedPartOnce) {
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"well-formed, up to U+10FFFF", "Caf\xC3\xA9 \xE2\x82\xAC \xF4\x8F\xBF\xBF",
         "Caf\xC3\xA9 \xE2\x82\xAC \xF4\x8F\xBF\xBF"},
        {"U+D7FF, below the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
        {"a two-byte sequence cut at the end", "a\xC3", "a" + kReplacement},
        {"a three-byte sequence cut at the end", "a\xE2\x82", "a" + kReplacement},
        {"a four-byte sequence cut at the end", "a\xF0\x9F\x98", "a" + kReplacement},
        {"a cut sequence before a letter", "\xE2\x82z", kReplacement + "z"},
        {"a cut sequence before a whole one", "\xE2\x82\xE2\x82\xAC",
         kReplacement + "\xE2\x82\xAC"},
        {"overlong two bytes", "\xC0\x80", kReplacement + kReplacement},
        {"overlong three bytes", "\xE0\x80\x80", kReplacement + kReplacement + kReplacement},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF",
         kReplacement + kReplacement + kReplacement + kReplacement},
        {"a surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
        {"past U+10FFFF", "\xF4\x90\x80\x80",
         kReplacement + kReplacement + kReplacement + kReplacement},
        {"stray continuation bytes", "a\x80\xBF-", "a" + kReplacement + kReplacement + "-"},
        {"F5 and FF, never in UTF-8", "\xF5\xFF", kReplacement + kReplacement},
        // The JSON library writes a text out in parts of up to 512 bytes.
        {"a cut sequence past 512 bytes", std::string(600, 'a') + "\xF0\x9F\x98-",
         std::string(600, 'a') + kReplacement + "-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, Utf8OrReplacement(c.bytes)) << c.name;
        std::ostringstream document;
        WriteJson(document, JsonText(c.bytes, TextKind::kUtf8));
        EXPECT_EQ('"' + c.text + "\"\n", document.str()) << c.name;
    }
}

}  // namespace
}  // namespace cdainfo
