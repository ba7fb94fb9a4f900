// What only a POSIX system can show: locks held by others, and files that are no files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace
