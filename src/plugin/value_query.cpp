/*
 * Answers one field value through tests in a fixed order: an unknown field costs no file access,
 * and a file that cannot be loaded answers FileError even when the unit index is wrong too.
 */
#include "plugin/value_query.h"

#include "cdafields/content_plugin.h"
#include "plugin/field_table.h"

namespace cdafields {

std::int32_t QueryValue(RecordCache& cache, const SystemServices& system, const char* fileName,
                        std::int32_t fieldIndex, std::int32_t unitIndex, void* fieldValue,
                        std::int32_t maxlen) {
    const Field* field = FindField(fieldIndex);
    if (field == nullptr) {
        return NoSuchField;  // before the name is even looked at
    }
    if (EnsureTrackRecord(cache, fileName, system) != 0) {
        return FileError;
    }
    // With a unitCount of 4, units 0 to 3 pass.
    if (field->unitCount > 0 && (unitIndex < 0 || unitIndex >= field->unitCount)) {
        return NoSuchField;
    }
    return field->produce(cache.record, unitIndex, maxlen, fieldValue, system);
}

}  // namespace cdafields
