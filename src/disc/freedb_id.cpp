/*
 * Packs a checksum of the track starts, the playing time and the track count into one 32-bit ID.
 */
#include "disc/freedb_id.h"

#include <cstdio>

#include "disc/disc_track.h"

namespace cdafields::disc {

namespace {

std::uint32_t DigitSum(std::int64_t value) {
    std::uint32_t sum = 0;
    for (; value > 0; value /= 10) {
        sum += static_cast<std::uint32_t>(value % 10);
    }
    return sum;
}

}  // namespace

// Needs at least one offset. A single track at 150 with a lead-out of 15150 gives n = 2 and t =
// 202 - 2 = 200, hence 0200c801.
std::uint32_t FreedbId(const TableOfContents& toc) {
    std::uint32_t n = 0;
    for (std::int64_t offset : toc.offsets) {
        n += DigitSum(offset / kFramesPerSecond);
    }
    // Each position is cut to whole seconds before subtracting; subtracting frames first could
    // differ by one second.
    const auto t = static_cast<std::uint32_t>(toc.leadOut / kFramesPerSecond -
                                              toc.offsets.front() / kFramesPerSecond);
    return (n % 255) << 24 | t << 8 | static_cast<std::uint32_t>(toc.TrackCount());
}

std::string FreedbIdText(const TableOfContents& toc) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(FreedbId(toc)));
    return text;
}

}  // namespace cdafields::disc
