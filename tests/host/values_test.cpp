// Every field and unit through ContentGetValue, checked byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>

#include "query.h"
#include "temp_folder.h"
#include "track_builder.h"
#include "value_cases.h"

namespace {

using testing_support::AudioSizeCase;
using testing_support::HexSerialCase;
using testing_support::kAudioSizeCases;
using testing_support::kHexSerialCases;
using testing_support::Query;
using testing_support::QueryResult;
using testing_support::Shown;
using testing_support::TempFolder;
using testing_support::TrackBuilder;

// One query and the answer it must give. `result` is the type code that comes back with a value
// (1, 2, 5 and 8 in the tables below) or a negative refusal. `shown` is compared with what Shown
// makes of the whole answer, so a refusal has a text too, such as "result -3".
struct Expect {
    int field;
    int unit;
    int result;
    const char* shown;
};

// Asks for the rows one after another, in the order given, so a row can also check that the
// queries before it left no trace. The footprint check catches bytes written beyond the answer,
// which the comparison of texts would miss. The checks are EXPECTs, so one bad row does not hide
// the rest.
void CheckAll(const std::string& file, std::initializer_list<Expect> rows) {
    for (const Expect& row : rows) {
        const QueryResult answer = Query(file, row.field, row.unit);
        EXPECT_EQ(row.result, answer.result) << "field " << row.field << " unit " << row.unit;
        EXPECT_EQ(row.shown, Shown(answer)) << "field " << row.field << " unit " << row.unit;
        EXPECT_TRUE(answer.value->OnlyWrote(testing_support::Footprint(answer)))
            << "field " << row.field << " unit " << row.unit;
    }
}

// Start and length are set both as sectors and as minute, second and frame, and the two agree at
// 75 sectors a second: 18000 / 75 is 240 seconds, or 4:00.00. Sector 123456 is 27:26.06, which
// with the two-second lead of disc times gives 27:28.06.
TEST(Values, EveryFieldAndUnitOfAValidTrack) {
    TempFolder folder;
    const auto file = folder.Write("t.cda", TrackBuilder()
                                                .Serial(0x8A0F2C1D)
                                                .Track(7)
                                                .StartSector(123456)
                                                .LengthSectors(18000)
                                                .StartMsf(27, 28, 6)
                                                .LengthMsf(4, 0, 0)
                                                .File());
    // Sizes count 2352 bytes a sector: 18000 sectors make 42336000 bytes. In units of 1024 that is
    // 41343.75, shown as 41344, and in units of 1048576 it is about 40.37, shown as 40, so the
    // expected figures are rounded to the nearest and neither cut nor always rounded up. Fields 4
    // and 6 drop the frame and pad nothing.
    CheckAll(file, {
                       {0, 0, 8, "8A0F2C1D"},
                       {1, 0, 1, "1"},
                       {2, 0, 1, "7"},
                       {3, 0, 8, "27:28.06"},
                       {3, 1, 8, "0:27:28.06"},
                       {3, 2, 8, "27:28"},
                       {3, 3, 8, "123456"},
                       {4, 0, 5, "0:27:28"},
                       {5, 0, 8, "04:00.00"},
                       {5, 1, 8, "0:04:00.00"},
                       {5, 2, 8, "04:00"},
                       {5, 3, 8, "18000"},
                       {6, 0, 5, "0:4:0"},
                       {7, 0, 2, "42336000"},
                       {7, 1, 2, "41344"},
                       {7, 2, 2, "40"},
                       {8, 0, -3, "result -3"},
                   });
}

// The record's own values shown exactly as stored, whatever they are.
TEST(Values, RecordFieldsAsStored) {
    // `rows` only points at its array. Initialising the aggregate directly with braces keeps that
    // array alive as long as `cases`; a copy of a Case that outlived `cases` would point at rows
    // that are gone.
    struct Case {
        TrackBuilder track;
        std::initializer_list<Expect> rows;
    };
    TempFolder folder;
    // The numbers are the ends of the signed 16-bit range and -1, which show a field read as
    // unsigned: -1 would come out as 65535 and -32768 as 32768.
    const Case cases[] = {
        {TrackBuilder().Version(-1).Track(-32768), {{1, 0, 1, "-1"}, {2, 0, 1, "-32768"}}},
        {TrackBuilder().Track(12).Version(32767), {{1, 0, 1, "32767"}, {2, 0, 1, "12"}}},
        // riffSize and fmtChunkSize are not checked
        {TrackBuilder().Byte(4, 0xFF).Byte(5, 0xFF).Byte(6, 0xFF).Byte(7, 0xFF).Byte(16, 0),
         {{2, 0, 1, "1"}}},
    };
    // Numbers the files, so each case has a name of its own and cannot be answered from what was
    // read for an earlier one.
    int n = 0;
    for (const Case& c : cases) {
        CheckAll(folder.Write("r" + std::to_string(n++) + ".cda", c.track.File()), c.rows);
    }
}

// The serial's four bytes at offset 24, least significant first, written byte by byte rather
// than by the builder, as the one table of serial texts has them.
TEST(Values, SerialsAsHex) {
    TempFolder folder;
    int n = 0;
    for (const HexSerialCase& c : kHexSerialCases) {
        TrackBuilder track;
        for (int i = 0; i < 4; ++i) {
            // The cast keeps the lowest byte after the shift. For 0x8A0F2C1D, i = 0 puts 0x1D at
            // offset 24 and i = 3 puts 0x8A at offset 27.
            track.Byte(24 + i, static_cast<std::uint8_t>(c.serial >> (8 * i)));
        }
        CheckAll(folder.Write("x" + std::to_string(n++) + ".cda", track.File()),
                 {{0, 0, 8, c.text}});
    }
}

TEST(Values, VersionIsSignExtendedIntoFourBytes) {
    TempFolder folder;
    const auto answer = Query(folder.Write("v.cda", TrackBuilder().Version(-1).File()), 1, 0);
    // An ASSERT, because the bytes below mean a number only if the answer is one.
    ASSERT_EQ(cdafields::Numeric32, answer.result);
    for (int i = 0; i < 4; ++i) {
        // All four bytes must be 0xFF. Widening the stored 16 bits without their sign would leave
        // two of them zero and show 65535.
        EXPECT_EQ(0xFF, *answer.value->at(i));
    }
    EXPECT_TRUE(answer.value->OnlyWrote(4));
}

// Red Book times at their boundaries, in all four text forms and as times.
TEST(Values, MsfFormsAtTheBoundaries) {
    // The texts stand in the order of units 0, 1 and 2 of a text field; `time` is the answer of
    // the time field that follows it.
    struct Case {
        int minute, second, frame;
        const char *redBook, *full, *brief, *time;
    };
    // The first and third texts keep the minutes whole, while the full form and the time split off
    // an hour: 62:05.09 becomes 1:02:05.09 and 1:2:5. Seconds and frames are shown as stored even
    // out of range, so 200 seconds stay 200 and carry nothing into the minutes. Two digits are a
    // minimum width, not a limit.
    const Case cases[] = {
        {0, 2, 0, "00:02.00", "0:00:02.00", "00:02", "0:0:2"},
        {59, 0, 0, "59:00.00", "0:59:00.00", "59:00", "0:59:0"},
        {60, 0, 0, "60:00.00", "1:00:00.00", "60:00", "1:0:0"},
        {62, 5, 9, "62:05.09", "1:02:05.09", "62:05", "1:2:5"},
        {130, 0, 0, "130:00.00", "1:10:00.00", "130:00", "1:10:0"},
        {255, 255, 255, "255:255.255", "1:15:255.255", "255:255", "1:15:255"},
        {0, 200, 99, "00:200.99", "0:00:200.99", "00:200", "0:0:200"},
        {3, 59, 74, "03:59.74", "0:03:59.74", "03:59", "0:3:59"},
        {3, 25, 70, "03:25.70", "0:03:25.70", "03:25", "0:3:25"},
    };
    TempFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        const auto file = folder.Write("m" + std::to_string(n++) + ".cda",
                                       TrackBuilder()
                                           .StartMsf(c.minute, c.second, c.frame)
                                           .LengthMsf(c.minute, c.second, c.frame)
                                           .File());
        // Start and length hold the same time, so one table serves both: text field 3 with time
        // field 4, and text field 5 with time field 6.
        for (int field : {3, 5}) {
            CheckAll(file, {{field, 0, 8, c.redBook},
                            {field, 1, 8, c.full},
                            {field, 2, 8, c.brief},
                            {field + 1, 0, 5, c.time}});
        }
    }
}

TEST(Values, FullFormLeavesTheCachedRecordAlone) {
    TempFolder folder;
    const auto file = folder.Write("h.cda", TrackBuilder().LengthMsf(62, 5, 9).File());
    // The order of the rows is the test. The full form comes first because it splits 62 minutes
    // into 1 hour and 2 minutes; if it did so in the stored record, the next row would show
    // 02:05.09 instead of 62:05.09.
    CheckAll(
        file,
        {{5, 1, 8, "1:02:05.09"}, {5, 0, 8, "62:05.09"}, {6, 0, 5, "1:2:5"}, {5, 2, 8, "62:05"}});
}

TEST(Values, SectorCountsAndAudioSizes) {
    TempFolder folder;
    int n = 0;
    for (const AudioSizeCase& c : kAudioSizeCases) {
        // The length in minutes stays at 4:00 while the sectors vary, so a size worked out from
        // the time instead of the sector count would fail. The start gets the same count, which
        // lets one text check unit 3 of both fields.
        const auto file =
            folder.Write("s" + std::to_string(n++) + ".cda", TrackBuilder()
                                                                 .LengthSectors(c.sectors)
                                                                 .LengthMsf(4, 0, 0)
                                                                 .StartSector(c.sectors)
                                                                 .File());
        // The rows hold bare pointers into these strings, which must therefore live until CheckAll
        // returns.
        const std::string count = std::to_string(c.sectors);
        const std::string bytes = std::to_string(c.bytes), kbytes = std::to_string(c.kbytes),
                          mbytes = std::to_string(c.mbytes);
        CheckAll(file, {{5, 3, 8, count.c_str()},
                        {3, 3, 8, count.c_str()},
                        {7, 0, 2, bytes.c_str()},
                        {7, 1, 2, kbytes.c_str()},
                        {7, 2, 2, mbytes.c_str()}});
    }
}

TEST(Values, UnitsOutsideTheFieldAnswerNoSuchFieldAndWriteNothing) {
    TempFolder folder;
    const auto file = folder.Write("u.cda", TrackBuilder().File());
    // Fields 3 and 5 have units 0 to 3 and field 7 has 0 to 2, so 4 and 3 are the first indexes
    // past the end. The negative ones catch a check of the upper bound alone.
    for (const auto& [field, unit] : std::initializer_list<std::pair<int, int>>{{3, 4},
                                                                                {3, -1},
                                                                                {5, 4},
                                                                                {5, INT32_MIN},
                                                                                {7, 3},
                                                                                {7, -1},
                                                                                {8, 4},
                                                                                {8, -1},
                                                                                {8, INT32_MAX}}) {
        const auto answer = Query(file, field, unit);
        EXPECT_EQ(cdafields::NoSuchField, answer.result) << field << "/" << unit;
        EXPECT_TRUE(answer.value->Untouched()) << field << "/" << unit;
    }
}

TEST(Values, FieldsWithoutUnitsIgnoreTheUnitIndex) {
    TempFolder folder;
    const auto file = folder.Write("i.cda", TrackBuilder().Version(3).Track(9).File());
    // The fields left out are 3, 5 and 7, which have units, and 8, which refuses a wrong unit as
    // the test above shows.
    for (int field : {0, 1, 2, 4, 6}) {
        const std::string first = Shown(Query(file, field, 0));
        for (int unit : {5, -1, 3, 99, INT32_MAX}) {
            const auto answer = Query(file, field, unit);
            EXPECT_EQ(first, Shown(answer)) << field << "/" << unit;
            EXPECT_TRUE(answer.value->OnlyWrote(testing_support::Footprint(answer)));
        }
    }
}

TEST(Values, TextsFollowMaxlenAndNumbersIgnoreIt) {
    TempFolder folder;
    const auto file = folder.Write("x.cda", TrackBuilder().Serial(0x12345678).File());
    struct Case {
        int maxlen;
        const char* text;
        std::size_t written;
    };
    // maxlen counts the terminating zero: 5 leaves room for "1234" and the zero, and 1 for the
    // zero alone. With 260 still only 9 bytes are written, so the rest of the buffer is not
    // filled. At zero or below nothing is written, yet the result is still String.
    for (const Case& c :
         {Case{9, "12345678", 9}, Case{260, "12345678", 9}, Case{5, "1234", 5}, Case{1, "", 1},
          Case{0, nullptr, 0}, Case{-1, nullptr, 0}, Case{INT32_MIN, nullptr, 0}}) {
        const auto answer = Query(file, 0, 0, c.maxlen);
        EXPECT_EQ(cdafields::String, answer.result) << c.maxlen;
        // With a null text nothing was written, so there is no terminated string to read back.
        if (c.text != nullptr) {
            EXPECT_EQ(c.text, answer.value->Text());
        }
        EXPECT_TRUE(answer.value->OnlyWrote(c.written)) << c.maxlen;
    }
    for (int maxlen : {0, 1, -7}) {
        const auto size = Query(file, 7, 0, maxlen);
        EXPECT_EQ(cdafields::Numeric64, size.result);
        // The builder's own length, as this test sets only the serial: 16587 sectors of 2352
        // bytes.
        EXPECT_EQ("39012624", Shown(size));
        EXPECT_TRUE(size.value->OnlyWrote(8));
        const auto number = Query(file, 2, 0, maxlen);
        EXPECT_EQ(cdafields::Numeric32, number.result);
        EXPECT_TRUE(number.value->OnlyWrote(4));
        const auto time = Query(file, 4, 0, maxlen);
        EXPECT_EQ(cdafields::Time, time.result);
        EXPECT_TRUE(time.value->OnlyWrote(6));
    }
}

// Flags of any value and the extremes of every integer argument: each answer is the plain
// one (maxlen 260, flags 0), with only a text cut as maxlen says; a refusal writes nothing.
TEST(Values, FlagsAndExtremeArgumentsChangeNothingButTheCut) {
    TempFolder folder;
    const auto file = folder.Write("f.cda", TrackBuilder().Serial(0xFEDCBA98).File());
    // Fields 0 to 8 exist; -1 and 9 lie just outside, and the extremes catch arithmetic that would
    // overflow.
    const std::int32_t fields[] = {INT32_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, INT32_MAX};
    const std::int32_t units[] = {INT32_MIN, -1, 0, 1, 2, 3, 4, INT32_MAX};
    const std::int32_t maxlens[] = {INT32_MIN, -1, 0, 1, 2, 5, 259, 260, 261, INT32_MAX};
    // The fixed seed gives the same flags on each run, so a failure can be repeated.
    std::mt19937 random(20240605);
    // The second name is not created, so the same comparisons also run over a file that cannot be
    // opened.
    for (const std::string& name : {file, folder.PathOf("missing.cda")}) {
        for (std::int32_t field : fields) {
            for (std::int32_t unit : units) {
                // The yardstick for the loop below. It shows only that the other arguments change
                // nothing; whether the plain answer is right is for the tests above.
                const QueryResult plain = Query(name, field, unit, 260, 0);
                for (std::int32_t maxlen : maxlens) {
                    const auto flags = static_cast<std::int32_t>(random());
                    SCOPED_TRACE(name + " field " + std::to_string(field) + " unit " +
                                 std::to_string(unit) + " maxlen " + std::to_string(maxlen) +
                                 " flags " + std::to_string(flags));
                    const QueryResult answer = Query(name, field, unit, maxlen, flags);
                    // Must stop the test on a mismatch, since the branches below read both buffers
                    // as the same type.
                    ASSERT_EQ(plain.result, answer.result);
                    if (answer.result != 8) {
                        // Numbers and times whatever maxlen says; nothing at all on a refusal.
                        EXPECT_EQ(Shown(plain), Shown(answer));
                        EXPECT_TRUE(answer.value->OnlyWrote(testing_support::Footprint(plain)));
                    } else if (maxlen <= 0) {
                        // A text with no room keeps its result of 8 but leaves the buffer alone.
                        EXPECT_TRUE(answer.value->Untouched());
                    } else {
                        const std::string text = plain.value->Text();
                        const std::string cut =
                            text.substr(0, std::min<std::size_t>(text.size(), maxlen - 1));
                        EXPECT_EQ(cut, answer.value->Text());
                        EXPECT_TRUE(answer.value->OnlyWrote(cut.size() + 1));
                    }
                }
            }
        }
    }
}

}  // namespace
