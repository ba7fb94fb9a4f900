// The value query behind ContentGetValue.
#pragma once

#include <cstdint>

#include "track/record_cache.h"

namespace cdafields {

// Tests the field index, has `cache` hold the file's record (reading through `read` on a
// miss), then answers the field. The caller serialises queries that share `cache`.
std::int32_t QueryValue(RecordCache& cache, TrackFileReader read, const char* fileName,
                        std::int32_t fieldIndex, std::int32_t unitIndex, void* fieldValue,
                        std::int32_t maxlen);

}  // namespace cdafields
