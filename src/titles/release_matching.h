// Which release and medium of a title source are the disc's. The disc is known by its table of
// contents and its two IDs; a source offers releases, each of one or more media.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "disc/table_of_contents.h"
#include "titles/release.h"

namespace cdafields::titles {

struct DiscIdentity {
    disc::TableOfContents toc;
    std::string musicBrainzId;
    std::string freedbId;  // empty when it cannot be had (an enhanced CD)
};

// How far a track's length in the source may be from the disc's for the timings to agree.
// Lengths in the web service come from attached tables of contents (to the millisecond) or
// from people; pressings of one release differ by a few frames to a second or two where their
// gaps differ. Three seconds on every track takes those, while a whole medium of another album
// with the same number of tracks still differs by more on some track.
constexpr std::int64_t kTrackLengthToleranceMs = 3000;

enum class MatchedBy {
    kDiscId,    // a medium holds the disc's MusicBrainz disc ID
    kFreedbId,  // an xmcd entry's DISCID lines name the disc's freedb ID
    kTimings,   // a medium has as many tracks, each as long within the tolerance
    kForced,    // nothing matched; taken because of --force
};

struct Candidate {
    std::size_t release = 0;  // indexes into the source's releases and that release's media
    std::size_t medium = 0;
    MatchedBy by = MatchedBy::kDiscId;
};

enum class MatchVerdict {
    kChosen,   // candidates holds the one taken
    kSeveral,  // candidates holds one per release; the caller asks for --release
    kNone,     // reason says why
};

struct MatchResult {
    MatchVerdict verdict = MatchVerdict::kNone;
    std::vector<Candidate> candidates;
    std::string reason;
};

struct MatchRequest {
    std::string releaseId;  // --release: only this release; empty for any
    bool force = false;     // --force: take a release even when nothing matches
};

// The rules: a medium matches by the disc ID in its `discs`, by the freedb ID among an xmcd
// entry's DISCIDs (and the same number of tracks), or else by its track count and timings.
// Each release offers its best medium (an ID before timings, then the first); when some release
// matches by an ID, those that match only by timings are dropped. With --force and no match,
// each release offers, of its media with the disc's number of tracks, the one whose track
// lengths differ least in total from the disc's (the first of equals; any length a document
// can write counts, and totals of 2^64 - 1 ms or more are equal); a release without such a
// medium offers none. With no match the reason also says what --force does or would do, and,
// when the web service knows no release for the disc, where the disc can be added to it.
// One candidate is chosen, several ask for --release; the enhanced CD's missing freedb ID
// means an xmcd entry never matches without --force.
MatchResult MatchDisc(const TitleSource& source, const DiscIdentity& disc,
                      const MatchRequest& request);

// Whether the medium has the disc's number of tracks and every track's length is known and
// within kTrackLengthToleranceMs of the table of contents'.
bool TimingsAgree(const Medium& medium, const disc::TableOfContents& toc);

}  // namespace cdafields::titles
