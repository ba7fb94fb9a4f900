// Field 7: the track's raw audio size, from its sector count.
#pragma once

#include <cstdint>

#include "track/track_record.h"

namespace cdafields {

// `numerator` / 2^`shift`, rounded to the nearest integer, ties to the even one; the same
// rule for negative values, so it is symmetric about zero.
std::int64_t DivideRoundHalfEven(std::int64_t numerator, unsigned shift);

// A FieldProducer: 2352 x lengthSectors in unit 0 "bytes", 1 "kbytes" or 2 "Mbytes".
std::int32_t AudioDataSizeProducer(const TrackRecord& record, std::int32_t unitIndex,
                                   std::int32_t maxlen, void* fieldValue);

}  // namespace cdafields
