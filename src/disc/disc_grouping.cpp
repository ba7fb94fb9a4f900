/*
 * Collects track records into discs by serial, then sorts each disc's tracks. The checks in
 * disc_checks.cpp depend on that order, since they compare neighbours only.
 */
#include "disc/disc_grouping.h"

#include <algorithm>

namespace cdafields::disc {

bool SameName(const std::string& a, const std::string& b) {
    return a == b;
}

std::vector<DiscFiles> GroupBySerial(const std::vector<DiscTrack>& tracks, SameFile sameFile) {
    std::vector<DiscFiles> discs;
    for (const DiscTrack& track : tracks) {
        auto disc = std::find_if(discs.begin(), discs.end(), [&](const DiscFiles& known) {
            return known.serial == track.serial;
        });
        if (disc == discs.end()) {
            discs.push_back({track.serial, {}});
            // push_back may move the vector's elements and so invalidate `disc`; it is taken anew
            // from the end.
            disc = discs.end() - 1;
        }
        // One file read twice gives one track number: only tracks of the same are compared.
        const bool named =
            std::any_of(disc->tracks.begin(), disc->tracks.end(), [&](const DiscTrack& t) {
                return t.track == track.track && sameFile(t.file, track.file);
            });
        if (!named) {
            disc->tracks.push_back(track);
        }
    }
    for (DiscFiles& disc : discs) {
        std::sort(disc.tracks.begin(), disc.tracks.end(),
                  [](const DiscTrack& a, const DiscTrack& b) {
                      // Different files claiming one number are both kept, for CheckDisc to
                      // refuse. The file name breaks the tie, so their order does not depend on
                      // the input.
                      return a.track != b.track ? a.track < b.track : a.file < b.file;
                  });
    }
    return discs;
}

}  // namespace cdafields::disc
