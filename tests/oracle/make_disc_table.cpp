// Writes the table of discs the Windows builds' cdainfo is held to (tests/oracle/discs.txt):
// libdiscid's IDs of random tables of contents, plus the published example, the example disc,
// a disc Windows made track files of, short discs, and one enhanced CD, each with the serial
// Windows gives its table. Run by hand when the table should change; the oracle test checks
// the file stays true.
//   make_disc_table SEED COUNT >tests/oracle/discs.txt
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "disc/attach_address.h"
#include "disc/disc_serial.h"
#include "disc/disc_track.h"
#include "libdiscid_oracle.h"

namespace {

using cdafields::disc::TableOfContents;

// One row: the serial, "whole" or "enhanced", libdiscid's IDs (an enhanced CD's freedb ID is
// "-": the files cannot give it) and the table the IDs are of.
bool PrintRow(std::uint32_t serial, bool enhanced, const TableOfContents& toc) {
    testing_support::OracleIds ids;
    if (!testing_support::OracleIdsOf(toc, ids)) {
        std::fprintf(stderr, "libdiscid refused %s\n", cdafields::disc::TocParameter(toc).c_str());
        return false;
    }
    std::printf("%X %s %s %s %s %d %d %lld", serial, enhanced ? "enhanced" : "whole",
                ids.musicBrainzId.c_str(), enhanced ? "-" : ids.freedbId.c_str(),
                ids.attachAddress.c_str(), toc.firstTrack, toc.lastTrack,
                static_cast<long long>(toc.leadOut));
    for (long long offset : toc.offsets) {
        std::printf(" %lld", offset);
    }
    std::printf("\n");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_disc_table SEED COUNT\n");
        return 2;
    }
    std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)));
    std::vector<TableOfContents> tables = {
        {1, 22, 303602, {150,    9700,   25887,  39297,  53795,  63735,  77517,  94877,
                         107270, 123552, 135522, 148422, 161197, 174790, 192022, 205545,
                         218010, 228700, 239590, 255470, 266932, 288750}},
        {1,
         12,
         232131,
         {150, 16737, 35172, 48525, 72344, 88094, 109840, 123527, 151361, 162211, 180212, 197865}},
        {1, 10, 264639, {150, 8487, 49176, 73950, 98310, 130449, 152058, 176685, 204879, 231702}},
        {1, 2, 40000, {150, 21000}},
        {1, 3, 61234, {150, 20150, 40333}},
    };
    for (int i = std::atoi(argv[2]); i > 0; --i) {
        tables.push_back(testing_support::RandomToc(random));
    }
    std::printf(
        "# serial kind musicbrainz-id freedb-id attach-address first last lead-out offsets...\n"
        "# written by tests/oracle/make_disc_table %s %s from libdiscid's answers\n",
        argv[1], argv[2]);
    for (const auto& toc : tables) {
        if (!PrintRow(cdafields::disc::DiscSerial(toc.offsets, toc.leadOut), false, toc)) {
            return 1;
        }
    }
    // The published example's audio session, with a data track after it: the IDs count the
    // session only, whose lead-out is 11,400 frames before the data track.
    TableOfContents session = tables.front();
    std::vector<std::int64_t> withDataTrack = session.offsets;
    withDataTrack.push_back(session.leadOut);
    const std::uint32_t serial = cdafields::disc::DiscSerial(withDataTrack, 0);
    session.leadOut -= cdafields::disc::kEnhancedGapFrames;
    return PrintRow(serial, true, session) ? 0 : 1;
}
