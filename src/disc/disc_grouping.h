// Track files sorted into discs by their serial.
#pragma once

#include <cstdint>
#include <vector>

#include "disc/disc_track.h"

namespace cdafields::disc {

struct DiscFiles {
    std::uint32_t serial = 0;
    std::vector<DiscTrack> tracks;  // sorted by track number, then by file name
};

// One DiscFiles per serial, in the order the serials first appear in `tracks`. A file named
// twice counts once.
std::vector<DiscFiles> GroupBySerial(const std::vector<DiscTrack>& tracks);

}  // namespace cdafields::disc
