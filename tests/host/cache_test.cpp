// The one-entry record cache, seen from a host: what is read again and what is not.
#include <gtest/gtest.h>

#include <filesystem>

#include "query.h"
#include "temp_folder.h"
#include "track_builder.h"

namespace {

using testing_support::Query;
using testing_support::TempFolder;
using testing_support::TrackBuilder;

std::string Serial(const std::string& file) {
    const auto answer = Query(file, 0, 0);
    return answer.result == 8 ? answer.value->Text() : "result " + std::to_string(answer.result);
}

TEST(Cache, AHitNeedsNoFileEvenOnceItIsGoneOrRewritten) {
    TempFolder folder;
    const auto file = folder.Write("a.cda", TrackBuilder().Serial(0xA).File());
    EXPECT_EQ("A", Serial(file));
    folder.Write("a.cda", TrackBuilder().Serial(0xB).File());
    EXPECT_EQ("A", Serial(file));
    std::filesystem::remove(file);
    EXPECT_EQ("A", Serial(file));
    for (int field = 0; field <= 8; ++field) {
        EXPECT_NE(-2, Query(file, field, 0).result) << field;
    }
}

TEST(Cache, AnotherSpellingOfTheSameFileReadsItAgain) {
    TempFolder folder;
    const auto file = folder.Write("b.cda", TrackBuilder().Serial(0x1).File());
    const auto other = (folder.path() / "." / "b.cda").string();
    EXPECT_EQ("1", Serial(file));
    folder.Write("b.cda", TrackBuilder().Serial(0x2).File());
    EXPECT_EQ("2", Serial(other));  // missed, read the new content
    EXPECT_EQ("2", Serial(file));   // and the first spelling is no longer cached
}

TEST(Cache, AFailedReadKeepsThePreviousEntry) {
    TempFolder folder;
    const auto a = folder.Write("a.cda", TrackBuilder().Serial(0xAAAA).File());
    const auto bad = folder.Write("bad.cda", TrackBuilder().Byte(0, 'X').File());
    const auto tiny = folder.Write("tiny.cda", "RIFF");
    EXPECT_EQ("AAAA", Serial(a));
    std::filesystem::remove(a);  // only the cache can answer for A now
    for (const std::string& b : {bad, tiny, folder.PathOf("missing.cda"), std::string(""),
                                 folder.PathOf("*.cda"), folder.path().string()}) {
        EXPECT_EQ(-2, Query(b, 0, 0).result) << b;
        EXPECT_EQ("AAAA", Serial(a)) << "after " << b;
    }
}

TEST(Cache, AnOutOfRangeFieldLeavesTheCacheAlone) {
    TempFolder folder;
    const auto a = folder.Write("a.cda", TrackBuilder().Serial(0x5).File());
    const auto b = folder.Write("b.cda", TrackBuilder().Serial(0x6).File());
    EXPECT_EQ("5", Serial(a));
    EXPECT_EQ(-1, Query(b, 9, 0).result);
    std::filesystem::remove(a);
    EXPECT_EQ("5", Serial(a));
}

TEST(Cache, ABadUnitStillCachesTheRecord) {
    TempFolder folder;
    const auto a = folder.Write("u.cda", TrackBuilder().Serial(0x7).File());
    EXPECT_EQ(-1, Query(a, 3, 4).result);
    std::filesystem::remove(a);
    EXPECT_EQ("7", Serial(a));
}

// Names at the edge of what the cache keeps. Longer names, which not every platform can open,
// are tested with each platform's file calls.
TEST(LongNames, NamesOf259CharactersHit) {
    TempFolder folder;
    const auto kept = folder.WriteWithNameLength(259, TrackBuilder().Serial(0x259).File());
    EXPECT_EQ("259", Serial(kept));
    std::filesystem::remove(kept);
    EXPECT_EQ("259", Serial(kept));
}

TEST(LongNames, ANameIsNeverOpenedByItsFirst255Characters) {
    TempFolder folder;
    const auto first255 = folder.WriteWithNameLength(255, TrackBuilder().Serial(0x255).File());
    // The first of these is short enough for any platform to open, had it been cut at 255.
    for (const std::string& longer :
         {first255 + "zzz", first255 + "/x.cda", first255 + std::string(300, 'z')}) {
        EXPECT_EQ(-2, Query(longer, 0, 0).result) << longer.size();
    }
}

}  // namespace
