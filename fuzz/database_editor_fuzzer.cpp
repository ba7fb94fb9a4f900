// libFuzzer target: the database editor over any old file. The first byte chooses the rules
// (bit 0: replace a section the disc has; bit 1: no file at all); the rest is the old file.
// Whenever the editor adds or replaces the disc's section, the reader must read the section's
// titles back from the new bytes, as it reads them from a file that holds nothing else.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "database/database_edit.h"
#include "profile/profile_reader.h"
#include "profile_bytes.h"

namespace {

using cdafields::database::DiscSection;
using cdafields::database::Edit;
using cdafields::database::EditDatabase;
using cdafields::database::EditRules;

const char* const kKeys[] = {"artist", "title", "numtracks", "0", "1", "2", "3"};

// Titles with what the file's syntax gives a meaning to, a character beyond ASCII and an
// empty one.
const DiscSection kSection{
    "8A0F2C1D", "Artist [x] = y", "\"Title\" ; #", {"One", "Caf\xC3\xA9", "", " Four\r\nlines "}};

std::string ReadBack(const std::string& bytes, const char* key) {
    testing_support::ProfileBytes source(bytes);
    std::vector<unsigned char> work(4096);
    char value[260] = {};
    const std::int32_t count =
        cdafields::ReadProfileString(source, kSection.serial.c_str(), key, "(none)", value,
                                     sizeof value, work.data(), work.size());
    return std::string(value, count > 0 ? static_cast<std::size_t>(count) : 0);
}

// What the reader gives back from a file that holds the section alone.
const std::vector<std::string>& Expected() {
    static const std::vector<std::string> expected = [] {
        const std::string alone = EditDatabase(std::nullopt, kSection, EditRules{}).bytes;
        std::vector<std::string> values;
        for (const char* key : kKeys) {
            values.push_back(ReadBack(alone, key));
        }
        if (values[0] != "Artist [x] = y" || values[4] != "Caf\xC3\xA9" ||
            values[6] != "Four lines") {
            std::fprintf(stderr, "the section alone does not read back: artist %s\n",
                         values[0].c_str());
            std::abort();
        }
        return values;
    }();
    return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    EditRules rules;
    rules.replace = (data[0] & 1) != 0;
    std::optional<std::string> old;
    if ((data[0] & 2) == 0) {
        old.emplace(reinterpret_cast<const char*>(data) + 1, size - 1);
    }
    const Edit edit = EditDatabase(old, kSection, rules);
    if (edit.outcome != Edit::Outcome::kAdded && edit.outcome != Edit::Outcome::kReplaced) {
        return 0;
    }
    const std::vector<std::string>& expected = Expected();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string got = ReadBack(edit.bytes, kKeys[i]);
        if (got != expected[i]) {
            std::fprintf(
                stderr, "old file of %zu bytes, section %s: %s reads back \"%s\", not \"%s\"\n",
                old ? old->size() : 0, edit.outcome == Edit::Outcome::kAdded ? "added" : "replaced",
                kKeys[i], got.c_str(), expected[i].c_str());
            std::abort();
        }
    }
    return 0;
}
