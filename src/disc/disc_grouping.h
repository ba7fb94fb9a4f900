// Track files sorted into discs by their serial.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disc/disc_track.h"

namespace cdafields::disc {

struct DiscFiles {
    std::uint32_t serial = 0;
    std::vector<DiscTrack> tracks;  // sorted by track number, then by file name
};

// Whether two names are of one file. This layer sees names only: the caller, who can ask the
// system, may tell more than whether they are equal.
using SameFile = bool (*)(const std::string& a, const std::string& b);

bool SameName(const std::string& a, const std::string& b);

// One DiscFiles per serial, in the order the serials first appear in `tracks`. A file named
// twice counts once, as first named: two tracks of one number that `sameFile` finds one file.
std::vector<DiscFiles> GroupBySerial(const std::vector<DiscTrack>& tracks,
                                     SameFile sameFile = SameName);

}  // namespace cdafields::disc
