/*
 * Writes a table of contents into a MusicBrainz web address. The offsets follow first track, last
 * track and lead-out in table order, joined by "+", so the lead-out stands before the track
 * starts.
 */
#include "disc/attach_address.h"

namespace cdafields::disc {

std::string TocParameter(const TableOfContents& toc) {
    std::string text = std::to_string(toc.firstTrack) + "+" + std::to_string(toc.lastTrack) + "+" +
                       std::to_string(toc.leadOut);
    for (std::int64_t offset : toc.offsets) {
        text += "+" + std::to_string(offset);
    }
    return text;
}

std::string AttachAddress(const TableOfContents& toc, const std::string& musicBrainzId) {
    return "https://musicbrainz.org/cdtoc/attach?id=" + musicBrainzId +
           "&tracks=" + std::to_string(toc.TrackCount()) + "&toc=" + TocParameter(toc);
}

}  // namespace cdafields::disc
