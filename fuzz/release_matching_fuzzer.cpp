// libFuzzer target: which release and medium of a document are a disc's, as `cdainfo --disc
// --from` decides. The input is three lines and a document:
//   OFFSET... LEAD-OUT             the disc's table of contents, in frames
//   MUSICBRAINZ-ID FREEDB-ID       "-" for an ID that cannot be had
//   [force] [release=MBID]         the options
//   DOCUMENT                       a web-service JSON document or an xmcd entry
// A table of contents that no whole disc can have, or bytes that are no document, are passed
// over. Every choice MatchDisc makes, and every xmcd entry it refuses, is checked against the
// reference below, which keeps every number exact in 128 bits, so that a length a document
// writes (any up to 2^63 - 1 ms) cannot make a medium seem nearer than it is.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "disc/disc_track.h"
#include "titles/release_matching.h"
#include "titles/title_source.h"

namespace {

using namespace cdafields;
using titles::Candidate;
using titles::MatchedBy;
using titles::MatchVerdict;

__extension__ typedef __int128 Wide;

struct Input {
    titles::DiscIdentity disc;
    titles::MatchRequest request;
    std::string document;
};

// The next line of `bytes` from `at`, without its line break.
std::string NextLine(const std::string& bytes, std::size_t& at) {
    const std::size_t end = bytes.find('\n', at);
    const std::string line =
        bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? bytes.size() : end + 1;
    return line;
}

// A table of contents CheckDisc could give: tracks 1 to at most 99, each starting after the
// one before and past the pre-gap, the lead-out after the last and within 100 minutes.
bool ReadDisc(const std::string& line, disc::TableOfContents& toc) {
    std::istringstream words(line);
    std::vector<std::int64_t> frames;
    for (std::int64_t n = 0; words >> n;) {
        frames.push_back(n);
    }
    if (!words.eof() || frames.size() < 2 || frames.size() > 100 ||
        frames.front() < disc::kPregapFrames || frames.back() > disc::kLongestLeadOut) {
        return false;
    }
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (frames[i] <= frames[i - 1]) {
            return false;
        }
    }
    toc.leadOut = frames.back();
    frames.pop_back();
    toc.offsets = frames;
    toc.lastTrack = static_cast<int>(frames.size());
    return true;
}

std::optional<Input> ReadInput(const std::string& bytes) {
    Input input;
    std::size_t at = 0;
    if (!ReadDisc(NextLine(bytes, at), input.disc.toc)) {
        return std::nullopt;
    }
    std::istringstream ids(NextLine(bytes, at));
    if (!(ids >> input.disc.musicBrainzId >> input.disc.freedbId)) {
        return std::nullopt;
    }
    for (std::string* id : {&input.disc.musicBrainzId, &input.disc.freedbId}) {
        if (*id == "-") {
            id->clear();
        }
    }
    std::istringstream options(NextLine(bytes, at));
    for (std::string word; options >> word;) {
        if (word == "force") {
            input.request.force = true;
        } else if (word.rfind("release=", 0) == 0) {
            input.request.releaseId = word.substr(8);
        } else {
            return std::nullopt;
        }
    }
    input.document = bytes.substr(at);
    return input;
}

// The rules of MatchDisc, written for plainness: every match of every medium first, then the
// choice among them.
namespace reference {

constexpr Wide kToleranceMs = 3000;
// An xmcd entry's timings: each offset within a second, the stated length within two seconds
// of the lead-out's whole seconds.
constexpr Wide kOffsetToleranceFrames = 75;
constexpr Wide kLengthToleranceSeconds = 2;
// Totals from here on are equal, as the contract says.
constexpr Wide kFarthest = std::numeric_limits<std::uint64_t>::max();

Wide DiscTrackMs(const disc::TableOfContents& toc, std::size_t i) {
    const Wide end = i + 1 < toc.offsets.size() ? toc.offsets[i + 1] : toc.leadOut;
    return (end - toc.offsets[i]) * 1000 / disc::kFramesPerSecond;
}

Wide Gap(std::int64_t length, Wide discMs) {
    const Wide gap = Wide(length) - discMs;
    return gap < 0 ? -gap : gap;
}

bool EveryTrackWithinTolerance(const titles::Medium& medium, const disc::TableOfContents& toc) {
    const std::size_t count = toc.offsets.size();
    if (static_cast<std::size_t>(medium.trackCount) != count || medium.tracks.size() != count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const auto& length = medium.tracks[i].lengthMs;
        if (!length || Gap(*length, DiscTrackMs(toc, i)) > kToleranceMs) {
            return false;
        }
    }
    return true;
}

Wide Apart(Wide a, Wide b) {
    return a > b ? a - b : b - a;
}

bool EntryTimingsAgree(const titles::Medium& medium, const disc::TableOfContents& toc) {
    if (medium.frameOffsets.size() != toc.offsets.size() || !medium.lengthSeconds) {
        return false;
    }
    for (std::size_t i = 0; i < toc.offsets.size(); ++i) {
        if (Apart(medium.frameOffsets[i], toc.offsets[i]) > kOffsetToleranceFrames) {
            return false;
        }
    }
    return Apart(*medium.lengthSeconds, toc.leadOut / disc::kFramesPerSecond) <=
           kLengthToleranceSeconds;
}

bool Holds(const std::vector<std::string>& ids, const std::string& id) {
    for (const std::string& each : ids) {
        if (each == id) {
            return true;
        }
    }
    return false;
}

std::optional<MatchedBy> MatchOf(const titles::Release& release, const titles::Medium& medium,
                                 const titles::DiscIdentity& disc) {
    for (const titles::AttachedDisc& attached : medium.discs) {
        if (!disc.musicBrainzId.empty() && attached.id == disc.musicBrainzId) {
            return MatchedBy::kDiscId;
        }
    }
    if (!disc.freedbId.empty() && Holds(release.freedbIds, disc.freedbId) &&
        static_cast<std::size_t>(medium.trackCount) == disc.toc.offsets.size() &&
        EntryTimingsAgree(medium, disc.toc)) {
        return MatchedBy::kFreedbId;
    }
    if (release.freedbIds.empty() && EveryTrackWithinTolerance(medium, disc.toc)) {
        return MatchedBy::kTimings;
    }
    return std::nullopt;
}

bool ById(MatchedBy by) {
    return by == MatchedBy::kDiscId || by == MatchedBy::kFreedbId;
}

Wide Distance(const titles::Medium& medium, const disc::TableOfContents& toc) {
    Wide total = 0;
    for (std::size_t i = 0; i < medium.tracks.size() && i < toc.offsets.size(); ++i) {
        if (const auto& length = medium.tracks[i].lengthMs) {
            total += Gap(*length, DiscTrackMs(toc, i));
        }
    }
    return total < kFarthest ? total : kFarthest;
}

struct Choice {
    MatchVerdict verdict = MatchVerdict::kNone;
    std::vector<Candidate> candidates;
    std::vector<std::size_t> refused;  // the xmcd entries asked for that match by nothing
};

Choice Decide(const std::vector<Candidate>& candidates, const std::vector<std::size_t>& refused) {
    if (candidates.empty()) {
        return {MatchVerdict::kNone, {}, refused};
    }
    return {candidates.size() == 1 ? MatchVerdict::kChosen : MatchVerdict::kSeveral, candidates,
            refused};
}

Choice Match(const titles::TitleSource& source, const titles::DiscIdentity& disc,
             const titles::MatchRequest& request) {
    std::vector<std::size_t> asked;
    for (std::size_t r = 0; r < source.releases.size(); ++r) {
        if (request.releaseId.empty() || source.releases[r].id == request.releaseId) {
            asked.push_back(r);
        }
    }
    std::vector<Candidate> byId;
    std::vector<Candidate> byTimings;
    std::vector<Candidate> forced;
    std::vector<std::size_t> refused;
    for (const std::size_t r : asked) {
        const titles::Release& release = source.releases[r];
        std::optional<Candidate> firstById;
        std::optional<Candidate> firstByTimings;
        std::optional<Candidate> nearest;
        Wide nearestDistance = 0;
        for (std::size_t m = 0; m < release.media.size(); ++m) {
            const titles::Medium& medium = release.media[m];
            const auto by = MatchOf(release, medium, disc);
            if (by && ById(*by) && !firstById) {
                firstById = Candidate{r, m, *by};
            }
            if (by && !ById(*by) && !firstByTimings) {
                firstByTimings = Candidate{r, m, *by};
            }
            if (static_cast<std::size_t>(medium.trackCount) == disc.toc.offsets.size()) {
                const Wide distance = Distance(medium, disc.toc);
                if (!nearest || distance < nearestDistance) {
                    nearest = Candidate{r, m, MatchedBy::kForced};
                    nearestDistance = distance;
                }
            }
        }
        if (firstById) {
            byId.push_back(*firstById);
        } else if (firstByTimings) {
            byTimings.push_back(*firstByTimings);
        } else if (!release.freedbIds.empty()) {
            refused.push_back(r);
        }
        if (nearest) {
            forced.push_back(*nearest);
        }
    }
    if (!byId.empty()) {
        return Decide(byId, refused);
    }
    if (!byTimings.empty()) {
        return Decide(byTimings, refused);
    }
    return Decide(request.force ? forced : std::vector<Candidate>{}, refused);
}

}  // namespace reference

const char* VerdictName(MatchVerdict verdict) {
    switch (verdict) {
        case MatchVerdict::kChosen:
            return "chosen";
        case MatchVerdict::kSeveral:
            return "several";
        case MatchVerdict::kNone:
            break;
    }
    return "none";
}

void PrintCandidates(const char* whose, const std::vector<Candidate>& candidates) {
    std::fprintf(stderr, "%s:", whose);
    for (const Candidate& c : candidates) {
        std::fprintf(stderr, " release %zu medium %zu by %d;", c.release, c.medium,
                     static_cast<int>(c.by));
    }
    std::fprintf(stderr, "\n");
}

[[noreturn]] void Differ(const titles::MatchResult& got, const reference::Choice& want) {
    std::fprintf(stderr, "MatchDisc says %s, the reference %s\n", VerdictName(got.verdict),
                 VerdictName(want.verdict));
    PrintCandidates("MatchDisc", got.candidates);
    PrintCandidates("reference", want.candidates);
    std::fprintf(stderr, "refused: MatchDisc %zu, the reference %zu\n", got.refused.size(),
                 want.refused.size());
    std::abort();
}

bool Same(const Candidate& a, const Candidate& b) {
    return a.release == b.release && a.medium == b.medium && a.by == b.by;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = ReadInput(std::string(reinterpret_cast<const char*>(data), size));
    if (!input) {
        return 0;
    }
    const titles::TitleSourceResult parsed = titles::ParseTitleSource(input->document);
    if (!parsed.error.empty()) {
        return 0;
    }
    const titles::MatchResult got = titles::MatchDisc(parsed.source, input->disc, input->request);
    const reference::Choice want = reference::Match(parsed.source, input->disc, input->request);
    if (got.verdict != want.verdict || got.candidates.size() != want.candidates.size()) {
        Differ(got, want);
    }
    for (std::size_t i = 0; i < want.candidates.size(); ++i) {
        if (!Same(got.candidates[i], want.candidates[i])) {
            Differ(got, want);
        }
    }
    if (got.refused.size() != want.refused.size()) {
        Differ(got, want);
    }
    for (std::size_t i = 0; i < want.refused.size(); ++i) {
        if (got.refused[i].release != want.refused[i] || got.refused[i].why.empty()) {
            Differ(got, want);
        }
    }
    if (got.verdict == MatchVerdict::kNone && got.reason.empty()) {
        std::fprintf(stderr, "no match and no reason\n");
        std::abort();
    }
    return 0;
}
