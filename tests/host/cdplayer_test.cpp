// Field 8, the CD player database, through the real library loaded as a host loads it: a copy
// of the built library with its own "cdplayer.ini" (beside it on POSIX, in the Windows folder
// on Windows). Where the database is looked for, and its character set, are tested with each
// platform's own calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "installed_plugin.h"
#include "temp_folder.h"
#include "track_builder.h"

namespace {

using testing_support::InstalledPlugin;
using testing_support::QueryResult;
using testing_support::TempFolder;
using testing_support::TrackBuilder;

constexpr std::int32_t kCdPlayerField = 8;
// The database names a disc's section by this number in upper-case hexadecimal, here [8A0F2C1D].
// Its top bit is set, so it would be negative as a signed 32-bit value.
constexpr std::uint32_t kSerial = 0x8A0F2C1D;

// Googletest builds a new fixture for each test, so each has its own installed copy and its own
// track folder, and no database until it calls WriteDatabase. A test writes a database, makes a
// track file with Track, whose serial picks the section and whose number picks the title's key,
// then passes the path to Ask.
class CdPlayer : public ::testing::Test {
  protected:
    // A track file of the disc `serial`, in a folder apart from the library.
    std::string Track(std::int16_t number, std::uint32_t serial = kSerial) const {
        // The file name holds serial and number in decimal, such as 2316250141-1.cda, so different
        // tracks of one test never overwrite each other.
        return tracks_.Write(std::to_string(serial) + "-" + std::to_string(number) + ".cda",
                             TrackBuilder().Serial(serial).Track(number).File());
    }
    // The unit chooses which of the disc's texts is wanted; maxlen is the capacity the library is
    // told, NUL included.
    QueryResult Ask(const std::string& track, std::int32_t unit, std::int32_t maxlen = 260) const {
        return installed_.Query(track, kCdPlayerField, unit, maxlen);
    }
    // A String answer of `text`, with nothing written past its NUL.
    static void ExpectText(const std::string& text, const QueryResult& answer) {
        EXPECT_EQ(cdafields::String, answer.result);
        EXPECT_EQ(text, answer.value->Text());
        EXPECT_TRUE(answer.value->OnlyWrote(text.size() + 1));
    }

    InstalledPlugin installed_;
    TempFolder tracks_;
};

// Track 12 reads key 11, and the entry under 12 is there to expose a lookup by the number itself.
// Track 0 gives key -1. Track -32768 gives -32769, which no longer fits in 16 bits, so the
// subtraction has to be done in a wider type.
TEST_F(CdPlayer, ATrackTitleIsKeyedByTheTrackNumberLessOne) {
    installed_.WriteDatabase(
        "[8A0F2C1D]\r\n-32769=lowest\r\n-1=before the first\r\n0=first\r\n1=second\r\n"
        "11=twelfth\r\n12=thirteenth\r\n");
    const struct {
        std::int16_t track;
        const char* title;
    } cases[] = {
        {1, "first"}, {2, "second"}, {12, "twelfth"}, {0, "before the first"}, {-32768, "lowest"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.track);
        ExpectText(c.title, Ask(Track(c.track), 0));
    }
}

// The keys differ from the unit names the catalogue shows: "cd title" is read from title, and
// "track title" from the numbered key. Entries stored under the unit names are decoys and must not
// be returned.
TEST_F(CdPlayer, EachUnitReadsItsOwnKey) {
    installed_.WriteDatabase(
        "[8A0F2C1D]\nartist=The Lanterns\ncd title=not this\ntitle=Harbour Lights\n"
        "numtracks=12\ntrack title=not this\n0=Paper Kites\n");
    const std::string track = Track(1);
    const char* const texts[] = {"Paper Kites", "The Lanterns", "Harbour Lights", "12"};
    for (std::int32_t unit = 0; unit < 4; ++unit) {
        SCOPED_TRACE(unit);
        ExpectText(texts[unit], Ask(track, unit));
    }
}

// An existing key with nothing readable in it answers just like a key, a section or a text that is
// not there. The other disc's section differs from the asked one in its last digit alone, 1E
// against 1D.
TEST_F(CdPlayer, NoTextIsFieldEmptyAndWritesNothing) {
    const struct {
        const char* what;
        const char* database;
        std::int32_t unit;
    } cases[] = {
        {"an empty value", "[8A0F2C1D]\nartist=\n", 1},
        {"a value of blanks", "[8A0F2C1D]\nartist= \t \n", 1},
        {"a value of two quotes", "[8A0F2C1D]\nartist=\"\"\n", 1},
        {"a key without '='", "[8A0F2C1D]\nartist\n", 1},
        {"a missing key", "[8A0F2C1D]\nartist=x\n", 3},
        {"another disc's section", "[8A0F2C1E]\nartist=x\n", 1},
        {"an empty database", "", 0},
    };
    const std::string track = Track(1);
    for (const auto& c : cases) {
        installed_.WriteDatabase(c.database);
        const QueryResult answer = Ask(track, c.unit);
        EXPECT_EQ(cdafields::FieldEmpty, answer.result) << c.what;
        EXPECT_TRUE(answer.value->Untouched()) << c.what;
    }
}

// WriteDatabase is never called here. The last check makes sure that the queries did not create
// the file either.
TEST_F(CdPlayer, NoDatabaseIsFieldEmptyForEveryUnit) {
    const std::string track = Track(1);
    for (std::int32_t unit = 0; unit < 4; ++unit) {
        const QueryResult answer = Ask(track, unit);
        EXPECT_EQ(cdafields::FieldEmpty, answer.result) << unit;
        EXPECT_TRUE(answer.value->Untouched()) << unit;
    }
    EXPECT_FALSE(std::filesystem::exists(installed_.DatabasePath()));
}

// Two limits apply and the smaller wins: 259 characters, and maxlen - 1. The 300-character value
// gives 259 characters and a NUL even when the host offers 1024, while a 259-character value in a
// buffer of 259 loses its last one. With a maxlen of zero or less the result is still String, but
// not a byte is written.
TEST_F(CdPlayer, TheTextIsCutToTheHostsBuffer) {
    // The two letters show where the text was taken from: the first 259 characters are 150 times
    // 'a' and then 109 times 'b'.
    const std::string long300 = std::string(150, 'a') + std::string(150, 'b');
    const std::string first259 = long300.substr(0, 259);
    const struct {
        std::string value;
        std::int32_t maxlen;
        std::string text;  // "" with written 0: nothing at all
        std::size_t written;
    } cases[] = {
        {"123456789", 10, "123456789", 10},
        {"1234567890", 10, "123456789", 10},
        {"abc", 1, "", 1},
        {"abc", 0, "", 0},
        {"abc", -1, "", 0},
        {"abc", INT32_MIN, "", 0},
        {long300, 260, first259, 260},
        {long300, 1024, first259, 260},
        {long300, INT32_MAX, first259, 260},
        {first259, 259, first259.substr(0, 258), 259},
    };
    const std::string track = Track(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value.size()) + " characters, maxlen " +
                     std::to_string(c.maxlen));
        installed_.WriteDatabase("[8A0F2C1D]\nartist=" + c.value + "\n");
        const QueryResult answer = Ask(track, 1, c.maxlen);
        EXPECT_EQ(cdafields::String, answer.result);
        EXPECT_TRUE(answer.value->OnlyWrote(c.written));
        // With nothing written there is no NUL to end a string, so the text is compared just in
        // the other cases.
        if (c.written > 0) {
            EXPECT_EQ(c.text, answer.value->Text());
        }
    }
}

// The section also has entries under 4 and -1, so a unit wrongly used as a key would find a text
// and fail the test.
TEST_F(CdPlayer, UnitsOutsideTheListAreNoSuchField) {
    installed_.WriteDatabase("[8A0F2C1D]\n0=x\nartist=x\ntitle=x\nnumtracks=x\n4=x\n-1=x\n");
    const std::string track = Track(1);
    for (const std::int32_t unit : {4, -1, 5, INT32_MIN, INT32_MAX}) {
        const QueryResult answer = Ask(track, unit);
        EXPECT_EQ(cdafields::NoSuchField, answer.result) << unit;
        EXPECT_TRUE(answer.value->Untouched()) << unit;
    }
}

// Tracks 3 and 4 get the same artist but read keys 2 and 3 for their titles. The section
// [0B3E22A1] at the top is a decoy for the second disc: the serial 0x0B3E22A1 must be looked up as
// the seven digits B3E22A1.
TEST_F(CdPlayer, TracksOfOneDiscShareTheirSection) {
    installed_.WriteDatabase(
        "[0B3E22A1]\n2=not this\n[B3E22A1]\nartist=Someone Else\n2=Other\n"
        "[8A0F2C1D]\nartist=The Lanterns\n2=Slow Tide\n3=The Long Way Round\n");
    const std::string third = Track(3);
    const std::string fourth = Track(4);
    ExpectText("The Lanterns", Ask(third, 1));
    ExpectText("The Lanterns", Ask(fourth, 1));
    ExpectText("Slow Tide", Ask(third, 0));
    ExpectText("The Long Way Round", Ask(fourth, 0));
    // Another disc, whose section name has no leading zero.
    ExpectText("Other", Ask(Track(3, 0x0B3E22A1), 0));
}

// Each save, removal and new database shows at the next query, however soon after the last.
TEST_F(CdPlayer, EveryChangeToTheDatabaseShowsAtTheNextQuery) {
    const std::string track = Track(1);
    installed_.WriteDatabase("[8A0F2C1D]\nartist=first\n");
    ExpectText("first", Ask(track, 1));
    installed_.WriteDatabase("[8A0F2C1D]\nartist=second\n");
    ExpectText("second", Ask(track, 1));
    std::filesystem::remove(installed_.DatabasePath());
    // The text found a moment ago must not outlive the file it came from.
    EXPECT_EQ(cdafields::FieldEmpty, Ask(track, 1).result);
    // This database ends without a line break, and its last line must still be read whole.
    installed_.WriteDatabase("[8A0F2C1D]\r\nartist=third");
    ExpectText("third", Ask(track, 1));
}

}  // namespace
