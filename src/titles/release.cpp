/*
 * Joins credited names into one text, and puts a track's artist before its title only where that
 * text differs from the release's.
 */
#include "titles/release.h"

namespace cdafields::titles {

std::string CreditText(const ArtistCredit& credit) {
    std::string text;
    for (const CreditedName& name : credit) {
        text += name.name + name.joinPhrase;
    }
    return text;
}

std::string ShownTrackTitle(const Release& release, const Track& track) {
    const std::string artist = CreditText(track.artist);
    // Credits split differently but reading alike count as equal.
    if (artist.empty() || artist == CreditText(release.artist)) {
        return track.title;
    }
    return artist + " / " + track.title;
}

}  // namespace cdafields::titles
