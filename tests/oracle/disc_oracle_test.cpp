// Our disc IDs against libdiscid's over random tables of contents: in-process through the disc
// layer, and through the built cdainfo reading track files that make those tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "disc/attach_address.h"
#include "disc/disc_checks.h"
#include "disc/freedb_id.h"
#include "disc/musicbrainz_id.h"
#include "disc_fixture.h"
#include "libdiscid_oracle.h"
#include "system/system_digest.h"
#include "temp_folder.h"
#include "text/number_text.h"

namespace {

using cdafields::disc::TableOfContents;
using testing_support::OracleIds;

// The seed is fresh on each run and printed, so a failing run can be drawn again by putting the
// printed number in place of the random_device. The same number gives the same tables only with
// the same standard library, since uniform_int_distribution is not specified bit for bit.
unsigned Seed() {
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    return seed;
}

std::string TocText(const TableOfContents& toc) {
    return cdafields::disc::TocParameter(toc);
}

TEST(DiscOracle, RandomTablesGiveLibdiscidsIdsAndAddress) {
    const unsigned seed = Seed();
    std::mt19937 random(seed);
    std::string error;
    const cdafields::disc::DigestServices* digest = cdainfo::PlatformDigest(error);
    ASSERT_NE(nullptr, digest) << error;
    for (int round = 0; round < 3000; ++round) {
        // Each round goes on from the state the last one left in the generator, so a late failure
        // is reached by replaying all rounds before it, or directly from the table text in its
        // message.
        const TableOfContents drawn = testing_support::RandomToc(random);
        // The table as the files give it, through the same checks cdainfo makes.
        const cdafields::disc::DiscVerdict verdict =
            cdafields::disc::CheckDisc(testing_support::DiscFilesOf(drawn), false);
        ASSERT_EQ("", verdict.fault) << TocText(drawn);
        const TableOfContents& toc = verdict.toc;
        // Both sides below work from the table rebuilt out of track files, so it must first equal
        // the drawn one; otherwise they could agree about a different disc.
        ASSERT_EQ(TocText(drawn), TocText(toc));
        OracleIds oracle;
        ASSERT_TRUE(testing_support::OracleIdsOf(toc, oracle))
            << "seed " << seed << " " << TocText(toc);
        std::string id;
        ASSERT_TRUE(cdafields::disc::MusicBrainzId(toc, *digest, id));
        ASSERT_EQ(oracle.musicBrainzId, id) << "seed " << seed << " " << TocText(toc);
        ASSERT_EQ(oracle.freedbId, cdafields::disc::FreedbIdText(toc)) << TocText(toc);
        // The address is built from the ID just compared, so a failure here lies in the address
        // and not in the digest.
        ASSERT_EQ(oracle.attachAddress, cdafields::disc::AttachAddress(toc, id)) << TocText(toc);
    }
}

// The value after `"key": ` in the object of `serial` in cdainfo's JSON, or "" when absent.
std::string JsonValue(const std::string& json, const std::string& serial, const std::string& key) {
    // This is a plain text search, not a parser: it counts on one space after each colon and on
    // the serial standing before the other keys of its object.
    const std::size_t disc = json.find("\"serial\": \"" + serial + "\"");
    if (disc == std::string::npos) {
        return "";
    }
    // The next serial bounds this disc's object, so a key missing here is not taken from the disc
    // after it. For the last disc next is npos, the largest value, and bounds nothing.
    const std::size_t next = json.find("\"serial\": ", disc + 1);
    const std::size_t at = json.find("\"" + key + "\": \"", disc);
    if (at == std::string::npos || at > next) {
        return "";
    }
    // The 5 covers the key's two quotes, the colon, the space and the value's opening quote, so
    // freedb_id puts the value 14 characters past the match. The value ends at the next quote and
    // so must hold no escaped one.
    const std::size_t start = at + key.size() + 5;
    return json.substr(start, json.find('"', start) - start);
}

// Collects standard output only. The status is pclose's raw wait status, 0 just when the command
// exited with 0, or -1 when no pipe could be opened.
std::string RunCommand(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char block[4096];
    for (std::size_t got; pipe && (got = std::fread(block, 1, sizeof block, pipe)) > 0;) {
        output.append(block, got);
    }
    status = pipe ? pclose(pipe) : -1;
    return output;
}

TEST(DiscOracle, CdainfoReadsTrackFilesOfRandomDiscsToLibdiscidsIds) {
    const unsigned seed = Seed();
    std::mt19937 random(seed);
    const testing_support::TempFolder folder;
    std::vector<std::pair<std::string, OracleIds>> expected;
    for (int disc = 0; disc < 6; ++disc) {
        const TableOfContents toc = testing_support::RandomToc(random);
        // The prefix keeps the six discs' file names apart, as all of them go into one folder and
        // are read by a single run.
        const cdafields::disc::DiscFiles files =
            testing_support::DiscFilesOf(toc, "disc" + std::to_string(disc) + "-");
        for (const auto& track : files.tracks) {
            folder.Write(track.file, testing_support::TrackFileOf(track).File());
        }
        OracleIds oracle;
        ASSERT_TRUE(testing_support::OracleIdsOf(toc, oracle)) << TocText(toc);
        // The serial is the key that finds this disc's object in the JSON again, so it has to be
        // spelled as cdainfo prints it.
        const cdafields::NumberText serial = cdafields::SerialText(files.serial);
        expected.emplace_back(std::string(serial.chars, serial.length), oracle);
    }
    int status = 0;
    // The single quotes keep a space in either path from splitting the shell's arguments.
    const std::string json =
        RunCommand("'" CDAINFO_PATH "' --disc --json '" + folder.path().string() + "'", status);
    EXPECT_EQ(0, status) << json;
    for (const auto& [serial, oracle] : expected) {
        EXPECT_EQ(oracle.musicBrainzId, JsonValue(json, serial, "musicbrainz_id")) << json;
        EXPECT_EQ(oracle.freedbId, JsonValue(json, serial, "freedb_id")) << serial;
        EXPECT_EQ(oracle.attachAddress, JsonValue(json, serial, "attach_url")) << serial;
    }
}

// The checked-in table the Windows builds are held to: every row is what libdiscid says of
// its table of contents.
TEST(DiscOracle, TheCheckedInTableIsLibdiscids) {
    std::ifstream table(DISC_TABLE_PATH);
    ASSERT_TRUE(table) << DISC_TABLE_PATH;
    int rows = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string serial;
        std::string kind;
        OracleIds row;
        TableOfContents toc;
        // The order is that of PrintRow in make_disc_table.cpp and has to change with it. The
        // serial is read only to step past it; the offsets run on to the end of the line.
        fields >> serial >> kind >> row.musicBrainzId >> row.freedbId >> row.attachAddress >>
            toc.firstTrack >> toc.lastTrack >> toc.leadOut;
        for (long long offset; fields >> offset;) {
            toc.offsets.push_back(offset);
        }
        OracleIds oracle;
        ASSERT_TRUE(testing_support::OracleIdsOf(toc, oracle)) << line;
        EXPECT_EQ(oracle.musicBrainzId, row.musicBrainzId) << line;
        // An enhanced CD's freedb ID counts what its track files do not hold.
        EXPECT_EQ(kind == "enhanced" ? "-" : oracle.freedbId, row.freedbId) << line;
        EXPECT_EQ(oracle.attachAddress, row.attachAddress) << line;
        ++rows;
    }
    // A table with nothing but comment lines would otherwise pass without a single comparison.
    EXPECT_GT(rows, 0);
}

}  // namespace
