#include "host/value_writers.h"
#include "values/msf_producers.h"

namespace cdafields {

std::int32_t MsfTimeProducer(MsfTime msf, void* fieldValue) {
    const HourMinute split = HourSplit(msf.minute);
    WriteHostTime(fieldValue, HostTime{split.hour, split.minute, msf.second});
    return Time;
}

// The unit index and maxlen play no part: every unit gives the same time.
std::int32_t StartTimeProducer(const TrackRecord& record, std::int32_t, std::int32_t,
                               void* fieldValue) {
    return MsfTimeProducer(record.startMsf, fieldValue);
}

std::int32_t LengthTimeProducer(const TrackRecord& record, std::int32_t, std::int32_t,
                                void* fieldValue) {
    return MsfTimeProducer(record.lengthMsf, fieldValue);
}

}  // namespace cdafields
