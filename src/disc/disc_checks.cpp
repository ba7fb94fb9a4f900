/*
 * Puts one disc's track files through a chain of rules and stops at the first one broken, whose
 * message becomes the verdict's fault. Rules on single records and on neighbouring tracks run
 * first, because the table of contents built next takes the tracks as a gapless run from track 1.
 * The serial is then compared with sums over that table to prove that no file is lacking. An empty
 * string means "no fault" throughout. The tracks must already be sorted by number, as
 * GroupBySerial leaves them.
 */
#include "disc/disc_checks.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "disc/disc_serial.h"

namespace cdafields::disc {

namespace {

std::string Named(const DiscTrack& track) {
    return "track " + std::to_string(track.track) + " (" + track.file + ")";
}

// RedBookFrames gives -1 for an impossible time. That never equals an offset, which is at least
// 150 for a record that passed NotATrack, so such a time is refused here too. Sector 0 matches
// 00:02.00, which is 150 frames.
std::string InconsistentRecord(const DiscFiles& disc) {
    for (const DiscTrack& track : disc.tracks) {
        if (RedBookFrames(track.redBookStart) != TrackOffset(track)) {
            const RedBookTime& t = track.redBookStart;
            char start[48];
            std::snprintf(start, sizeof start, "%02d:%02d.%02d", t.minute, t.second, t.frame);
            return Named(track) + ": its Red-Book start " + start + " is not its sector start " +
                   std::to_string(track.sectorStart) + " + 150: the record is inconsistent";
        }
    }
    return "";
}

// Comparing neighbours is enough because the tracks are sorted by number. This has to run before
// MissingTrack, which would take the pair 3, 3 for a gap and report track 4 as missing.
std::string TrackClaimedTwice(const DiscFiles& disc) {
    for (std::size_t i = 1; i < disc.tracks.size(); ++i) {
        if (disc.tracks[i].track == disc.tracks[i - 1].track) {
            return "track " + std::to_string(disc.tracks[i].track) + " is claimed by two files, " +
                   disc.tracks[i - 1].file + " and " + disc.tracks[i].file;
        }
    }
    return "";
}

// Needs at least one track; CheckDisc refuses an empty disc before calling it.
std::string FirstTrackNotOne(const DiscFiles& disc) {
    const int first = disc.tracks.front().track;
    if (first == 1) {
        return "";
    }
    // Files left behind are far likelier than a data track, which can only be track 1: the
    // likely cause first, then what a data track would still leave missing.
    if (first == 2) {
        return "the first track is 2, not 1: the file of track 1 is missing (copy it beside "
               "these), or track 1 is a data track, which has no track file";
    }
    // With a first track of 5, `before` is 4: either the files of 1 to 4 are missing, or track 1
    // is data and those of 2 to 4 are.
    const std::string before = std::to_string(first - 1);
    return "the first track is " + std::to_string(first) + ", not 1: the files of tracks 1 to " +
           before +
           " are missing (copy them beside these), or track 1 is a data track, which has no "
           "track file, and those of tracks 2 to " +
           before + " are missing";
}

// Names only the first number of the first gap: 3 followed by 6 reports track 4.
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
        // Both sides count sectors without the pre-gap, so they compare directly: a track at
        // sector 0 of 1000 frames needs the next one to start at exactly 1000.
        const std::int64_t end = TrackEnd(before);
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
    // The limit is 450000 frames, and a lead-out of exactly that still passes.
    if (leadOut <= kLongestLeadOut) {
        return "";
    }
    return "the lead-out at " + FramesText(leadOut) +
           " is past 100 minutes: no CD holds this table of contents";
}

std::string TracksText(std::size_t count) {
    return count == 1 ? std::string("this track") : "these " + std::to_string(count) + " tracks";
}

// Why the serial is not the checksum of the files' tracks, as far as the arithmetic tells.
// Every track the files lack would start at or after their end, and a term grows with its
// address: a sum short by less than the end's term, or above the serial, is no disc's.
std::string WhyNotWhole(const DiscFiles& disc, const TableOfContents& toc) {
    // Empty for one or two tracks. Their serial also counts the disc's length, so a difference of
    // sums would say nothing about missing tracks.
    const std::optional<std::uint32_t> sum = SerialOfStarts(toc.offsets);
    if (!sum) {
        return "not the whole disc: the serial is not the checksum of " +
               TracksText(toc.offsets.size()) + " alone";
    }
    // No wrap in the 32-bit sum: with the lead-out within 100 minutes, 99 terms stay below 2^30.
    const std::int64_t shortBy = static_cast<std::int64_t>(disc.serial) - *sum;
    // The lead-out counts the pre-gap as the offsets do, so this is just what a further track
    // starting where the files end would add to the serial.
    const std::int64_t endTerm = SerialTerm(toc.leadOut);
    if (shortBy == endTerm) {
        return "not the whole disc: one more track starts at " + FramesText(toc.leadOut) +
               ", where these files end: either the last track's file is missing (copy it), or "
               "the disc is an enhanced CD whose data track starts there (then give --enhanced)";
    }
    if (shortBy > endTerm) {
        return "not the whole disc: tracks are missing after track " +
               std::to_string(toc.lastTrack);
    }
    return "not the whole disc: these files do not come from one disc as Windows names it: "
           "edited, or made by another program";
}

DiscVerdict Refused(std::string fault) {
    return {std::move(fault), {}, {}, 0};
}

DiscVerdict Proved(std::string whole, std::int64_t dataTrackOffset) {
    return {"", std::move(whole), {}, dataTrackOffset};
}

// Whether the serial proves that the files make the whole disc, with `enhanced` an enhanced
// CD's audio session followed by its data track where the files end. The verdict has no table
// yet: the caller still has rules to apply to it.
DiscVerdict ProveWhole(const DiscFiles& disc, const TableOfContents& toc, bool enhanced) {
    const std::size_t count = toc.offsets.size();
    // DiscSerial rather than SerialOfStarts, so that discs of one or two tracks can be proved as
    // well: for them it adds the length terms.
    const bool alone = DiscSerial(toc.offsets, toc.leadOut) == disc.serial;
    if (!enhanced) {
        if (!alone) {
            return Refused(WhyNotWhole(disc, toc));
        }
        return Proved("whole disc: the serial is the checksum of " + TracksText(count), 0);
    }
    if (count == 1) {
        return Refused(
            "--enhanced cannot be proved with one audio track: the serial of a disc of two "
            "tracks counts the data track's length, which no track file holds");
    }
    // The data track counts in the serial like any other track, by its start, which is where the
    // audio files end. Two audio tracks thus make a list of three, for which SerialOfStarts has a
    // value.
    std::vector<std::int64_t> withDataTrack = toc.offsets;
    withDataTrack.push_back(toc.leadOut);
    if (SerialOfStarts(withDataTrack) == disc.serial) {
        return Proved("whole disc: the serial is the checksum of " + TracksText(count) +
                          " and a data track starting at " + FramesText(toc.leadOut),
                      toc.leadOut);
    }
    // Tested after the sum with a data track, so that the user learns the files are whole without
    // the option.
    if (alone) {
        return Refused("--enhanced does not apply: the serial is the checksum of " +
                       TracksText(count) + " alone, so no data track follows them");
    }
    // WhyNotWhole cannot suggest --enhanced here: a serial short by exactly the end's term would
    // have matched the sum with the data track above.
    return Refused(
        "--enhanced does not apply: the serial shows no data track where these files end (" +
        WhyNotWhole(disc, toc) + ")");
}

}  // namespace

// Reports the first failing field only. The later rules rely on these bounds: a positive length
// puts each track's end after its start, and a start of 0 or more keeps every offset at 150 or
// above.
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
        return Refused("no track files");
    }
    // The order matters: each rule may assume that the earlier ones hold, and the first fault
    // found is the one the user sees.
    for (auto rule :
         {InconsistentRecord, TrackClaimedTwice, FirstTrackNotOne, MissingTrack, OverlapOrHole}) {
        std::string fault = rule(disc);
        if (!fault.empty()) {
            return Refused(fault);
        }
    }
    TableOfContents toc;
    toc.firstTrack = disc.tracks.front().track;
    toc.lastTrack = disc.tracks.back().track;
    // TrackEnd leaves the pre-gap out while the offsets count it, so it is added here: a last
    // track at sector 10000 of 5000 frames gives a lead-out of 15150.
    toc.leadOut = TrackEnd(disc.tracks.back()) + kPregapFrames;
    for (const DiscTrack& track : disc.tracks) {
        toc.offsets.push_back(TrackOffset(track));
    }
    // Must come before ProveWhole, since WhyNotWhole relies on this limit for its sum not to wrap.
    std::string fault = LeadOutPastEveryCd(toc.leadOut);
    if (!fault.empty()) {
        return Refused(fault);
    }
    DiscVerdict verdict = ProveWhole(disc, toc, enhanced);
    if (!verdict.fault.empty()) {
        return verdict;
    }
    // Only after the proof, which needs the lead-out where the files end, as that is where the
    // data track starts. The verdict's dataTrackOffset keeps that unreduced value.
    if (enhanced) {
        toc.leadOut -= kEnhancedGapFrames;
        // A last track at offset 10150 with 11400 frames brings the lead-out back to 10150 and is
        // refused; 11401 frames would pass.
        if (toc.leadOut <= toc.offsets.back()) {
            return Refused(
                "with --enhanced the lead-out would come before the last track starts: the last "
                "track is shorter than the 11400 frames taken off");
        }
    }
    verdict.toc = toc;
    return verdict;
}

}  // namespace cdafields::disc
