// What a host sees for names and files that are not readable track files.
#include <gtest/gtest.h>

#include "expect_file_error.h"
#include "query.h"
#include "temp_folder.h"
#include "track_builder.h"

namespace {

using testing_support::ExpectFileErrorEverywhere;
using testing_support::Query;
using testing_support::TempFolder;
using testing_support::TrackBuilder;

// The file does not exist, so looking at it first would answer FileError. NoSuchField therefore
// shows that the field number is checked before the name is used.
TEST(Errors, FieldOutsideTheCatalogueComesFirstAndOpensNothing) {
    TempFolder folder;
    for (int field : {9, 100, -1, INT32_MIN, INT32_MAX}) {
        const auto answer = Query(folder.PathOf("missing.cda"), field, 0);
        EXPECT_EQ(cdafields::NoSuchField, answer.result) << field;
        EXPECT_TRUE(answer.value->Untouched());
    }
    EXPECT_TRUE(folder.Entries().empty());
}

// The folder starts empty and has to be empty afterwards, so opening a missing name must not leave
// a new file behind.
TEST(Errors, AMissingFileIsAnErrorAndIsNeverCreated) {
    TempFolder folder;
    ExpectFileErrorEverywhere(folder.PathOf("missing.cda"));
    EXPECT_TRUE(folder.Entries().empty());
}

// The null name goes straight to the exported GetValue, because a std::string cannot be made from
// a null pointer. The answer must be the same for all nine fields, with the buffer unchanged.
TEST(Errors, NullAndEmptyNames) {
    for (int field = 0; field <= 8; ++field) {
        testing_support::GuardedBuffer buffer;
        EXPECT_EQ(cdafields::FileError,
                  testing_support::Plugin().GetValue(nullptr, field, 0, buffer.data(), 260, 0));
        EXPECT_TRUE(buffer.Untouched());
    }
    ExpectFileErrorEverywhere("");
}

// Starting from a valid record, one change at a time.
TEST(Errors, SignatureMustMatchExactly) {
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t byte;
    };
    const Case cases[] = {
        {"riff in lower case", 0, 'r'},
        {"last letter of RIFF", 3, 'X'},
        {"CDDA in lower case", 8, 'c'},
        {"fmt in upper case", 12, 'F'},
        {"NUL for the space", 15, 0},
        {"tab for the space", 15, '\t'},
        {"RIFX", 3, 'X'},
    };
    TempFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter gives each case its own file, bad0.cda, bad1.cda and so on, so no case can
        // be answered from a name used before.
        ExpectFileErrorEverywhere(folder.Write("bad" + std::to_string(n++) + ".cda",
                                               TrackBuilder().Byte(c.at, c.byte).File()));
    }
}

// The limit is 16 bytes, the end of the signature: 15 is an error and 16 is a record. The serial
// starts at byte 24 with its low byte first, so a file of 26 bytes holds just its lower half,
// which reads as 5678.
TEST(Errors, ShortAndLongFiles) {
    TempFolder folder;
    const TrackBuilder track;
    for (std::size_t size : {0, 1, 4, 12, 15}) {
        SCOPED_TRACE(size);
        ExpectFileErrorEverywhere(
            folder.Write("short" + std::to_string(size) + ".cda", track.File(size)));
    }
    // Sixteen bytes carry the whole signature; every field after them reads as zero.
    const auto sixteen = folder.Write("sixteen.cda", track.File(16));
    EXPECT_EQ("0", Query(sixteen, 0, 0).value->Text());
    EXPECT_EQ(0, Query(sixteen, 2, 0).value->Int32());
    EXPECT_EQ("00:00.00", Query(sixteen, 5, 0).value->Text());
    EXPECT_EQ(0, Query(sixteen, 7, 0).value->Int64());
    // A cut inside the serial: the missing bytes are zero.
    EXPECT_EQ("5678", Query(folder.Write("twenty-six.cda", track.File(26)), 0, 0).value->Text());
    // Bytes past the 44th play no part.
    const auto longer = folder.Write("long.cda", TrackBuilder().Serial(0xCAFE).File(100));
    EXPECT_EQ("CAFE", Query(longer, 0, 0).value->Text());
    // The default track is 16587 frames long, and at 2352 bytes of audio a frame that makes
    // 39012624.
    EXPECT_EQ(39012624, Query(longer, 7, 0).value->Int64());
}

TEST(Errors, FoldersAndWildcardsAreNoFiles) {
    TempFolder folder;
    ExpectFileErrorEverywhere(folder.path().string());
    // Both patterns below would match this file if they were expanded, so the errors show that a
    // name is taken literally.
    const auto real = folder.Write("a.cda", TrackBuilder().File());
    ExpectFileErrorEverywhere(folder.PathOf("*.cda"));
    ExpectFileErrorEverywhere(folder.PathOf("?.cda"));
    EXPECT_EQ(cdafields::String, Query(real, 0, 0).result);
}

}  // namespace
