#include "titles/release_matching.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace cdafields::titles {

namespace {

constexpr std::int64_t kFramesPerSecond = 75;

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

std::optional<Candidate> ForcedMedium(const TitleSource& source, std::size_t r,
                                      const DiscIdentity& disc) {
    const auto& media = source.releases[r].media;
    if (media.empty()) {
        return std::nullopt;
    }
    const auto same = std::find_if(media.begin(), media.end(), [&](const Medium& medium) {
        return medium.trackCount == disc.toc.TrackCount();
    });
    const std::size_t m = same != media.end() ? static_cast<std::size_t>(same - media.begin()) : 0;
    return Candidate{r, m, MatchedBy::kForced};
}

std::string NoMatchReason(const TitleSource& source, const DiscIdentity& disc) {
    if (source.kind == SourceKind::kNotFound) {
        return "the document is the web service's answer that it has no release for that disc";
    }
    if (source.releases.empty()) {
        return "the document holds no release";
    }
    if (source.kind == SourceKind::kXmcdEntry) {
        if (disc.freedbId.empty()) {
            return "an enhanced CD's freedb ID cannot be had from its track files, so the "
                   "entry's DISCID cannot be checked";
        }
        std::string ids;
        for (const std::string& id : source.releases.front().freedbIds) {
            ids += (ids.empty() ? "" : ", ") + id;
        }
        return "the entry's DISCID (" + ids + ") does not name the disc's freedb ID " +
               disc.freedbId + " with its " + std::to_string(disc.toc.TrackCount()) + " tracks";
    }
    return "no medium holds the disc ID " + disc.musicBrainzId + " or has its " +
           std::to_string(disc.toc.TrackCount()) + " tracks with their lengths (within " +
           std::to_string(kTrackLengthToleranceMs / 1000) + " s each)";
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
        const std::int64_t end = i + 1 < count ? toc.offsets[i + 1] : toc.leadOut;
        const std::int64_t discMs = (end - toc.offsets[i]) * 1000 / kFramesPerSecond;
        const auto& length = medium.tracks[i].lengthMs;
        if (!length || std::llabs(*length - discMs) > kTrackLengthToleranceMs) {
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
    if (request.force) {
        for (const std::size_t r : releases) {
            if (const auto forced = ForcedMedium(source, r, disc)) {
                found.push_back(*forced);
            }
        }
        if (!found.empty()) {
            return Decide(found);
        }
    }
    none.reason = NoMatchReason(source, disc);
    return none;
}

}  // namespace cdafields::titles
