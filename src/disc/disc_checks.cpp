#include "disc/disc_checks.h"

#include <cstdint>
#include <cstdio>

namespace cdafields::disc {

namespace {

std::string Named(const DiscTrack& track) {
    return "track " + std::to_string(track.track) + " (" + track.file + ")";
}

std::int64_t Offset(const DiscTrack& track) {
    return track.sectorStart + kPregapFrames;
}

std::int64_t End(const DiscTrack& track) {
    return static_cast<std::int64_t>(track.sectorStart) + track.lengthFrames;
}

std::string InconsistentRecord(const DiscFiles& disc) {
    for (const DiscTrack& track : disc.tracks) {
        if (RedBookFrames(track.redBookStart) != Offset(track)) {
            const RedBookTime& t = track.redBookStart;
            char start[48];
            std::snprintf(start, sizeof start, "%02d:%02d.%02d", t.minute, t.second, t.frame);
            return Named(track) + ": its Red-Book start " + start + " is not its sector start " +
                   std::to_string(track.sectorStart) + " + 150: the record is inconsistent";
        }
    }
    return "";
}

std::string TrackClaimedTwice(const DiscFiles& disc) {
    for (std::size_t i = 1; i < disc.tracks.size(); ++i) {
        if (disc.tracks[i].track == disc.tracks[i - 1].track) {
            return "track " + std::to_string(disc.tracks[i].track) + " is claimed by two files, " +
                   disc.tracks[i - 1].file + " and " + disc.tracks[i].file;
        }
    }
    return "";
}

std::string FirstTrackNotOne(const DiscFiles& disc) {
    const int first = disc.tracks.front().track;
    if (first == 1) {
        return "";
    }
    return "the first track is " + std::to_string(first) +
           ", not 1 (track 1 may be a data track, which has no track file)";
}

std::string MissingTrack(const DiscFiles& disc) {
    for (std::size_t i = 1; i < disc.tracks.size(); ++i) {
        if (disc.tracks[i].track != disc.tracks[i - 1].track + 1) {
            return "track " + std::to_string(disc.tracks[i - 1].track + 1) + " is missing";
        }
    }
    return "";
}

std::string OverlapOrHole(const DiscFiles& disc) {
    for (std::size_t i = 1; i < disc.tracks.size(); ++i) {
        const DiscTrack& before = disc.tracks[i - 1];
        const DiscTrack& after = disc.tracks[i];
        const std::int64_t end = End(before);
        const std::string pair =
            "tracks " + std::to_string(before.track) + " and " + std::to_string(after.track);
        if (after.sectorStart < end) {
            return pair + " overlap: track " + std::to_string(before.track) + " ends at sector " +
                   std::to_string(end) + ", track " + std::to_string(after.track) + " starts at " +
                   std::to_string(after.sectorStart);
        }
        if (after.sectorStart > end) {
            return pair + " leave a hole of " + std::to_string(after.sectorStart - end) +
                   " frames between them";
        }
    }
    return "";
}

std::string LeadOutPastEveryCd(std::int64_t leadOut) {
    if (leadOut <= kLongestLeadOut) {
        return "";
    }
    return "the lead-out at " + FramesText(leadOut) +
           " is past 100 minutes: no CD holds this table of contents";
}

}  // namespace

std::string NotATrack(const DiscTrack& track) {
    std::string why;
    if (track.track < 1 || track.track > kMaxTrackNumber) {
        why = "track number " + std::to_string(track.track);
    } else if (track.lengthFrames <= 0) {
        why = "length " + std::to_string(track.lengthFrames) + " frames";
    } else if (track.sectorStart < 0) {
        why = "start sector " + std::to_string(track.sectorStart);
    } else {
        return "";
    }
    return why + ": not a track of any disc";
}

DiscVerdict CheckDisc(const DiscFiles& disc, bool enhanced) {
    if (disc.tracks.empty()) {
        return {"no track files", {}};
    }
    for (auto rule :
         {InconsistentRecord, TrackClaimedTwice, FirstTrackNotOne, MissingTrack, OverlapOrHole}) {
        std::string fault = rule(disc);
        if (!fault.empty()) {
            return {fault, {}};
        }
    }
    TableOfContents toc;
    toc.firstTrack = disc.tracks.front().track;
    toc.lastTrack = disc.tracks.back().track;
    toc.leadOut = End(disc.tracks.back()) + kPregapFrames;
    for (const DiscTrack& track : disc.tracks) {
        toc.offsets.push_back(Offset(track));
    }
    std::string fault = LeadOutPastEveryCd(toc.leadOut);
    if (!fault.empty()) {
        return {fault, {}};
    }
    if (enhanced) {
        toc.leadOut -= kEnhancedGapFrames;
        if (toc.leadOut <= toc.offsets.back()) {
            return {
                "with --enhanced the lead-out would come before the last track starts: "
                "the last track is shorter than the 11400 frames taken off",
                {}};
        }
    }
    return {"", toc};
}

}  // namespace cdafields::disc
