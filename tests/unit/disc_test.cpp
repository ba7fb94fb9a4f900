// The disc layer: which track files make a whole disc, and the two disc IDs of its table of
// contents, over the platform's hash library as cdainfo uses it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "disc/attach_address.h"
#include "disc/disc_checks.h"
#include "disc/disc_grouping.h"
#include "disc/disc_serial.h"
#include "disc/freedb_id.h"
#include "disc/musicbrainz_id.h"
#include "disc_fixture.h"
#include "system/system_digest.h"

namespace cdafields::disc {
namespace {

// The example libdiscid's own test publishes.
TableOfContents PublishedExample() {
    // First track, last track, lead-out, then one offset for each of the 22 tracks. The offsets
    // count the 150 frames before sector 0, so track 1 starts at 150.
    return {1, 22, 303602, {150,    9700,   25887,  39297,  53795,  63735,  77517,  94877,
                            107270, 123552, 135522, 148422, 161197, 174790, 192022, 205545,
                            218010, 228700, 239590, 255470, 266932, 288750}};
}

// A second has 75 frames and a minute 4500. For example 1150 frames give minute 0, second 15 (1150
// / 75 = 15, modulo 60) and frame 25, that is 00:15.25.
RedBookTime RedBook(std::int64_t frames) {
    return {static_cast<int>(frames / 4500), static_cast<int>(frames / 75 % 60),
            static_cast<int>(frames % 75)};
}

// The Red-Book start lies 150 frames after the sector start, the relation CheckDisc insists on.
// The tracks made here share one serial, so grouping puts them on one disc unless a test changes
// it.
DiscTrack Track(int number, std::int32_t start, std::int32_t length) {
    return {"track" + std::to_string(number) + ".cda",
            0x8A0F2C1D,
            number,
            start,
            RedBook(start + 150),
            length};
}

// Tracks 1.. of the given lengths, each starting where the one before ends, with their serial.
DiscFiles Disc(const std::vector<std::int32_t>& lengths) {
    return testing_support::DiscFilesOf(testing_support::TocOfLengths(lengths));
}

// The published example as the track files of a disc.
DiscFiles PublishedExampleFiles() {
    return testing_support::DiscFilesOf(PublishedExample());
}

// A gtest ASSERT cannot be used in a function that returns a value, so a missing hash library is
// reported by the first EXPECT and the null test is repeated before the pointer is used. After a
// failure the caller still gets a string to compare.
std::string Id(const TableOfContents& toc) {
    std::string error, id;
    const DigestServices* digest = cdainfo::PlatformDigest(error);
    EXPECT_NE(nullptr, digest) << error;
    EXPECT_TRUE(digest != nullptr && MusicBrainzId(toc, *digest, id));
    return id;
}

TEST(DiscIds, ThePublishedExample) {
    const TableOfContents toc = PublishedExample();
    EXPECT_EQ("xUp1F2NkfP8s8jaeFn_Av3jNEI4-", Id(toc));
    EXPECT_EQ("370fce16", FreedbIdText(toc));
    // The number behind the text. Its last byte 0x16 is the 22 tracks, and the middle two, 0x0fce
    // = 4046, are the seconds from the first track at 150 / 75 = 2 to the lead-out at 303602 / 75
    // = 4048, rounded down.
    EXPECT_EQ(0x370fce16u, FreedbId(toc));
    // The toc part has the order first track, last track, lead-out, offsets, so the lead-out comes
    // before the tracks it follows on the disc.
    EXPECT_EQ(
        "https://musicbrainz.org/cdtoc/attach?id=xUp1F2NkfP8s8jaeFn_Av3jNEI4-&tracks=22&toc=1+22+"
        "303602+150+9700+25887+39297+53795+63735+77517+94877+107270+123552+135522+148422+161197+"
        "174790+192022+205545+218010+228700+239590+255470+266932+288750",
        AttachAddress(toc, Id(toc)));
}

TEST(DiscIds, TheHashedTextIsFirstLastLeadOutAndNinetyNineOffsetsInUpperCaseHex) {
    const std::string text = MusicBrainzIdText(PublishedExample());
    // Two digits each for the first and last track, then eight for the lead-out and for each of 99
    // offsets: 4 + 8 * 100 = 804. The length is the same for any number of tracks.
    ASSERT_EQ(804u, text.size());
    // 28 characters are the two track numbers and the first three fields: 22 is 16 in hex, the
    // lead-out 303602 is 4A1F2, track 1 at 150 is 96 and track 2 at 9700 is 25E4.
    EXPECT_EQ(
        "0116"
        "0004A1F2"
        "00000096"
        "000025E4",
        text.substr(0, 28));
    // The lead-out takes the first field of eight, so track n begins at 4 + 8 * n. Track 22 at
    // 288750 is 467EE in hex.
    EXPECT_EQ("000467EE", text.substr(4 + 8 * 22, 8));             // track 22
    // 99 - 22 = 77 fields without a track are filled with zeros and not left out, because the hash
    // covers them too.
    EXPECT_EQ(std::string(8 * 77, '0'), text.substr(4 + 8 * 23));  // tracks 23 to 99
}

TEST(DiscIds, TheFilesOfThePublishedExampleGiveItsTable) {
    // Goes the way round through track files: CheckDisc has to rebuild the table from starts and
    // lengths, and the IDs of the rebuilt table must equal the published ones.
    const DiscVerdict verdict = CheckDisc(PublishedExampleFiles(), false);
    ASSERT_EQ("", verdict.fault);
    EXPECT_EQ("xUp1F2NkfP8s8jaeFn_Av3jNEI4-", Id(verdict.toc));
    EXPECT_EQ("370fce16", FreedbIdText(verdict.toc));
}

// The audio tracks of a disc whose last track is a data track: no file of the data track, and
// the last audio track ends where it starts.
DiscFiles WithoutLastTrack(DiscFiles disc) {
    // Only the track file goes; the disc's serial still covers the removed track. That lets
    // CheckDisc tell that a further track starts where these files end. The list must not be
    // empty, since pop_back on an empty vector is undefined.
    disc.tracks.pop_back();
    return disc;
}

TEST(DiscIds, EnhancedPutsTheLeadOut11400FramesEarlier) {
    TableOfContents withDataTrack = PublishedExample();
    // The data track starts where the audio ended, so the old lead-out is added as an offset
    // before the lead-out moves on by the data track's 20000 frames. In the other order the offset
    // would be 20000 too late.
    withDataTrack.offsets.push_back(withDataTrack.leadOut);
    withDataTrack.lastTrack += 1;
    withDataTrack.leadOut += 20000;
    const DiscFiles files = WithoutLastTrack(testing_support::DiscFilesOf(withDataTrack));
    const DiscVerdict enhanced = CheckDisc(files, true);
    ASSERT_EQ("", enhanced.fault);
    // The lead-out becomes 292202, which leaves 3452 frames to the last audio track at 288750. The
    // audio offsets stay as they were, and the data track's offset is the uncorrected 303602.
    EXPECT_EQ(303602 - 11400, enhanced.toc.leadOut);
    EXPECT_EQ(PublishedExample().offsets, enhanced.toc.offsets);
    EXPECT_EQ(303602, enhanced.dataTrackOffset);
    // The lead-out is part of the hashed text, so leaving out the correction would give an ID for
    // a different disc.
    EXPECT_NE(Id(PublishedExample()), Id(enhanced.toc));
    // A last track no longer than the gap leaves no audio session to identify.
    for (std::int32_t last : {11400, 11399, 1}) {
        EXPECT_NE("", CheckDisc(WithoutLastTrack(Disc({20000, last, 5000})), true).fault) << last;
    }
    EXPECT_EQ("", CheckDisc(WithoutLastTrack(Disc({20000, 11401, 5000})), true).fault);
}

// A digest library that fails gives no ID, never a made-up one.
bool FailingSha1(const unsigned char*, std::size_t, unsigned char*) {
    // Reports failure and leaves the output untouched, so a caller that ignored the result would
    // go on with bytes nobody wrote.
    return false;
}
bool FailingBase64(const unsigned char*, std::size_t, std::string&) {
    return false;
}

TEST(DiscIds, AFailingHashLibraryGivesNoId) {
    std::string error;
    const DigestServices* real = cdainfo::PlatformDigest(error);
    ASSERT_NE(nullptr, real) << error;
    // Each row breaks one function and keeps the other real, so the failure of either step has to
    // reach the caller; with both broken, the first would hide whether the second is checked.
    for (const DigestServices& broken :
         {DigestServices{FailingSha1, real->base64}, DigestServices{real->sha1, FailingBase64}}) {
        std::string id;
        EXPECT_FALSE(MusicBrainzId(PublishedExample(), broken, id));
    }
}

TEST(DiscChecks, TheFaultsOfFilesThatMakeNoWholeDisc) {
    DiscFiles twoClaims = Disc({1000, 2000, 3000});
    // The second claim goes in front of the original and has the same start and length, so the
    // track number is what gives it away. Since the message names the files in their order, the
    // copy comes first.
    twoClaims.tracks.insert(twoClaims.tracks.begin() + 1, Track(2, 1000, 2000));
    twoClaims.tracks[1].file = "copy-of-track2.cda";
    DiscFiles inconsistent = Disc({1000, 2000});
    // Track 2 starts at sector 1000, so at frame 1150 or 00:15.25. One frame more makes the
    // 00:15.26 of the message.
    inconsistent.tracks[1].redBookStart.frame += 1;
    DiscFiles notATime = Disc({1000, 2000});
    // 75 + 75 = 150 agrees with sector 0 by plain arithmetic. The fault shows that the frame's
    // range, 0 to 74, is checked as well as the sum.
    notATime.tracks[0].redBookStart = {0, 1, 75};  // 150 frames, but no Red-Book time
    DiscFiles startsAtTwo = Disc({1000, 2000, 3000});
    startsAtTwo.tracks.erase(startsAtTwo.tracks.begin());
    DiscFiles missing = Disc({1000, 2000, 3000, 4000});
    // Index 2 is track 3. The tracks around it keep their starts, and the missing number must be
    // reported instead of the hole it leaves.
    missing.tracks.erase(missing.tracks.begin() + 2);
    DiscFiles overlap = Disc({1000, 2000, 3000});
    // Track 2 now ends at 1000 + 2001 = 3001 while track 3 still starts at 3000.
    overlap.tracks[1].lengthFrames += 1;
    DiscFiles hole = Disc({1000, 2000, 3000});
    // Track 1 now ends at 995 and track 2 still starts at 1000, which gives the hole of 5 frames.
    hole.tracks[0].lengthFrames -= 5;
    // The last rows are about the length of the disc. 100 minutes are 450000 frames and the first
    // track starts at 150, so a track of 450000 - 150 + 1 puts the lead-out at 100:00.01.
    // Ninety-nine tracks of 5000 frames reach 495150.
    const struct {
        const char* what;
        DiscFiles disc;
        const char* fault;
    } rows[] = {
        {"two files claim track 2", twoClaims,
         "track 2 is claimed by two files, copy-of-track2.cda and track2.cda"},
        {"Red-Book start off by one frame", inconsistent,
         "track 2 (track2.cda): its Red-Book start 00:15.26 is not its sector start 1000 + 150: "
         "the record is inconsistent"},
        {"a frame of 75", notATime, "its Red-Book start 00:01.75 is not its sector start 0"},
        {"no track 1", startsAtTwo,
         "the first track is 2, not 1: the file of track 1 is missing (copy it beside these), "
         "or track 1 is a data track, which has no track file"},
        {"no track 3", missing, "track 3 is missing"},
        {"track 2 runs into track 3", overlap,
         "tracks 2 and 3 overlap: track 2 ends at sector 3001, track 3 starts at 3000"},
        {"5 frames between tracks 1 and 2", hole,
         "tracks 1 and 2 leave a hole of 5 frames between them"},
        {"lead-out one frame past 100 minutes", Disc({450000 - 150 + 1}),
         "the lead-out at 100:00.01 is past 100 minutes: no CD holds this table of contents"},
        {"99 tracks, lead-out far past", Disc(std::vector<std::int32_t>(99, 5000)),
         "is past 100 minutes"},
    };
    for (const auto& row : rows) {
        const DiscVerdict verdict = CheckDisc(row.disc, false);
        EXPECT_NE(std::string::npos, verdict.fault.find(row.fault))
            << row.what << ": " << verdict.fault;
        // A disc with a fault hands out no table, so no ID can be computed from it by mistake.
        EXPECT_TRUE(verdict.toc.offsets.empty()) << row.what;
    }
}

// The example disc's track lengths in frames.
const std::vector<std::int32_t> kExampleLengths = {16587, 18435, 13353, 23819, 15750, 21746,
                                                   13687, 27834, 10850, 18001, 17653, 34266};

TEST(DiscSerial, WindowsNamesADiscByTheChecksumOfItsTable) {
    // A disc whose track files Windows made: its serial is what Windows wrote.
    const std::vector<std::int64_t> sectors = {0,      8337,   49026,  73800,  98160,
                                               130299, 151908, 176535, 204729, 231552};
    // DiscSerial takes offsets as the table of contents has them, so the 150 frames are added to
    // each sector, and to the lead-out passed below.
    std::vector<std::int64_t> offsets;
    for (const std::int64_t sector : sectors) {
        offsets.push_back(sector + 150);
    }
    EXPECT_EQ(0xF57041u, DiscSerial(offsets, 231552 + 32937 + 150));
    // The example disc, whole and as its first one or two tracks alone, which add the first
    // track's frame and the disc's length.
    const TableOfContents example = testing_support::TocOfLengths(kExampleLengths);
    // The lead-out is passed here too, but with three tracks or more it does not enter the sum.
    EXPECT_EQ(0x1034A6Bu, DiscSerial(example.offsets, example.leadOut));
    // The start at 00:02.00 counts as 0x200 = 512, and the length of 16587 frames is added: 17099,
    // or 0x42CB. For the two tracks below, 03:43.12 adds 0x32B0C and the length is 35022, which
    // makes 0x3B5DA.
    EXPECT_EQ(0x42CBu, DiscSerial({150}, 150 + 16587));
    EXPECT_EQ(0x3B5DAu, DiscSerial({150, 150 + 16587}, 150 + 16587 + 18435));
    // A start counts as minute, second and frame in one byte each: 4713 frames are 01:02.63, so
    // 0x01, 0x02 and 0x3F.
    EXPECT_EQ(0x1023Fu, SerialTerm(60 * 75 + 2 * 75 + 63));
}

TEST(DiscSerial, FromThreeTracksOnTheStartsAloneGiveTheSerial) {
    const TableOfContents example = testing_support::TocOfLengths(kExampleLengths);
    const std::vector<std::int64_t> firstThree(example.offsets.begin(),
                                               example.offsets.begin() + 3);
    // SerialOfStarts is not given the lead-out, so it can answer only where the length does not
    // count. Three starts, 0x200 + 0x32B0C + 0x73048, make 0xA5D54; with fewer it returns no
    // value, which must not be confused with a serial of 0.
    const struct {
        const char* what;
        std::vector<std::int64_t> offsets;
        std::optional<std::uint32_t> serial;
    } rows[] = {
        {"the example disc", example.offsets, 0x1034A6Bu},
        {"its first three tracks", firstThree, 0xA5D54u},
        {"two tracks count the disc's length", {150, 150 + 16587}, std::nullopt},
        {"one track counts the disc's length", {150}, std::nullopt},
        {"no track", {}, std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.serial, SerialOfStarts(row.offsets)) << row.what;
    }
}

TEST(DiscChecks, OnlyFilesWhoseStartsSumToTheSerialAreTheWholeDisc) {
    const DiscFiles example = Disc(kExampleLengths);
    // Cuts the track list but keeps the serial of all 12 tracks, as when some files of a disc were
    // not copied. The remaining tracks still join up without a hole, so the serial is what shows
    // that others are missing.
    const auto firstTracks = [&](std::size_t count) {
        DiscFiles part = example;
        part.tracks.resize(count);
        return part;
    };
    // Track 5 starts ten frames later, or one frame earlier, than Windows saw it.
    const auto edited = [&](std::int32_t frames) {
        // Moves the border between tracks 4 and 5. Both lengths, the sector start and the Red-Book
        // start change together, so no hole, overlap or inconsistent record is found first. With
        // 10, track 5 starts at sector 72204 instead of 72194, and the serial alone disagrees.
        DiscFiles disc = example;
        disc.tracks[3].lengthFrames += frames;
        disc.tracks[4].lengthFrames -= frames;
        disc.tracks[4].sectorStart += frames;
        disc.tracks[4].redBookStart = RedBook(disc.tracks[4].sectorStart + 150);
        return disc;
    };
    // The first 11 tracks appear twice. They end at frame 197865, or 43:58.15, and a further start
    // there completes the serial. Without --enhanced that may be a missing file, so it is a fault;
    // with it, the start is taken as the data track's. One audio track and a data track make two
    // tracks, whose serial would count a disc length the audio file does not tell.
    const struct {
        const char* what;
        DiscFiles disc;
        bool enhanced;
        const char* said;  // the whole disc's line, or the fault
    } rows[] = {
        {"a disc of one track", Disc({16587}), false,
         "whole disc: the serial is the checksum of this track"},
        {"a disc of two tracks", Disc({16587, 18435}), false,
         "whole disc: the serial is the checksum of these 2 tracks"},
        {"a disc of three tracks", Disc({16587, 18435, 13353}), false,
         "whole disc: the serial is the checksum of these 3 tracks"},
        {"a disc of 99 tracks", Disc(std::vector<std::int32_t>(99, 4000)), false,
         "whole disc: the serial is the checksum of these 99 tracks"},
        {"the example disc", example, false,
         "whole disc: the serial is the checksum of these 12 tracks"},
        {"a lone first track", firstTracks(1), false,
         "not the whole disc: the serial is not the checksum of this track alone"},
        {"the first two tracks", firstTracks(2), false,
         "not the whole disc: the serial is not the checksum of these 2 tracks alone"},
        {"the first three tracks", firstTracks(3), false,
         "not the whole disc: tracks are missing after track 3"},
        {"all but the last track", firstTracks(11), false,
         "not the whole disc: one more track starts at 43:58.15, where these files end: either "
         "the last track's file is missing (copy it), or the disc is an enhanced CD whose data "
         "track starts there (then give --enhanced)"},
        {"a start edited later", edited(10), false,
         "not the whole disc: these files do not come from one disc as Windows names it: "
         "edited, or made by another program"},
        {"a start edited earlier", edited(-1), false,
         "not the whole disc: these files do not come from one disc"},
        {"the last track as a data track", firstTracks(11), true,
         "whole disc: the serial is the checksum of these 11 tracks and a data track starting "
         "at 43:58.15"},
        {"--enhanced for a disc without a data track", example, true,
         "--enhanced does not apply: the serial is the checksum of these 12 tracks alone, so no "
         "data track follows them"},
        {"--enhanced for tracks missing at the end", firstTracks(3), true,
         "--enhanced does not apply: the serial shows no data track where these files end "
         "(not the whole disc: tracks are missing after track 3)"},
        {"--enhanced for one audio track", firstTracks(1), true,
         "--enhanced cannot be proved with one audio track"},
    };
    for (const auto& row : rows) {
        const DiscVerdict verdict = CheckDisc(row.disc, row.enhanced);
        const std::string& said = verdict.fault.empty() ? verdict.whole : verdict.fault;
        // Each expected text must open the message, so a row may give just the beginning where the
        // rest adds nothing to the decision.
        EXPECT_EQ(0u, said.find(row.said)) << row.what << ": " << said;
        // A verdict is either a fault or a whole disc: without a fault both the table and the line
        // about the whole disc are filled, with one both are empty.
        EXPECT_EQ(verdict.fault.empty(), !verdict.toc.offsets.empty()) << row.what;
        EXPECT_EQ(verdict.fault.empty(), !verdict.whole.empty()) << row.what;
    }
}

TEST(DiscChecks, TheLimitsThatStillMakeADisc) {
    // The accepted side of the limits tested above: a lead-out at 450000 passes where 450001 did
    // not, and 99 tracks of 4000 frames end at 396150, well inside 100 minutes.
    const DiscFiles rows[] = {
        Disc({1}),                                  // one frame
        Disc({450000 - 150}),                       // lead-out at exactly 100 minutes
        Disc(std::vector<std::int32_t>(99, 4000)),  // 99 tracks
    };
    for (const DiscFiles& disc : rows) {
        const DiscVerdict verdict = CheckDisc(disc, false);
        EXPECT_EQ("", verdict.fault);
        EXPECT_EQ(static_cast<int>(disc.tracks.size()), verdict.toc.lastTrack);
    }
    // A disc that starts later than sector 0 (a hidden track before track 1) still is one.
    const DiscFiles late =
        testing_support::DiscFilesOf(testing_support::TocOfLengths({1000, 2000}, 183));
    const DiscVerdict verdict = CheckDisc(late, false);
    ASSERT_EQ("", verdict.fault);
    EXPECT_EQ((std::vector<std::int64_t>{183, 1183}), verdict.toc.offsets);
    EXPECT_EQ(3183, verdict.toc.leadOut);
}

TEST(DiscChecks, RecordsThatAreNoTrackOfAnyDisc) {
    // NotATrack judges one record by itself, before any disc is put together. The last two rows
    // are the shortest track and the highest number, for which an empty text means no objection.
    // Sector -150 has the valid Red-Book time 00:00.00, so the negative sector has to be caught by
    // itself.
    const struct {
        int number;
        std::int32_t start, length;
        const char* why;
    } rows[] = {
        {0, 0, 16587, "track number 0: not a track of any disc"},
        {-1, 0, 16587, "track number -1: not a track of any disc"},
        {100, 0, 16587, "track number 100: not a track of any disc"},
        {1, 0, 0, "length 0 frames: not a track of any disc"},
        {1, 0, -5, "length -5 frames: not a track of any disc"},
        {1, -150, 16587, "start sector -150: not a track of any disc"},
        {1, 0, 1, ""},
        {99, 0, 16587, ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.why, NotATrack(Track(row.number, row.start, row.length))) << row.number;
    }
}

TEST(DiscGrouping, BySerialInTheOrderTheyAppearTracksSortedAFileNamedTwiceOnce) {
    DiscTrack a2 = Track(2, 1000, 1000), b1 = Track(1, 0, 500), a1 = Track(1, 0, 1000);
    b1.serial = 0x1234ABCD;
    b1.file = "other/track1.cda";
    // Track 2 comes before track 1, the other disc lies in between, and a2 is listed twice. The
    // disc of a2 must still come first, with its tracks in order and the repeated file counted
    // once.
    const std::vector<DiscFiles> discs = GroupBySerial({a2, b1, a1, a2});
    ASSERT_EQ(2u, discs.size());
    EXPECT_EQ(0x8A0F2C1Du, discs[0].serial);
    ASSERT_EQ(2u, discs[0].tracks.size());
    EXPECT_EQ(1, discs[0].tracks[0].track);
    EXPECT_EQ(2, discs[0].tracks[1].track);
    EXPECT_EQ(0x1234ABCDu, discs[1].serial);
    ASSERT_EQ(1u, discs[1].tracks.size());
}

TEST(DiscGrouping, TwoNamesOfOneFileAsTheCallerTellsAreOneTrack) {
    // The three records are alike but for their file names, so the comparison passed to
    // GroupBySerial is what decides whether they are one track or several.
    DiscTrack named = Track(2, 1000, 1000), again = named, copy = named;
    named.file = "disc/track2.cda";
    again.file = "disc/./track2.cda";
    copy.file = "copy/track2.cda";
    const SameFile withoutDots = [](const std::string& a, const std::string& b) {
        const auto plain = [](std::string name) {
            // Each pass turns one "/./" into "/" by erasing two characters, so "disc/./track2.cda"
            // becomes "disc/track2.cda". The name gets shorter each time, so the loop ends.
            for (std::size_t at; (at = name.find("/./")) != std::string::npos;) {
                name.erase(at, 2);
            }
            return name;
        };
        return plain(a) == plain(b);
    };
    // Of two names for one file, the one met first is kept, whichever sorts first. Files that
    // remain apart under the same track number come out in the order of their names, so
    // copy/track2.cda precedes disc/track2.cda although it was given second. In that row the two
    // names of one file are not neighbours in the input either.
    const struct {
        const char* name;
        SameFile sameFile;
        std::vector<DiscTrack> tracks;
        std::vector<std::string> kept;
    } cases[] = {
        {"one file by two names", withoutDots, {named, again}, {"disc/track2.cda"}},
        {"the first name kept", withoutDots, {again, named}, {"disc/./track2.cda"}},
        {"a copy stays a second file",
         withoutDots,
         {named, copy, again},
         {"copy/track2.cda", "disc/track2.cda"}},
        {"names alone by default",
         SameName,
         {named, again},
         {"disc/./track2.cda", "disc/track2.cda"}},
    };
    for (const auto& c : cases) {
        const std::vector<DiscFiles> discs = GroupBySerial(c.tracks, c.sameFile);
        ASSERT_EQ(1u, discs.size()) << c.name;
        std::vector<std::string> kept;
        for (const DiscTrack& track : discs[0].tracks) {
            kept.push_back(track.file);
        }
        EXPECT_EQ(c.kept, kept) << c.name;
    }
}

TEST(RedBookFrames, OnlyTimesADiscCanHold) {
    EXPECT_EQ(150, RedBookFrames({0, 2, 0}));
    // The minute has no upper limit here: 130 minutes convert to 585074 frames, and the limit of
    // 100 minutes is left to CheckDisc.
    EXPECT_EQ(4500 * 130 + 74, RedBookFrames({130, 0, 74}));
    // Second 60 would come to 4500 frames, the same as 01:00.00, but it is refused and not carried
    // over into the minutes. -1 cannot be mistaken for a time, since 00:00.00 is 0.
    EXPECT_EQ(-1, RedBookFrames({0, 60, 0}));
    EXPECT_EQ(-1, RedBookFrames({0, 0, 75}));
    EXPECT_EQ(-1, RedBookFrames({0, 200, 99}));
}

}  // namespace
}  // namespace cdafields::disc
