// The freedb (CDDB) disc ID of a table of contents.
#pragma once

#include <cstdint>
#include <string>

#include "disc/table_of_contents.h"

namespace cdafields::disc {

// ((n mod 255) << 24) | (t << 8) | track count, where n sums the decimal digits of each
// offset's whole seconds and t is the lead-out's whole seconds less the first track's.
std::uint32_t FreedbId(const TableOfContents& toc);

// The ID as 8 lower-case hex digits.
std::string FreedbIdText(const TableOfContents& toc);

}  // namespace cdafields::disc
