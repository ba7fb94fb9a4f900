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

// How far an xmcd entry's timings may be from the disc's for the entry to be the disc's. A
// freedb ID counts whole seconds only (the digits of each track's start summed, and the
// disc's total), so a different record can have the disc's ID, and only the entry's timings
// tell them apart. Another pressing of the same record starts its tracks a few frames from
// this one's, well within a second; a different record with the same ID has the same total
// and digit sums from other times, so on some track it starts seconds away. One second on
// each start takes the first and refuses the second. Less would refuse pressings whose gaps
// were mastered a little apart; the track-length tolerance of the web service (three seconds
// a track) would be too loose here, where a start off by a few seconds is the very sign of
// another record.
constexpr std::int64_t kEntryOffsetToleranceFrames = 75;
// The entry's stated disc length is in whole seconds, cut or rounded by the program that wrote
// it, of a pressing whose lead-out may be up to a second (the offset tolerance) from the
// disc's: a second for the rounding and a second for the pressing.
constexpr std::int64_t kEntryLengthToleranceSeconds = 2;

enum class MatchedBy {
    kDiscId,    // a medium holds the disc's MusicBrainz disc ID
    kFreedbId,  // an xmcd entry's DISCID lines name the disc's freedb ID, its timings agree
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

// An xmcd entry that is not the disc's, and why ("track 3 starts 41 s from where the disc's
// does").
struct RefusedCandidate {
    std::size_t release = 0;  // indexes into the source's releases
    std::string why;
};

struct MatchResult {
    MatchVerdict verdict = MatchVerdict::kNone;
    std::vector<Candidate> candidates;
    std::string reason;
    // Each xmcd entry asked for that did not match, whatever the verdict (one forced is listed
    // too), in the source's order.
    std::vector<RefusedCandidate> refused;
};

struct MatchRequest {
    // --release: only the release of this `id` (an MBID, or "category/discid" for a CDDB
    // service's entry); empty for any.
    std::string releaseId;
    bool force = false;  // --force: take a release even when nothing matches
};

// The rules: a medium matches by the disc ID in its `discs`; an xmcd entry's by the freedb ID
// among the entry's DISCIDs when it also has the disc's number of tracks, one frame offset per
// track each within kEntryOffsetToleranceFrames of the disc's, and a disc length within
// kEntryLengthToleranceSeconds of the lead-out's whole seconds (an entry without them cannot be
// told from another record of the same ID); any other medium by its track count and timings.
// Each release offers its best medium (an ID before timings, then the first); when some release
// matches by an ID, those that match only by timings are dropped. With --force and no match,
// each release offers, of its media with the disc's number of tracks, the one whose track
// lengths differ least in total from the disc's (the first of equals; any length a document
// can write counts, and totals of 2^64 - 1 ms or more are equal); a release without such a
// medium offers none. With no match the reason also says what --force does or would do, and,
// when the web service knows no release for the disc, where the disc can be added to it; for a
// CDDB service's entries it says that the service has none, or why each is not the disc's.
// One candidate is chosen, several ask for --release; a --release that no release has is
// refused ("no release has the MBID X", or for entries "no entry is X"). The enhanced CD's
// missing freedb ID means an xmcd entry never matches without --force.
MatchResult MatchDisc(const TitleSource& source, const DiscIdentity& disc,
                      const MatchRequest& request);

// Whether the medium has the disc's number of tracks and every track's length is known and
// within kTrackLengthToleranceMs of the table of contents'.
bool TimingsAgree(const Medium& medium, const disc::TableOfContents& toc);

}  // namespace cdafields::titles
