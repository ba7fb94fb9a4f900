// The titles of a disc as a source gives them: releases, their media and tracks. One model for
// every source: a MusicBrainz web-service document (saved to a file or fetched) and an xmcd
// entry both become these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cdafields::titles {

// One name of an artist credit; the credit shown is each name followed by its join phrase
// ("A", " & " + "B", "" gives "A & B").
struct CreditedName {
    std::string name;
    std::string joinPhrase;
};
using ArtistCredit = std::vector<CreditedName>;

std::string CreditText(const ArtistCredit& credit);

// A disc ID attached to a medium, with the table of contents it was computed from.
struct AttachedDisc {
    std::string id;
    std::int64_t sectors = 0;  // the lead-out
    std::vector<std::int64_t> offsets;
};

struct Track {
    int position = 0;    // 1-based, on its medium
    std::string number;  // as the medium prints it ("3", "A1"); may be empty
    std::string title;
    std::optional<std::int64_t> lengthMs;
    ArtistCredit artist;  // empty: the release's
};

struct Medium {
    int position = 0;  // 1-based, in its release
    std::string title;
    int trackCount = 0;
    std::vector<AttachedDisc> discs;
    std::vector<Track> tracks;  // empty when the source listed none
    // An xmcd entry's own timings, from its header comments: its tracks' frame offsets (the
    // 150-frame pre-gap included, as a table of contents counts them) and the disc's length
    // in whole seconds; empty and absent when the entry states none. The web service gives
    // its timings as `discs` instead.
    std::vector<std::int64_t> frameOffsets;
    std::optional<std::int64_t> lengthSeconds;
};

struct Release {
    // The MBID; "category/discid" for a CDDB service's entry; empty for an xmcd entry read
    // from a file.
    std::string id;
    std::string title;
    ArtistCredit artist;
    std::string date;
    std::string country;
    std::vector<Medium> media;
    // The freedb IDs an xmcd entry serves (its DISCID lines); empty for MusicBrainz.
    std::vector<std::string> freedbIds;
};

enum class SourceKind {
    kDiscIdLookup,   // the web service's answer for a disc ID
    kTocLookup,      // its answer for a table of contents no disc ID is attached to
    kReleaseLookup,  // its answer for one release
    kNotFound,       // its error answer (an unknown disc ID): no release
    kXmcdEntry,      // an xmcd (freedb/CDDB) entry
    kCddbLookup,     // a CDDB service's entries for a freedb ID, each an xmcd entry; maybe none
};

struct TitleSource {
    SourceKind kind = SourceKind::kXmcdEntry;
    std::string discId;  // a disc-ID lookup's `id`
    std::vector<Release> releases;
};

// The text a track's title is written as: `Artist / Title` when the track's credited artist is
// not the release's (the convention of xmcd entries and of the CD player database), else the
// title alone.
std::string ShownTrackTitle(const Release& release, const Track& track);

}  // namespace cdafields::titles
