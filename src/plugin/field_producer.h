// The contract every producer of fields 3 to 8 keeps.
//
// A producer answers one field from the current TrackRecord (read only), the host's unit index
// and maxlen, into the host's value buffer. It checks the unit index itself and answers
// NoSuchField before writing anything; it writes nothing whenever it answers a ResultCode; it
// writes texts through DeliverValueText; it never reads the track file.
#pragma once

#include <cstdint>

#include "track/track_record.h"

namespace cdafields {

using FieldProducer = std::int32_t (*)(const TrackRecord& record, std::int32_t unitIndex,
                                       std::int32_t maxlen, void* fieldValue);

}  // namespace cdafields
