// Field 8's producer against a stand-in profile service: what it asks the service for, and
// what it makes of the answers, well-behaved or not.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cdafields/content_plugin.h"
#include "cdplayer/cdplayer_entries_producer.h"

namespace cdafields {
namespace {

struct Call {
    std::string section, key, defaultText, fileName;
    std::int32_t destinationSize = 0;
    int count = 0;
};
// This and gAnswer are shared by the tests, so a test that uses FakeLookup sets gAnswer before it
// calls the producer.
Call gCall;
std::string gAnswer;  // what the service copies; "" answers 0

std::int32_t FakeLookup(const char* section, const char* key, const char* defaultText,
                        char* destination, std::int32_t destinationSize, const char* fileName) {
    // The texts are copied, so a test can look at them after the call, when buffers of the
    // producer's own may be gone.
    gCall = {section, key, defaultText, fileName, destinationSize, gCall.count + 1};
    // Copies the whole answer with its NUL and does not apply destinationSize, which is only
    // recorded, so gAnswer has to stay short.
    std::memcpy(destination, gAnswer.c_str(), gAnswer.size() + 1);
    return static_cast<std::int32_t>(gAnswer.size());
}

// A service that ignores the destination size: writes 299 characters and no NUL in range.
std::int32_t OverlongLookup(const char*, const char*, const char*, char* destination, std::int32_t,
                            const char*) {
    std::memset(destination, 'x', 299);
    return 299;
}

const SystemServices kFakeSystem = {nullptr, FakeLookup};

TrackRecord Track(std::int16_t number) {
    TrackRecord record{};
    record.discSerial = 0x8A0F2C1D;
    record.trackNumber = number;
    return record;
}

// Unit 0 asks for the track by its number less one, so track 12 is key 11. Track -32768 gives
// -32769, which no longer fits 16 bits and shows that the subtraction needs a wider type.
TEST(CdPlayerEntries, AsksTheServiceForTheDiscSectionAndTheUnitsKey) {
    const struct {
        std::int16_t track;
        std::int32_t unit;
        const char* key;
    } rows[] = {
        {1, 0, "0"},      {12, 0, "11"},   {0, 0, "-1"},        {-32768, 0, "-32769"},
        {5, 1, "artist"}, {5, 2, "title"}, {5, 3, "numtracks"},
    };
    gAnswer = "text";
    for (const auto& row : rows) {
        char value[260];
        ASSERT_EQ(String,
                  CdPlayerEntriesProducer(Track(row.track), row.unit, 260, value, kFakeSystem));
        EXPECT_EQ("8A0F2C1D", gCall.section);
        EXPECT_EQ(row.key, gCall.key) << row.track << "/" << row.unit;
        EXPECT_EQ("", gCall.defaultText);
        EXPECT_EQ(260, gCall.destinationSize);
        EXPECT_EQ("cdplayer.ini", gCall.fileName);
        EXPECT_STREQ("cdplayer.ini", ProfileFileName);
    }
}

TEST(CdPlayerEntries, NoTextIsFieldEmptyAndLeavesTheBufferAlone) {
    gAnswer = "";
    char value[8];
    std::memset(value, 0x5A, sizeof value);
    EXPECT_EQ(FieldEmpty, CdPlayerEntriesProducer(Track(1), 1, 8, value, kFakeSystem));
    for (const char c : value) {
        EXPECT_EQ(0x5A, c);
    }
}

TEST(CdPlayerEntries, ATextIsCutToTheHostsBuffer) {
    gAnswer = "0123456789";
    const struct {
        std::int32_t maxlen;
        const char* shown;
    } rows[] = {{11, "0123456789"}, {10, "012345678"}, {1, ""}};
    // maxlen counts the NUL: 11 holds all ten digits, 10 drops the last, and 1 leaves an empty
    // text that is still a String and not FieldEmpty.
    for (const auto& row : rows) {
        char value[16];
        std::memset(value, 0x5A, sizeof value);
        ASSERT_EQ(String, CdPlayerEntriesProducer(Track(1), 1, row.maxlen, value, kFakeSystem));
        EXPECT_STREQ(row.shown, value);
        // The byte after the NUL must still be the filler, so a cut text is neither padded nor
        // written past its end.
        EXPECT_EQ(0x5A, value[std::strlen(row.shown) + 1]) << row.maxlen;
    }
}

TEST(CdPlayerEntries, AServiceThatOverrunsItsLimitStillGivesAtMost259Characters) {
    const SystemServices overlong = {nullptr, OverlongLookup};
    char value[400];
    // With room for 400 the host's buffer is not what limits the text. The service leaves no NUL
    // either, so the producer has to end the text itself after 259 characters.
    ASSERT_EQ(String, CdPlayerEntriesProducer(Track(1), 1, 400, value, overlong));
    EXPECT_EQ(std::string(259, 'x'), value);
}

}  // namespace
}  // namespace cdafields
