// libdiscid as the oracle of the disc IDs, and the random tables of contents it judges. Tests
// only: cdainfo never links libdiscid.
#pragma once

#include <random>
#include <string>

#include "disc/table_of_contents.h"

namespace testing_support {

// libdiscid refuses lead-outs past 90 minutes.
constexpr long long kOracleLongestLeadOut = 90 * 60 * 75;

struct OracleIds {
    std::string musicBrainzId;
    std::string freedbId;
    std::string attachAddress;  // its submission address, with the https scheme we use
};

// What libdiscid computes for `toc`; false when it refuses the table.
bool OracleIdsOf(const cdafields::disc::TableOfContents& toc, OracleIds& ids);

// A table from track 1: 1 to 99 tracks, the first starting 0 to 300 frames after the pre-gap,
// each track at least one frame, the lead-out within libdiscid's range. Counts at both ends
// and the longest disc come up often enough to be seen.
cdafields::disc::TableOfContents RandomToc(std::mt19937& random);

}  // namespace testing_support
