#include "titles/release_matching.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "disc/attach_address.h"
#include "disc/disc_track.h"

namespace cdafields::titles {

namespace {

// The length of the disc's track `i` in milliseconds, as its table of contents gives it.
std::int64_t DiscTrackMs(const disc::TableOfContents& toc, std::size_t i) {
    const std::int64_t end = i + 1 < toc.offsets.size() ? toc.offsets[i + 1] : toc.leadOut;
    return (end - toc.offsets[i]) * 1000 / disc::kFramesPerSecond;
}

bool ById(MatchedBy by) {
    return by == MatchedBy::kDiscId || by == MatchedBy::kFreedbId;
}

bool NamesTheDisc(const Release& entry, const DiscIdentity& disc) {
    const auto& ids = entry.freedbIds;
    return !disc.freedbId.empty() && std::find(ids.begin(), ids.end(), disc.freedbId) != ids.end();
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        joined += (joined.empty() ? "" : ", ") + text;
    }
    return joined;
}

std::int64_t Distance(std::int64_t a, std::int64_t b) {
    return a > b ? a - b : b - a;
}

// A gap in words: in frames below two seconds, where whole seconds would hide that it is past
// the tolerance of one; in whole seconds above.
std::string GapText(std::int64_t frames) {
    return frames >= 2 * disc::kFramesPerSecond
               ? std::to_string(frames / disc::kFramesPerSecond) + " s"
               : std::to_string(frames) + " frames";
}

// Why the medium of an xmcd entry whose DISCID names the disc is not the disc's; empty when it
// is. The tolerances are compared on the entry's own numbers, each below the longest disc.
std::string TimingsMismatch(const Medium& medium, const disc::TableOfContents& toc) {
    const int count = toc.TrackCount();
    const std::string tracks = " for the disc's " + std::to_string(count) + " tracks";
    if (medium.trackCount != count) {
        return "the entry has " + std::to_string(medium.trackCount) + " track titles" + tracks;
    }
    const auto& offsets = medium.frameOffsets;
    if (offsets.empty()) {
        return "the entry states no track frame offsets, which alone tell the disc from another of "
               "its freedb ID";
    }
    if (offsets.size() != toc.offsets.size()) {
        return "the entry states " + std::to_string(offsets.size()) + " track frame offsets" +
               tracks;
    }
    if (!medium.lengthSeconds) {
        return "the entry states no disc length";
    }
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::int64_t gap = Distance(offsets[i], toc.offsets[i]);
        if (gap > kEntryOffsetToleranceFrames) {
            return "track " + std::to_string(i + 1) + " starts " + GapText(gap) +
                   " from where the disc's does";
        }
    }
    const std::int64_t discSeconds = toc.leadOut / disc::kFramesPerSecond;
    if (Distance(*medium.lengthSeconds, discSeconds) > kEntryLengthToleranceSeconds) {
        return "the entry states a disc length of " + std::to_string(*medium.lengthSeconds) +
               " s for the disc's " + std::to_string(discSeconds) + " s";
    }
    return "";
}

// Why an xmcd entry is not the disc's, said of its first medium (an entry has one).
std::string EntryRefusal(const Release& entry, const DiscIdentity& disc) {
    if (disc.freedbId.empty()) {
        return "an enhanced CD's freedb ID cannot be had from its track files, so its DISCID "
               "cannot be checked";
    }
    if (!NamesTheDisc(entry, disc)) {
        return entry.freedbIds.size() == 1 ? "its freedb ID " + entry.freedbIds.front() +
                                                 " is not the disc's " + disc.freedbId
                                           : "none of its freedb IDs (" + Joined(entry.freedbIds) +
                                                 ") is the disc's " + disc.freedbId;
    }
    if (entry.media.empty()) {
        return "the entry has no tracks";
    }
    return TimingsMismatch(entry.media.front(), disc.toc);
}

std::optional<MatchedBy> MediumMatch(const Release& release, const Medium& medium,
                                     const DiscIdentity& disc) {
    for (const AttachedDisc& attached : medium.discs) {
        if (!disc.musicBrainzId.empty() && attached.id == disc.musicBrainzId) {
            return MatchedBy::kDiscId;
        }
    }
    if (!release.freedbIds.empty()) {
        if (NamesTheDisc(release, disc) && TimingsMismatch(medium, disc.toc).empty()) {
            return MatchedBy::kFreedbId;
        }
        return std::nullopt;
    }
    if (TimingsAgree(medium, disc.toc)) {
        return MatchedBy::kTimings;
    }
    return std::nullopt;
}

std::optional<Candidate> BestMedium(const TitleSource& source, std::size_t r,
                                    const DiscIdentity& disc) {
    std::optional<Candidate> best;
    const Release& release = source.releases[r];
    for (std::size_t m = 0; m < release.media.size(); ++m) {
        const auto by = MediumMatch(release, release.media[m], disc);
        if (by && (!best || (ById(*by) && !ById(best->by)))) {
            best = Candidate{r, m, *by};
        }
    }
    return best;
}

// How far a track's length is from the disc's. Computed unsigned, where the difference of any
// two lengths fits: a document may write lengths up to 2^63 - 1 ms.
std::uint64_t LengthGapMs(std::int64_t length, std::int64_t discMs) {
    const auto a = static_cast<std::uint64_t>(length);
    const auto b = static_cast<std::uint64_t>(discMs);
    return length >= discMs ? a - b : b - a;
}

// How far a medium's track lengths are from the disc's, summed over its tracks; a track
// without a length adds nothing. The sum stops at the largest count rather than wrap: past it
// (half a billion years off) a medium is no nearer the disc than another as far, and of such
// equals the first is taken, as of any.
std::uint64_t LengthDistanceMs(const Medium& medium, const disc::TableOfContents& toc) {
    constexpr std::uint64_t kFarthest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t distance = 0;
    const std::size_t count = std::min(medium.tracks.size(), toc.offsets.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (const auto& length = medium.tracks[i].lengthMs) {
            const std::uint64_t gap = LengthGapMs(*length, DiscTrackMs(toc, i));
            distance = gap > kFarthest - distance ? kFarthest : distance + gap;
        }
    }
    return distance;
}

// The medium --force takes of a release: of those with the disc's number of tracks, the one
// whose lengths are nearest the disc's (the first of equals); none when no medium has them.
std::optional<Candidate> ForcedMedium(const TitleSource& source, std::size_t r,
                                      const DiscIdentity& disc) {
    std::optional<Candidate> best;
    std::uint64_t bestDistance = 0;
    const auto& media = source.releases[r].media;
    for (std::size_t m = 0; m < media.size(); ++m) {
        if (media[m].trackCount != disc.toc.TrackCount()) {
            continue;
        }
        const std::uint64_t distance = LengthDistanceMs(media[m], disc.toc);
        if (!best || distance < bestDistance) {
            best = Candidate{r, m, MatchedBy::kForced};
            bestDistance = distance;
        }
    }
    return best;
}

// Whether the web service answered that it knows no release for the disc: its error answer, or
// a look-up by disc ID or table of contents that lists none. The next step is then the
// person's, who can add the disc at its look-up address.
bool UnknownToTheService(const TitleSource& source) {
    switch (source.kind) {
        case SourceKind::kNotFound:
            return true;
        case SourceKind::kDiscIdLookup:
        case SourceKind::kTocLookup:
            return source.releases.empty();
        case SourceKind::kReleaseLookup:
        case SourceKind::kXmcdEntry:
        case SourceKind::kCddbLookup:
            break;
    }
    return false;
}

bool OfEntries(const TitleSource& source) {
    return source.kind == SourceKind::kXmcdEntry || source.kind == SourceKind::kCddbLookup;
}

std::string NoMatchReason(const TitleSource& source, const DiscIdentity& disc,
                          const std::vector<RefusedCandidate>& refused) {
    if (source.kind == SourceKind::kNotFound) {
        return "the document is the web service's answer that it has no release for that disc";
    }
    if (source.kind == SourceKind::kCddbLookup) {
        if (source.releases.empty()) {
            return "the CDDB service has no entry for the disc's freedb ID " + disc.freedbId;
        }
        std::string each;
        for (const RefusedCandidate& entry : refused) {
            each +=
                (each.empty() ? "" : "; ") + source.releases[entry.release].id + ": " + entry.why;
        }
        return "no entry of the CDDB service is the disc's (" + each + ")";
    }
    if (source.releases.empty()) {
        return "the document holds no release";
    }
    const std::string tracks = std::to_string(disc.toc.TrackCount()) + " tracks";
    if (source.kind == SourceKind::kXmcdEntry) {
        if (disc.freedbId.empty()) {
            return "an enhanced CD's freedb ID cannot be had from its track files, so the "
                   "entry's DISCID cannot be checked";
        }
        const Release& entry = source.releases.front();
        if (NamesTheDisc(entry, disc)) {
            return "the entry's DISCID names the disc's freedb ID " + disc.freedbId + ", but " +
                   EntryRefusal(entry, disc);
        }
        return "the entry's DISCID (" + Joined(entry.freedbIds) +
               ") does not name the disc's freedb ID " + disc.freedbId;
    }
    return "no medium holds the disc ID " + disc.musicBrainzId + " or has its " + tracks +
           " with their lengths (within " + std::to_string(kTrackLengthToleranceMs / 1000) +
           " s each)";
}

// What --force does, or would do, about a disc nothing matched: `forcible` tells whether some
// medium of the releases asked for has the disc's number of tracks.
std::string ForceNote(const TitleSource& source, const DiscIdentity& disc, bool force,
                      bool forcible) {
    if (forcible) {
        return "refused (--force takes it anyway)";
    }
    if (source.releases.empty()) {
        return force ? "--force has nothing to take" : "refused";
    }
    return (force ? "--force takes nothing: " : "refused, and --force would take nothing: ") +
           std::string("no medium has the disc's ") + std::to_string(disc.toc.TrackCount()) +
           " tracks";
}

MatchResult Decide(std::vector<Candidate> candidates, std::vector<RefusedCandidate> refused) {
    MatchResult result;
    result.verdict = candidates.size() == 1 ? MatchVerdict::kChosen : MatchVerdict::kSeveral;
    result.candidates = std::move(candidates);
    result.refused = std::move(refused);
    return result;
}

}  // namespace

bool TimingsAgree(const Medium& medium, const disc::TableOfContents& toc) {
    const int count = toc.TrackCount();
    if (medium.trackCount != count || static_cast<int>(medium.tracks.size()) != count ||
        static_cast<int>(toc.offsets.size()) != count) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const std::int64_t discMs = DiscTrackMs(toc, static_cast<std::size_t>(i));
        const auto& length = medium.tracks[i].lengthMs;
        if (!length ||
            LengthGapMs(*length, discMs) > static_cast<std::uint64_t>(kTrackLengthToleranceMs)) {
            return false;
        }
    }
    return true;
}

MatchResult MatchDisc(const TitleSource& source, const DiscIdentity& disc,
                      const MatchRequest& request) {
    std::vector<std::size_t> releases;
    for (std::size_t r = 0; r < source.releases.size(); ++r) {
        if (request.releaseId.empty() || source.releases[r].id == request.releaseId) {
            releases.push_back(r);
        }
    }
    MatchResult none;
    if (!request.releaseId.empty() && releases.empty()) {
        none.reason = OfEntries(source) ? "no entry is " + request.releaseId
                                        : "no release has the MBID " + request.releaseId;
        return none;
    }
    std::vector<Candidate> found;
    std::vector<RefusedCandidate> refused;
    for (const std::size_t r : releases) {
        if (const auto best = BestMedium(source, r, disc)) {
            found.push_back(*best);
        } else if (!source.releases[r].freedbIds.empty()) {
            refused.push_back({r, EntryRefusal(source.releases[r], disc)});
        }
    }
    if (std::any_of(found.begin(), found.end(), [](const Candidate& c) { return ById(c.by); })) {
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [](const Candidate& c) { return !ById(c.by); }),
                    found.end());
    }
    if (!found.empty()) {
        return Decide(found, std::move(refused));
    }
    for (const std::size_t r : releases) {
        if (const auto forced = ForcedMedium(source, r, disc)) {
            found.push_back(*forced);
        }
    }
    if (request.force && !found.empty()) {
        return Decide(found, std::move(refused));
    }
    none.reason = NoMatchReason(source, disc, refused) + "; " +
                  ForceNote(source, disc, request.force, !found.empty());
    none.refused = std::move(refused);
    if (UnknownToTheService(source)) {
        none.reason += ". To add the disc to MusicBrainz, open its look-up address: " +
                       disc::AttachAddress(disc.toc, disc.musicBrainzId);
    }
    return none;
}

}  // namespace cdafields::titles
