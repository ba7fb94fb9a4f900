// The value query behind ContentGetValue.
#pragma once

#include <cstdint>

#include "base/system_services.h"
#include "track/record_cache.h"

namespace cdafields {

// Tests the field index, has `cache` hold the file's record (reading through `system` on a
// miss), tests the unit index against the field's units, then has the field's producer answer.
// The caller serialises queries that share `cache`.
std::int32_t QueryValue(RecordCache& cache, const SystemServices& system, const char* fileName,
                        std::int32_t fieldIndex, std::int32_t unitIndex, void* fieldValue,
                        std::int32_t maxlen);

}  // namespace cdafields
