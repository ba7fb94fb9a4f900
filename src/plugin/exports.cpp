// Thin shims: each export hands over to the core, with the platform's services. The library is
// built without exceptions, so none can leave an export.
#include "cdafields/content_plugin.h"
#include "host/copy_to_host.h"
#include "platform/platform_services.h"
#include "platform/query_lock.h"
#include "plugin/field_table.h"
#include "plugin/value_query.h"

namespace cdafields {
namespace {

RecordCache gRecordCache;  // zero when loaded: no entry

}  // namespace
}  // namespace cdafields

using namespace cdafields;

extern "C" {

CDAFIELDS_API void CDAFIELDS_CALL ContentGetDetectString(char* detectString, std::int32_t maxlen) {
    CopyToHost(kDetectString, detectString, maxlen);
}

CDAFIELDS_API std::int32_t CDAFIELDS_CALL ContentGetSupportedField(std::int32_t fieldIndex,
                                                                   char* fieldName, char* units,
                                                                   std::int32_t maxlen) {
    CopyToHost("", units, maxlen);
    const Field* field = FindField(fieldIndex);
    if (field == nullptr) {
        return NoMoreFields;
    }
    CopyToHost(field->name, fieldName, maxlen);
    CopyToHost(field->units, units, maxlen);
    return field->type;
}

CDAFIELDS_API std::int32_t CDAFIELDS_CALL ContentGetValue(const char* fileName,
                                                          std::int32_t fieldIndex,
                                                          std::int32_t unitIndex, void* fieldValue,
                                                          std::int32_t maxlen,
                                                          std::int32_t /*flags*/) {
    // Cache test, read and production in one piece, so an overlapping query from another
    // thread can neither replace the record mid-answer nor find the file held open.
    const QueryLock lock;
    return QueryValue(gRecordCache, kPlatformServices, fileName, fieldIndex, unitIndex, fieldValue,
                      maxlen);
}

CDAFIELDS_API void CDAFIELDS_CALL ContentSetDefaultParams(void* /*defaultParams*/) {}

}  // extern "C"
