// The one-entry record cache, seen from a host: what is read again and what is not.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <vector>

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

// The file changes between two queries. The second query hits and answers what was read the
// first time, for every field; once another file has been read, the file is read afresh.
TEST(Cache, AHitAnswersTheFirstValuesWhateverBecameOfTheFile) {
    struct Change {
        const char* what;
        std::function<void(const std::string&)> apply;
        const char* afterwards;  // the serial once read afresh, or the result
    };
    const auto rewrite = [](std::size_t size) {
        return [size](const std::string& file) { std::filesystem::resize_file(file, size); };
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
        {"replaced by a FIFO",
         [](const std::string& file) {
             std::filesystem::remove(file);
             mkfifo(file.c_str(), 0600);
         },
         "result -2"},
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

TEST(Cache, LetterCaseCounts) {
    TempFolder folder;
    const auto lower = folder.Write("c.cda", TrackBuilder().Serial(0xC).File());
    const auto upper = folder.Write("C.cda", TrackBuilder().Serial(0xD).File());
    EXPECT_EQ("C", Serial(lower));
    EXPECT_EQ("D", Serial(upper));
    EXPECT_EQ("C", Serial(lower));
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

// Names whose length is at the edge of what the cache keeps.
class LongNames : public ::testing::Test {
  protected:
    // A file whose full name is exactly `length` bytes, nested in folders as needed.
    std::string FileOfLength(std::size_t length, std::uint32_t serial) {
        std::string name = folder_.path().string();
        while (name.size() + 1 + 100 < length) {
            name += "/" + std::string(99, 'd');
            std::filesystem::create_directory(name);
        }
        name += "/";
        name += std::string(length - name.size(), 'f');
        EXPECT_EQ(length, name.size());
        TempFolder::WriteTo(name, TrackBuilder().Serial(serial).File());
        return name;
    }
    TempFolder folder_;
};

TEST_F(LongNames, UpTo259CharactersHitAndLongerNamesAreReadEveryTime) {
    const auto cut = FileOfLength(260, 0x260);
    const auto longer = FileOfLength(600, 0x600);
    for (std::size_t length : {255, 259}) {
        // The serial reads as the length: 0x255 for 255.
        const std::string digits = std::to_string(length);
        const auto kept = FileOfLength(length, std::stoul(digits, nullptr, 16));
        EXPECT_EQ(digits, Serial(kept));
        std::filesystem::remove(kept);
        EXPECT_EQ(digits, Serial(kept)) << length;
    }
    for (const auto& name : {cut, longer}) {
        EXPECT_EQ(std::to_string(name.size()), Serial(name));
        TempFolder::WriteTo(name, TrackBuilder().Serial(0xE).File());
        EXPECT_EQ("E", Serial(name)) << name.size();
        std::filesystem::remove(name);
        EXPECT_EQ(-2, Query(name, 0, 0).result) << name.size();
    }
}

TEST_F(LongNames, TheFirst259CharactersOfALongerNameNeverHit) {
    // The cache keeps only the first 259 characters of this name; a query for exactly those
    // characters names another file, and must read that one.
    const auto longName = FileOfLength(400, 0x400);
    EXPECT_EQ("400", Serial(longName));
    const std::string prefix = longName.substr(0, 259);
    ASSERT_NE('/', prefix.back());
    ASSERT_FALSE(std::filesystem::exists(prefix));
    TempFolder::WriteTo(prefix, TrackBuilder().Serial(0x259).File());
    EXPECT_EQ("259", Serial(prefix));
}

TEST_F(LongNames, ANameIsNeverOpenedByItsFirst255Characters) {
    const auto first255 = FileOfLength(255, 0x255);
    const std::string longer = first255 + "/x.cda";  // a file is no folder: this does not exist
    EXPECT_EQ(-2, Query(longer, 0, 0).result);
    EXPECT_EQ(-2, Query(first255 + std::string(300, 'z'), 0, 0).result);
}

}  // namespace
