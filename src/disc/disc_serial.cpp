/*
 * Adds up one packed start address per track to get the Windows serial, with extra terms for discs
 * of fewer than three tracks. Unsigned arithmetic makes the sum wrap at 32 bits.
 */
#include "disc/disc_serial.h"

#include "disc/disc_track.h"

namespace cdafields::disc {

namespace {

constexpr std::int64_t kFramesPerMinute = 60 * kFramesPerSecond;
// Below three tracks the sum alone would tell too few discs apart.
constexpr std::size_t kFewestTracksWithoutLength = 3;

std::uint32_t SumOfTerms(const std::vector<std::int64_t>& offsets) {
    std::uint32_t sum = 0;
    for (const std::int64_t offset : offsets) {
        sum += SerialTerm(offset);
    }
    return sum;
}

}  // namespace

// Offset 20000 is 04:26.50, so its term is 4 × 65536 + 26 × 256 + 50 = 268850.
std::uint32_t SerialTerm(std::int64_t offset) {
    const auto minute = static_cast<std::uint32_t>(offset / kFramesPerMinute);
    const auto second = static_cast<std::uint32_t>(offset / kFramesPerSecond % 60);
    const auto frame = static_cast<std::uint32_t>(offset % kFramesPerSecond);
    return (minute << 16) + (second << 8) + frame;
}

std::uint32_t DiscSerial(const std::vector<std::int64_t>& offsets, std::int64_t leadOut) {
    std::uint32_t serial = SumOfTerms(offsets);
    // The emptiness test guards front(). One track at 150 with a lead-out of 15150 adds 150 % 75 =
    // 0 and a length of 15000 to its term.
    if (!offsets.empty() && offsets.size() < kFewestTracksWithoutLength) {
        serial += static_cast<std::uint32_t>(offsets.front() % kFramesPerSecond);
        serial += static_cast<std::uint32_t>(leadOut - offsets.front());
    }
    return serial;
}

std::optional<std::uint32_t> SerialOfStarts(const std::vector<std::int64_t>& offsets) {
    if (offsets.size() < kFewestTracksWithoutLength) {
        return std::nullopt;
    }
    return SumOfTerms(offsets);
}

}  // namespace cdafields::disc
