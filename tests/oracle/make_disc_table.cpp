// Writes the table of discs the Windows builds' cdainfo is held to (tests/oracle/discs.txt):
// libdiscid's IDs of random tables of contents, plus the published example and the example
// disc. Run by hand when the table should change; the oracle test checks the file stays true.
//   make_disc_table SEED COUNT >tests/oracle/discs.txt
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "disc/attach_address.h"
#include "libdiscid_oracle.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_disc_table SEED COUNT\n");
        return 2;
    }
    std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)));
    std::vector<cdafields::disc::TableOfContents> tables = {
        {1, 22, 303602, {150,    9700,   25887,  39297,  53795,  63735,  77517,  94877,
                         107270, 123552, 135522, 148422, 161197, 174790, 192022, 205545,
                         218010, 228700, 239590, 255470, 266932, 288750}},
        {1,
         12,
         232131,
         {150, 16737, 35172, 48525, 72344, 88094, 109840, 123527, 151361, 162211, 180212, 197865}},
    };
    for (int i = std::atoi(argv[2]); i > 0; --i) {
        tables.push_back(testing_support::RandomToc(random));
    }
    std::printf(
        "# serial musicbrainz-id freedb-id attach-address first last lead-out offsets...\n"
        "# written by tests/oracle/make_disc_table %s %s from libdiscid's answers\n",
        argv[1], argv[2]);
    unsigned serial = 0xD15C0000;
    for (const auto& toc : tables) {
        testing_support::OracleIds ids;
        if (!testing_support::OracleIdsOf(toc, ids)) {
            std::fprintf(stderr, "libdiscid refused %s\n",
                         cdafields::disc::TocParameter(toc).c_str());
            return 1;
        }
        std::printf("%08X %s %s %s %d %d %lld", serial++, ids.musicBrainzId.c_str(),
                    ids.freedbId.c_str(), ids.attachAddress.c_str(), toc.firstTrack, toc.lastTrack,
                    static_cast<long long>(toc.leadOut));
        for (long long offset : toc.offsets) {
            std::printf(" %lld", offset);
        }
        std::printf("\n");
    }
    return 0;
}
