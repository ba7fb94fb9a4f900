/*
 * Turns a list of track lengths into a table of contents, that table into the facts of each track
 * file, and one track's facts into a record builder. Each step takes the result of the one before,
 * so positions are worked out once, in TocOfLengths, and the later steps only convert them.
 */
#include "disc_fixture.h"

#include "disc/disc_serial.h"

namespace testing_support {

namespace {

using cdafields::disc::RedBookTime;

// A second has 75 frames and a minute 4500, so 10000 frames give 2:13:25.
RedBookTime RedBookOf(std::int64_t frames) {
    return {static_cast<int>(frames / 4500), static_cast<int>(frames / 75 % 60),
            static_cast<int>(frames % 75)};
}

}  // namespace

cdafields::disc::TableOfContents TocOfLengths(const std::vector<std::int32_t>& lengths,
                                              std::int64_t firstOffset) {
    cdafields::disc::TableOfContents toc;
    toc.firstTrack = 1;
    toc.lastTrack = static_cast<int>(lengths.size());
    // The lead-out serves as the running end of the disc: lengths 300 and 400 from offset 150 give
    // offsets 150 and 450 and a lead-out of 850. With no lengths it stays at `firstOffset`.
    toc.leadOut = firstOffset;
    for (const std::int32_t length : lengths) {
        toc.offsets.push_back(toc.leadOut);
        toc.leadOut += length;
    }
    return toc;
}

cdafields::disc::DiscFiles DiscFilesOf(const cdafields::disc::TableOfContents& toc,
                                       const std::string& prefix) {
    cdafields::disc::DiscFiles disc;
    disc.serial = cdafields::disc::DiscSerial(toc.offsets, toc.leadOut);
    for (std::size_t i = 0; i < toc.offsets.size(); ++i) {
        // The last track has no next start, so it ends at the lead-out.
        const std::int64_t end = i + 1 < toc.offsets.size() ? toc.offsets[i + 1] : toc.leadOut;
        const int number = toc.firstTrack + static_cast<int>(i);
        disc.tracks.push_back({prefix + std::to_string(number) + ".cda", disc.serial, number,
                               static_cast<std::int32_t>(toc.offsets[i] - 150),
                               RedBookOf(toc.offsets[i]),
                               static_cast<std::int32_t>(end - toc.offsets[i])});
    }
    return disc;
}

// The length goes in twice, as sectors and as minutes, seconds and frames, both from
// `lengthFrames` so that they agree.
TrackBuilder TrackFileOf(const cdafields::disc::DiscTrack& track) {
    const RedBookTime length = RedBookOf(track.lengthFrames);
    TrackBuilder record;
    record.Serial(track.serial)
        .Track(static_cast<std::int16_t>(track.track))
        .StartSector(track.sectorStart)
        .LengthSectors(track.lengthFrames)
        .StartMsf(track.redBookStart.minute, track.redBookStart.second, track.redBookStart.frame)
        .LengthMsf(length.minute, length.second, length.frame);
    return record;
}

}  // namespace testing_support
