// The one-entry cache of the last track record read, and the reader that fills it.
#pragma once

#include <cstdint>

#include "base/constants.h"
#include "base/system_services.h"
#include "track/track_record.h"

namespace cdafields {

struct RecordCache {
    char LastFileName[kFileNameCapacity];  // empty: no entry
    bool nameWasCut;  // the entry's name was longer than LastFileName holds: it never hits
    TrackRecord record;
};

// Makes `cache` hold the verified record of `fileName` (null counts as the empty name), read
// through `system` on a miss. A hit is a byte-for-byte equal name and touches no file. Returns
// 0, or FileError with the cache left exactly as it was.
std::int32_t EnsureTrackRecord(RecordCache& cache, const char* fileName,
                               const SystemServices& system);

}  // namespace cdafields
