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

std::optional<MatchedBy> MediumMatch(const Release& release, const Medium& medium,
                                     const DiscIdentity& disc) {
    for (const AttachedDisc& attached : medium.discs) {
        if (!disc.musicBrainzId.empty() && attached.id == disc.musicBrainzId) {
            return MatchedBy::kDiscId;
        }
    }
    const auto& ids = release.freedbIds;
    if (!disc.freedbId.empty() && std::find(ids.begin(), ids.end(), disc.freedbId) != ids.end() &&
        medium.trackCount == disc.toc.TrackCount()) {
        return MatchedBy::kFreedbId;
    }
    if (release.freedbIds.empty() && TimingsAgree(medium, disc.toc)) {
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
            break;
    }
    return false;
}

std::string NoMatchReason(const TitleSource& source, const DiscIdentity& disc) {
    if (source.kind == SourceKind::kNotFound) {
        return "the document is the web service's answer that it has no release for that disc";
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
        const auto& ids = entry.freedbIds;
        if (std::find(ids.begin(), ids.end(), disc.freedbId) != ids.end()) {
            const int titled = entry.media.empty() ? 0 : entry.media.front().trackCount;
            return "the entry's DISCID names the disc's freedb ID " + disc.freedbId +
                   ", but the entry has " + std::to_string(titled) +
                   " track titles for the disc's " + tracks;
        }
        std::string listed;
        for (const std::string& id : ids) {
            listed += (listed.empty() ? "" : ", ") + id;
        }
        return "the entry's DISCID (" + listed + ") does not name the disc's freedb ID " +
               disc.freedbId;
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

MatchResult Decide(std::vector<Candidate> candidates) {
    MatchResult result;
    result.verdict = candidates.size() == 1 ? MatchVerdict::kChosen : MatchVerdict::kSeveral;
    result.candidates = std::move(candidates);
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
        none.reason = "no release has the MBID " + request.releaseId;
        return none;
    }
    std::vector<Candidate> found;
    for (const std::size_t r : releases) {
        if (const auto best = BestMedium(source, r, disc)) {
            found.push_back(*best);
        }
    }
    if (std::any_of(found.begin(), found.end(), [](const Candidate& c) { return ById(c.by); })) {
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [](const Candidate& c) { return !ById(c.by); }),
                    found.end());
    }
    if (!found.empty()) {
        return Decide(found);
    }
    for (const std::size_t r : releases) {
        if (const auto forced = ForcedMedium(source, r, disc)) {
            found.push_back(*forced);
        }
    }
    if (request.force && !found.empty()) {
        return Decide(found);
    }
    none.reason =
        NoMatchReason(source, disc) + "; " + ForceNote(source, disc, request.force, !found.empty());
    if (UnknownToTheService(source)) {
        none.reason += ". To add the disc to MusicBrainz, open its look-up address: " +
                       disc::AttachAddress(disc.toc, disc.musicBrainzId);
    }
    return none;
}

}  // namespace cdafields::titles
