// A disc's table of contents as both disc databases count it: offsets and lead-out in frames,
// the 150-frame pre-gap included.
#pragma once

#include <cstdint>
#include <vector>

namespace cdafields::disc {

struct TableOfContents {
    int firstTrack = 1;
    int lastTrack = 0;
    std::int64_t leadOut = 0;
    // The offsets of tracks firstTrack to lastTrack, in that order.
    std::vector<std::int64_t> offsets;

    int TrackCount() const { return lastTrack - firstTrack + 1; }
};

}  // namespace cdafields::disc
