// The reader's decisions, with the file layer replaced by a table of contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <map>
#include <string>

#include "cdafields/content_plugin.h"
#include "track/record_cache.h"
#include "track_builder.h"

namespace cdafields {
namespace {

// What FakeRead serves, keyed by the exact name; a name with no entry acts as a file that cannot
// be read.
std::map<std::string, std::string> gFiles;
// Names in call order, failed reads included, so a test can tell a cache hit (no new entry) from a
// read.
std::vector<std::string> gOpened;

// Logs the name before looking it up, so a missing file still counts as a platform call. The name
// must not be null, since a std::string is built from it.
bool FakeRead(const char* name, unsigned char* head, std::size_t size) {
    gOpened.push_back(name);
    const auto found = gFiles.find(name);
    if (found == gFiles.end()) {
        return false;
    }
    // Zeroing first means a file shorter than size leaves zeros after its bytes, not stale data; a
    // longer one is cut at size. Both count as a successful read.
    std::memset(head, 0, size);
    std::memcpy(head, found->second.data(), std::min(found->second.size(), size));
    return true;
}

// Track files from the table above; no database.
const SystemServices kFakeSystem = {FakeRead, nullptr};

class RecordCacheTest : public ::testing::Test {
  protected:
    // The tables are globals and outlive each fixture, so entries from one test would otherwise
    // reach the next.
    void SetUp() override {
        gFiles.clear();
        gOpened.clear();
    }
    RecordCache cache_{};
};

TEST_F(RecordCacheTest, DecodesLittleEndianFieldsAsStored) {
    // Range limits and unequal neighbouring bytes make a wrong width, sign or byte order change a
    // result.
    gFiles["a"] = testing_support::TrackBuilder()
                      .Version(-2)
                      .Track(-32768)
                      .Serial(0xFEDCBA98)
                      .StartSector(-2147483647 - 1)
                      .LengthSectors(2147483647)
                      .StartMsf(1, 2, 3)
                      .LengthMsf(255, 254, 253)
                      .File();
    ASSERT_EQ(0, EnsureTrackRecord(cache_, "a", kFakeSystem));
    const TrackRecord& r = cache_.record;
    EXPECT_EQ(-2, r.formatVersion);
    EXPECT_EQ(-32768, r.trackNumber);
    EXPECT_EQ(0xFEDCBA98u, r.discSerial);
    EXPECT_EQ(INT32_MIN, r.startSector);
    EXPECT_EQ(INT32_MAX, r.lengthSectors);
    // Not set above, so these are the builder's defaults: 4 bytes of form type, 8 of chunk header
    // and 24 of data make 36.
    EXPECT_EQ(36u, r.riffSize);
    EXPECT_EQ(24u, r.fmtChunkSize);
    EXPECT_EQ(3, r.startMsf.frame);
    EXPECT_EQ(2, r.startMsf.second);
    EXPECT_EQ(1, r.startMsf.minute);
    EXPECT_EQ(253, r.lengthMsf.frame);
    EXPECT_EQ(255, r.lengthMsf.minute);
    EXPECT_STREQ("a", cache_.LastFileName);
}

TEST_F(RecordCacheTest, RefusesWithoutAnyPlatformCall) {
    // The cast lets the braced list deduce one element type; a bare nullptr would conflict with
    // the literals.
    for (const char* name :
         {static_cast<const char*>(nullptr), "", "*", "a?b", "dir/*.cda", "x*"}) {
        EXPECT_EQ(FileError, EnsureTrackRecord(cache_, name, kFakeSystem));
    }
    EXPECT_TRUE(gOpened.empty());
    EXPECT_STREQ("", cache_.LastFileName);
}

TEST_F(RecordCacheTest, AnEmptyCacheMatchesNoName) {
    // With this entry a read would succeed, so the error can only come from refusing the name.
    gFiles[""] = testing_support::TrackBuilder().File();
    EXPECT_EQ(FileError, EnsureTrackRecord(cache_, "", kFakeSystem));
}

TEST_F(RecordCacheTest, FailuresLeaveNameAndRecordExactlyAsTheyWere) {
    gFiles["a"] = testing_support::TrackBuilder().Serial(1).File();
    // The different serial would show in the comparison below if a rejected file's fields reached
    // the cache.
    gFiles["bad"] = testing_support::TrackBuilder().Byte(9, 'd').Serial(2).File();
    ASSERT_EQ(0, EnsureTrackRecord(cache_, "a", kFakeSystem));
    const RecordCache before = cache_;
    for (const char* b : {"bad", "missing", "", "*"}) {
        EXPECT_EQ(FileError, EnsureTrackRecord(cache_, b, kFakeSystem));
        EXPECT_EQ(0, std::memcmp(&before, &cache_, sizeof cache_)) << b;
    }
    // Drops the earlier reads, so an empty log afterwards proves that "a" was still answered from
    // the cache.
    gOpened.clear();
    EXPECT_EQ(0, EnsureTrackRecord(cache_, "a", kFakeSystem));
    EXPECT_TRUE(gOpened.empty());
}

TEST_F(RecordCacheTest, TheWholeNameReachesThePlatformAndLongNamesNeverHit) {
    const std::string longName(1000, 'n');
    gFiles[longName] = testing_support::TrackBuilder().File();
    // The kept name is cut to 259 characters and cannot equal the 1000 asked for, so three calls
    // make three reads.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(0, EnsureTrackRecord(cache_, longName.c_str(), kFakeSystem));
    }
    ASSERT_EQ(3u, gOpened.size());
    EXPECT_EQ(longName, gOpened[0]);
    EXPECT_EQ(259u, std::strlen(cache_.LastFileName));
    // A wildcard past the 255th character still refuses the name.
    EXPECT_EQ(FileError,
              EnsureTrackRecord(cache_, (std::string(300, 'n') + "*").c_str(), kFakeSystem));
}

}  // namespace
}  // namespace cdafields
