// The serial Windows gives an audio CD, which every track record of the disc carries. It is a
// checksum of the disc's whole table of contents, so it tells whether track files make the
// whole disc or only part of it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace cdafields::disc {

// What one track adds to the serial: its start address (pre-gap counted) as minutes, seconds
// and frames, M × 65536 + S × 256 + F. It grows with the address, since S < 256 and F < 256.
std::uint32_t SerialTerm(std::int64_t offset);

// The serial of a disc whose tracks start at `offsets` and whose last track ends at `leadOut`,
// both with the pre-gap counted: the sum of the tracks' terms, in 32 bits. A disc of one or two
// tracks adds two more terms, the first track's frame (F) and the disc's length in frames.
std::uint32_t DiscSerial(const std::vector<std::int64_t>& offsets, std::int64_t leadOut);

// The serial of a disc whose tracks start at `offsets`, when their starts alone give it: from
// three tracks on, the sum of their terms. Nothing for fewer tracks, whose serial counts the
// disc's length as well.
std::optional<std::uint32_t> SerialOfStarts(const std::vector<std::int64_t>& offsets);

}  // namespace cdafields::disc
