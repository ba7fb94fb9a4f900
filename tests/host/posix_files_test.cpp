// What only a POSIX system can show: locks held by others, files that are no files, names that
// differ only in letter case, and names longer than a Windows program can open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "query.h"
#include "temp_folder.h"
#include "track_builder.h"

namespace {

using testing_support::Query;
using testing_support::TempFolder;
using testing_support::TrackBuilder;

TEST(PosixFiles, AnExclusiveLockHolderKeepsReadersOut) {
    TempFolder folder;
    const auto file = folder.Write("locked.cda", TrackBuilder().Serial(0x10C).File());
    const int holder = open(file.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(0, flock(holder, LOCK_EX));
    const auto refused = Query(file, 0, 0);
    EXPECT_EQ(-2, refused.result);
    EXPECT_TRUE(refused.value->Untouched());
    // A shared holder is no obstacle, and the lock's release lets the file be read.
    ASSERT_EQ(0, flock(holder, LOCK_SH));
    EXPECT_EQ("10C", Query(file, 0, 0).value->Text());
    close(holder);
}

TEST(PosixFiles, FifosAndDevicesAnswerAtOnce) {
    TempFolder folder;
    const auto fifo = folder.PathOf("pipe.cda");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    for (const std::string& name : {fifo, std::string("/dev/null"), std::string("/dev/zero")}) {
        const auto answer = Query(name, 2, 0);
        EXPECT_EQ(-2, answer.result) << name;
        EXPECT_TRUE(answer.value->Untouched());
    }
}

TEST(PosixFiles, ReadingLeavesTheFileAsItWas) {
    TempFolder folder;
    const std::string content = TrackBuilder().File(60);
    const auto file = folder.Write("same.cda", content);
    struct stat before {};
    ASSERT_EQ(0, stat(file.c_str(), &before));
    for (int field = 0; field <= 8; ++field) {
        Query(file, field, 0);
    }
    struct stat after {};
    ASSERT_EQ(0, stat(file.c_str(), &after));
    EXPECT_EQ(before.st_size, after.st_size);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(before.st_mode, after.st_mode);
}

std::string Serial(const std::string& file) {
    const auto answer = Query(file, 0, 0);
    return answer.result == 8 ? answer.value->Text() : "result " + std::to_string(answer.result);
}

TEST(PosixFiles, LetterCaseCounts) {
    TempFolder folder;
    const auto lower = folder.Write("c.cda", TrackBuilder().Serial(0xC).File());
    const auto upper = folder.Write("C.cda", TrackBuilder().Serial(0xD).File());
    EXPECT_EQ("C", Serial(lower));
    EXPECT_EQ("D", Serial(upper));
    EXPECT_EQ("C", Serial(lower));
}

TEST(PosixFiles, NamesLongerThan259CharactersAreReadEveryTime) {
    TempFolder folder;
    for (std::size_t length : {260, 600}) {
        const auto name = folder.WriteWithNameLength(length, TrackBuilder().Serial(0x1).File());
        EXPECT_EQ("1", Serial(name)) << length;
        TempFolder::WriteTo(name, TrackBuilder().Serial(0xE).File());
        EXPECT_EQ("E", Serial(name)) << length;
        std::filesystem::remove(name);
        EXPECT_EQ(-2, Query(name, 0, 0).result) << length;
    }
}

TEST(PosixFiles, TheFirst259CharactersOfALongerNameNeverHit) {
    // The cache keeps only the first 259 characters of this name; a query for exactly those
    // characters names another file, and must read that one.
    TempFolder folder;
    const auto longName = folder.WriteWithNameLength(400, TrackBuilder().Serial(0x400).File());
    EXPECT_EQ("400", Serial(longName));
    const std::string prefix = longName.substr(0, 259);
    ASSERT_NE('/', prefix.back());
    ASSERT_FALSE(std::filesystem::exists(prefix));
    TempFolder::WriteTo(prefix, TrackBuilder().Serial(0x259).File());
    EXPECT_EQ("259", Serial(prefix));
}

}  // namespace
