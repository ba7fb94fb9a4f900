// Titles written by cdainfo's fill come back through field 8 of the real library, loaded as a
// host loads it: the Linux library reading the file itself, the Windows DLLs through the
// platform's profile service, each from the database it reads by default. The titles are the
// hostile ones: what the reader strips or the file's lines cannot hold.
#if defined(_WIN32)
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "disc_command/database_file.h"
#include "disc_command/database_fill.h"
#include "installed_plugin.h"
#include "temp_folder.h"
#include "track_builder.h"

namespace {

using testing_support::InstalledPlugin;
using testing_support::QueryResult;
using testing_support::TempFolder;
using testing_support::TrackBuilder;

constexpr std::int32_t kCdPlayerField = 8;
constexpr std::uint32_t kSerial = 0x0C0FFEE5;

// What the manual page promises a title reads back as: a line break (CR LF, CR or LF) or a NUL
// becomes one blank, blanks at either end go, the text is cut at 259 bytes, and on Windows it
// comes in the ANSI code page.
std::string ReadsBackAs(const std::string& title) {
    std::string text;
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (title[i] == '\r' && i + 1 < title.size() && title[i + 1] == '\n') {
            continue;
        }
        text += title[i] == '\r' || title[i] == '\n' || title[i] == '\0' ? ' ' : title[i];
    }
    const char* const blanks = " \t\n\v\f\r\x1A";
    const std::size_t first = text.find_first_not_of(blanks);
    text = first == std::string::npos
               ? std::string()
               : text.substr(first, text.find_last_not_of(blanks) - first + 1);
#if defined(_WIN32)
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                            static_cast<int>(wide.size()))));
    std::string ansi(wide.size() * 2 + 1, '\0');
    ansi.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &ansi[0],
                            static_cast<int>(ansi.size()), nullptr, nullptr)));
    text = ansi;
#endif
    return text.substr(0, 259);
}

class FillRoundTrip : public ::testing::Test {
  protected:
    ~FillRoundTrip() override {
        std::error_code ignored;
        std::filesystem::remove(installed_.DatabasePath() + ".lock", ignored);
    }

    // Fills the disc's section into the database the installed copy reads by default, from a
    // fresh file, and checks every unit of every track against what the titles read back as.
    void FillAndReadBack(const cdafields::database::DiscSection& section) {
        std::error_code ignored;
        std::filesystem::remove(installed_.DatabasePath(), ignored);
        ASSERT_EQ(installed_.DatabasePath(),
                  cdainfo::DefaultDatabasePath(installed_.LibraryPath()));
        const cdainfo::FillResult fill =
            cdainfo::FillDatabase(section, cdainfo::FillOptions{}, installed_.LibraryPath());
        ASSERT_EQ(0, fill.status);

        for (std::size_t i = 0; i < section.tracks.size(); ++i) {
            const std::string track = tracks_.Write(
                std::to_string(i + 1) + ".cda",
                TrackBuilder().Serial(kSerial).Track(static_cast<std::int16_t>(i + 1)).File());
            const std::string expected[] = {ReadsBackAs(section.tracks[i]),
                                            ReadsBackAs(section.artist), ReadsBackAs(section.title),
                                            std::to_string(section.tracks.size())};
            for (std::int32_t unit = 0; unit < 4; ++unit) {
                SCOPED_TRACE("track " + std::to_string(i + 1) + ", unit " + std::to_string(unit));
                const QueryResult answer = installed_.Query(track, kCdPlayerField, unit);
                if (expected[unit].empty()) {
                    EXPECT_EQ(cdafields::FieldEmpty, answer.result);
                    EXPECT_TRUE(answer.value->Untouched());
                    continue;
                }
                EXPECT_EQ(cdafields::String, answer.result);
                EXPECT_EQ(expected[unit], answer.value->Text());
                EXPECT_TRUE(answer.value->OnlyWrote(expected[unit].size() + 1));
            }
        }
    }

    InstalledPlugin installed_;
    TempFolder tracks_;
};

// Every kind of title the file's lines or the reader could bend.
const std::vector<std::string> kHostileTitles = {
    "\"Both ends quoted\"",
    "'Single quotes'",
    "a=b=c",
    "[Not a header]",
    "; not a comment",
    "# not a comment either",
    " \t blanks and tabs around \t ",
    "Caf\xC3\xA9 Zo\xC3\xAB \xC3\x9C",  // Café Zoë Ü: in the ANSI code pages of the West
    std::string(300, 'x'),
    "",
    "line\r\nbreaks\rof\nevery kind",
    std::string("a NUL\0inside", 13),
};

TEST_F(FillRoundTrip, HostileTitlesComeBackAsTheReadmeSays) {
    FillAndReadBack({"C0FFEE5", "\"The Quoted\"", "  [Live] = ; # \t", kHostileTitles});
}

// A title beyond the ANSI code page: on Windows the new file is UTF-16, which the platform's
// service converts for the DLL; on Linux the file is UTF-8 as always.
TEST_F(FillRoundTrip, TitlesBeyondTheCodePageComeBackInIt) {
    FillAndReadBack({"C0FFEE5",
                     "\xE6\x97\xA5\xE6\x9C\xAC \xCE\xA9",
                     "Caf\xC3\xA9",
                     {"\xF0\x9F\x98\x80 beyond the basic plane", "plain"}});
}

}  // namespace
