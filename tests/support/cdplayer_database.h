// A made-up CD player database of a given size, for measuring lookups in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testing_support {

// Writes to `path` a database of at least `size` bytes as the platform writes one: CRLF line
// ends, one section per disc, each with an artist, a title, a track count and twelve track
// titles ("N=Track N+1 of Disc D"). Disc serials are volume serial numbers, as good as random:
// here from a fixed generator, so the same size gives the same file. Answers the serial of the
// last disc, whose twelfth track is the file's last line. `sectionSize`, when not 0: each
// disc's track titles run on with words ("... of Disc D, part one, ...") until its section
// is about that many bytes, as sections with real titles are (1 KB makes a thousand discs a
// megabyte).
std::uint32_t WriteCdPlayerDatabase(const std::string& path, std::size_t size,
                                    std::size_t sectionSize = 0);

}  // namespace testing_support
