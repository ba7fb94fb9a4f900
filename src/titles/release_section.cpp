/*
 * Builds one disc's database section from a release and the medium given with it. The number of
 * titles follows the disc, not the medium.
 */
#include "titles/release_section.h"

#include "text/number_text.h"

namespace cdafields::titles {

database::DiscSection SectionOfRelease(std::uint32_t serial, std::size_t trackCount,
                                       const Release& release, const Medium& medium) {
    database::DiscSection section;
    const NumberText name = SerialText(serial);
    section.serial.assign(name.chars, name.length);
    section.artist = CreditText(release.artist);
    section.title = release.title;
    for (std::size_t i = 0; i < trackCount; ++i) {
        // A medium of 10 tracks on a 12-track disc leaves titles 11 and 12 empty.
        section.tracks.push_back(
            i < medium.tracks.size() ? ShownTrackTitle(release, medium.tracks[i]) : "");
    }
    return section;
}

}  // namespace cdafields::titles
