// The section of the CD player database that a release's titles make for a disc.
#pragma once

#include <cstddef>
#include <cstdint>

#include "database/disc_section.h"
#include "titles/release.h"

namespace cdafields::titles {

// The section for the disc of `trackCount` tracks whose serial is `serial`, from `medium` of
// `release`: the serial as field 8 looks it up, the release's credited artist and title, one
// title per track of the disc (`Artist / Title` for a track of another artist; empty for one
// the medium lacks).
database::DiscSection SectionOfRelease(std::uint32_t serial, std::size_t trackCount,
                                       const Release& release, const Medium& medium);

}  // namespace cdafields::titles
