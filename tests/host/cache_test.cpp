// The one-entry record cache, seen from a host: what is read again and what is not.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>
#include <vector>

#include "query.h"
#include "temp_folder.h"
#include "track_builder.h"

namespace {

using testing_support::Query;
using testing_support::Serial;
using testing_support::TempFolder;
using testing_support::TrackBuilder;

// The file changes between two queries. The second query hits and answers what was read the
// first time, for every field; once another file has been read, the file is read afresh.
TEST(Cache, AHitAnswersTheFirstValuesWhateverBecameOfTheFile) {
    struct Change {
        const char* what;
        std::function<void(const std::string&)> apply;
        const char* afterwards;  // the serial once read afresh, or the result
    };
    // The file is written anew at the size wanted: the 32-bit C runtime under qemu refuses
    // resize_file at random ("File too large"), and a plain write serves the test as well.
    const auto rewrite = [](std::size_t size) {
        return [size](const std::string& file) {
            std::string bytes = TrackBuilder().Serial(0xA).File();
            bytes.resize(size, '\0');
            TempFolder::WriteTo(file, bytes);
        };
    };
    const Change changes[] = {
        {"rewritten",
         [](const std::string& file) {
             TempFolder::WriteTo(file, TrackBuilder().Serial(0xB).File());
         },
         "B"},
        {"truncated to its signature", rewrite(16), "0"},
        {"truncated to 15 bytes", rewrite(15), "result -2"},
        {"truncated to nothing", rewrite(0), "result -2"},
        {"grown past 44 bytes", rewrite(4096), "A"},
        {"deleted", [](const std::string& file) { std::filesystem::remove(file); }, "result -2"},
        {"replaced by a folder",
         [](const std::string& file) {
             std::filesystem::remove(file);
             std::filesystem::create_directory(file);
         },
         "result -2"},
#if !defined(_WIN32)
        {"replaced by a FIFO",
         [](const std::string& file) {
             std::filesystem::remove(file);
             mkfifo(file.c_str(), 0600);
         },
         "result -2"},
#endif
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        TempFolder folder;
        const auto file = folder.Write("a.cda", TrackBuilder().Serial(0xA).File());
        const auto other = folder.Write("other.cda", TrackBuilder().Serial(0xC).File());
        std::vector<std::string> first;
        for (int field = 0; field <= 8; ++field) {
            first.push_back(testing_support::Shown(Query(file, field, 1)));
        }
        change.apply(file);
        for (int field = 0; field <= 8; ++field) {
            EXPECT_EQ(first[field], testing_support::Shown(Query(file, field, 1))) << field;
        }
        EXPECT_EQ("C", Serial(other));
        EXPECT_EQ(change.afterwards, Serial(file));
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
        EXPECT_EQ(cdafields::FileError, Query(b, 0, 0).result) << b;
        EXPECT_EQ("AAAA", Serial(a)) << "after " << b;
    }
}

TEST(Cache, AnOutOfRangeFieldLeavesTheCacheAlone) {
    TempFolder folder;
    const auto a = folder.Write("a.cda", TrackBuilder().Serial(0x5).File());
    const auto b = folder.Write("b.cda", TrackBuilder().Serial(0x6).File());
    EXPECT_EQ("5", Serial(a));
    EXPECT_EQ(cdafields::NoSuchField, Query(b, 9, 0).result);
    std::filesystem::remove(a);
    EXPECT_EQ("5", Serial(a));
}

TEST(Cache, ABadUnitStillCachesTheRecord) {
    TempFolder folder;
    const auto a = folder.Write("u.cda", TrackBuilder().Serial(0x7).File());
    EXPECT_EQ(cdafields::NoSuchField, Query(a, 3, 4).result);
    std::filesystem::remove(a);
    EXPECT_EQ("7", Serial(a));
}

// Names at the edge of what the cache keeps. Longer names, which not every platform can open,
// are tested with each platform's file calls.
TEST(LongNames, NamesOfUpTo259CharactersHit) {
    TempFolder folder;
    for (std::size_t length : {255, 259}) {
        // The serial reads as the length: 0x255 for 255.
        const std::string digits = std::to_string(length);
        const auto kept = folder.WriteWithNameLength(
            length, TrackBuilder().Serial(std::stoul(digits, nullptr, 16)).File());
        EXPECT_EQ(digits, Serial(kept));
        std::filesystem::remove(kept);
        EXPECT_EQ(digits, Serial(kept)) << length;
    }
}

TEST(LongNames, ANameIsNeverOpenedByItsFirst255Characters) {
    TempFolder folder;
    const auto first255 = folder.WriteWithNameLength(255, TrackBuilder().Serial(0x255).File());
    // The first of these is short enough for any platform to open, had it been cut at 255.
    for (const std::string& longer :
         {first255 + "zzz", first255 + "/x.cda", first255 + std::string(300, 'z')}) {
        EXPECT_EQ(cdafields::FileError, Query(longer, 0, 0).result) << longer.size();
    }
}

}  // namespace
