// The rules that decide whether track files make a whole disc, and its table of contents when
// they do. A disc that breaks a rule gets a fault and no table: an ID computed from it would be
// the ID of some other disc.
#pragma once

#include <cstdint>
#include <string>

#include "disc/disc_grouping.h"
#include "disc/disc_track.h"
#include "disc/table_of_contents.h"

namespace cdafields::disc {

// Why a record cannot be a track of any disc (track number outside 1 to 99, a length of 0 or
// less, a start before the disc's first sector), or empty when it can. Such a record belongs
// to no disc: the caller leaves it out of the grouping.
std::string NotATrack(const DiscTrack& track);

struct DiscVerdict {
    std::string fault;    // one line saying what is wrong; empty when the disc is whole
    std::string whole;    // when it is whole: one line saying how the serial proves it
    TableOfContents toc;  // only when `fault` is empty
    // With `enhanced`: where the data track starts, as the serial shows it (pre-gap counted).
    std::int64_t dataTrackOffset = 0;
};

// Checks the disc's tracks (each of which passed NotATrack) in this order: every record's
// Red-Book start is its sector start + 150; one file per track number; the first track is 1;
// no track number is missing; each track starts where the one before ends; the lead-out is
// within 100 minutes; the serial is the checksum of exactly these tracks (DiscSerial), so that
// no track of the disc lacks its file. A sum short of the serial by one track starting where
// the files end is the mark of a missing last track or of an enhanced CD's data track; with
// `enhanced` that data track is required, and the lead-out is put 11,400 frames earlier, where
// the databases see the end of the audio session; a last track that does not reach past those
// frames is a fault.
DiscVerdict CheckDisc(const DiscFiles& disc, bool enhanced);

}  // namespace cdafields::disc
