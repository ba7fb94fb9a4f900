// The one maker of test discs: the track files' facts of a table of contents, each track ending
// where the next starts, every Red-Book start its sector start + 150, and the serial Windows
// gives that table. A disc meant to be partial or edited starts from one of these and loses or
// changes what its case needs, so that its serial still names the whole disc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disc/disc_grouping.h"
#include "disc/table_of_contents.h"
#include "track_builder.h"

namespace testing_support {

// The table of tracks 1.. of the given lengths in frames, the first starting at `firstOffset`.
cdafields::disc::TableOfContents TocOfLengths(const std::vector<std::int32_t>& lengths,
                                              std::int64_t firstOffset = 150);

// The disc's files, named `prefix` + the track number + ".cda".
cdafields::disc::DiscFiles DiscFilesOf(const cdafields::disc::TableOfContents& toc,
                                       const std::string& prefix = "track");

// The record of one of those tracks, as a track file holds it.
TrackBuilder TrackFileOf(const cdafields::disc::DiscTrack& track);

}  // namespace testing_support
