#include "disc/disc_serial.h"

#include "disc/disc_track.h"

namespace cdafields::disc {

namespace {

constexpr std::int64_t kFramesPerMinute = 60 * kFramesPerSecond;
// Below three tracks the sum alone would tell too few discs apart.
constexpr std::size_t kFewestTracksWithoutLength = 3;

}  // namespace

std::uint32_t SerialTerm(std::int64_t offset) {
    const auto minute = static_cast<std::uint32_t>(offset / kFramesPerMinute);
    const auto second = static_cast<std::uint32_t>(offset / kFramesPerSecond % 60);
    const auto frame = static_cast<std::uint32_t>(offset % kFramesPerSecond);
    return (minute << 16) + (second << 8) + frame;
}

std::uint32_t DiscSerial(const std::vector<std::int64_t>& offsets, std::int64_t leadOut) {
    std::uint32_t serial = 0;
    for (const std::int64_t offset : offsets) {
        serial += SerialTerm(offset);
    }
    if (!offsets.empty() && offsets.size() < kFewestTracksWithoutLength) {
        serial += static_cast<std::uint32_t>(offsets.front() % kFramesPerSecond);
        serial += static_cast<std::uint32_t>(leadOut - offsets.front());
    }
    return serial;
}

}  // namespace cdafields::disc
