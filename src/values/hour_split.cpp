/*
 * Splits off one hour at most, so minute 130 gives 1 and 10.
 */
#include "base/constants.h"
#include "values/msf_producers.h"

namespace cdafields {

HourMinute HourSplit(std::uint8_t minute) {
    if (minute >= kMinutesPerHour) {
        return HourMinute{1, static_cast<std::uint8_t>(minute % kMinutesPerHour)};
    }
    return HourMinute{0, minute};
}

}  // namespace cdafields
