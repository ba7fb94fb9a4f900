// The one-entry cache of the last track record read, and the reader that fills it.
#pragma once

#include <cstdint>

#include "constants.h"
#include "track/track_record.h"

namespace cdafields {

// Reads the first 44 bytes of the named existing regular file; a short file leaves the rest
// zero. False when the file cannot be opened or read.
using TrackFileReader = bool (*)(const char* fileName, TrackBytes& head);

struct RecordCache {
    char LastFileName[kFileNameCapacity];  // empty: no entry
    bool nameWasCut;  // the entry's name was longer than LastFileName holds: it never hits
    TrackRecord record;
};

// Makes `cache` hold the verified record of `fileName` (null counts as the empty name).
// A hit is a byte-for-byte equal name and touches no file. Returns 0, or FileError with the
// cache left exactly as it was.
std::int32_t EnsureTrackRecord(RecordCache& cache, const char* fileName, TrackFileReader read);

}  // namespace cdafields
