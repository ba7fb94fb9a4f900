// Fields 3 to 6: where a track starts and how long it plays, as text and as a time.
#pragma once

#include <cstdint>

#include "track/track_record.h"

namespace cdafields {

// Splits an hour off a Red Book minute count: minutes 60 to 255 give hour 1 and the minute
// modulo 60; the hour is never more than 1.
struct HourMinute {
    std::uint8_t hour;
    std::uint8_t minute;
};
HourMinute HourSplit(std::uint8_t minute);

// Fields 3 and 5, as FieldProducers: units 0 "mm:ss.ff", 1 "h:mm:ss.ff", 2 "mm:ss",
// 3 the sector count.
std::int32_t StartTextProducer(const TrackRecord& record, std::int32_t unitIndex,
                               std::int32_t maxlen, void* fieldValue);
std::int32_t LengthTextProducer(const TrackRecord& record, std::int32_t unitIndex,
                                std::int32_t maxlen, void* fieldValue);

// Fields 4 and 6, as FieldProducers: the HostTime of the hour-split MSF; frames dropped.
std::int32_t StartTimeProducer(const TrackRecord& record, std::int32_t unitIndex,
                               std::int32_t maxlen, void* fieldValue);
std::int32_t LengthTimeProducer(const TrackRecord& record, std::int32_t unitIndex,
                                std::int32_t maxlen, void* fieldValue);

// The shared bodies: `msf` and `sectors` are the selected quantity's.
std::int32_t MsfTextProducer(MsfTime msf, std::int32_t sectors, std::int32_t unitIndex,
                             std::int32_t maxlen, void* fieldValue);
std::int32_t MsfTimeProducer(MsfTime msf, void* fieldValue);

}  // namespace cdafields
