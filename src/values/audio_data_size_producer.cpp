/*
 * Turns a track's sector count into a size in bytes, scaled to the asked unit by a power-of-two
 * shift. The unit index is checked before it picks the shift, so a refused unit leaves fieldValue
 * unwritten.
 */
#include "values/audio_data_size_producer.h"

#include "base/constants.h"
#include "host/value_writers.h"

namespace cdafields {

std::int64_t DivideRoundHalfEven(std::int64_t numerator, unsigned shift) {
    // Work on the magnitude so the rule is symmetric; |numerator| < 2^43 here, no overflow.
    const bool negative = numerator < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(numerator)
                                             : static_cast<std::uint64_t>(numerator);
    const std::uint64_t divisor = std::uint64_t{1} << shift;
    std::uint64_t quotient = magnitude >> shift;
    const std::uint64_t remainder = magnitude & (divisor - 1);
    const std::uint64_t half = divisor / 2;
    // At shift 10, 1536 (1.5) and 2560 (2.5) both give 2. At shift 0 remainder and half are both
    // 0, so without the shift test an odd byte count would go up by one.
    if (remainder > half || (remainder == half && shift > 0 && (quotient & 1) != 0)) {
        ++quotient;
    }
    const auto rounded = static_cast<std::int64_t>(quotient);
    return negative ? -rounded : rounded;
}

std::int32_t AudioDataSizeProducer(const TrackRecord& record, std::int32_t unitIndex, std::int32_t,
                                   void* fieldValue) {
    static constexpr unsigned kShiftByUnit[] = {0, 10, 20};  // bytes, kbytes, Mbytes
    if (unitIndex < 0 || unitIndex > 2) {
        return NoSuchField;
    }
    const std::int64_t size = kBytesPerSector * record.lengthSectors;
    WriteNumeric64(fieldValue, DivideRoundHalfEven(size, kShiftByUnit[unitIndex]));
    return Numeric64;
}

}  // namespace cdafields
