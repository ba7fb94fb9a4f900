#include "disc/disc_grouping.h"

#include <algorithm>

namespace cdafields::disc {

std::vector<DiscFiles> GroupBySerial(const std::vector<DiscTrack>& tracks) {
    std::vector<DiscFiles> discs;
    for (const DiscTrack& track : tracks) {
        auto disc = std::find_if(discs.begin(), discs.end(), [&](const DiscFiles& known) {
            return known.serial == track.serial;
        });
        if (disc == discs.end()) {
            discs.push_back({track.serial, {}});
            disc = discs.end() - 1;
        }
        const bool named = std::any_of(disc->tracks.begin(), disc->tracks.end(),
                                       [&](const DiscTrack& t) { return t.file == track.file; });
        if (!named) {
            disc->tracks.push_back(track);
        }
    }
    for (DiscFiles& disc : discs) {
        std::sort(disc.tracks.begin(), disc.tracks.end(),
                  [](const DiscTrack& a, const DiscTrack& b) {
                      return a.track != b.track ? a.track < b.track : a.file < b.file;
                  });
    }
    return discs;
}

}  // namespace cdafields::disc
