// Thin shims: each export hands over to the core. The library is built without exceptions,
// so none can leave an export.
#include "plugin/exports.h"

#include "platform/query_lock.h"
#include "platform/track_file.h"
#include "plugin/catalogue.h"
#include "plugin/copy_to_host.h"
#include "plugin/value_query.h"

namespace cdafields {
namespace {

RecordCache gRecordCache;  // zero when loaded: no entry

bool ReadTrackFile(const char* fileName, TrackBytes& head) {
    return ReadFileHead(fileName, head, sizeof head);
}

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
    const FieldDescription* field = FindField(fieldIndex);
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
    return QueryValue(gRecordCache, ReadTrackFile, fileName, fieldIndex, unitIndex, fieldValue,
                      maxlen);
}

CDAFIELDS_API void CDAFIELDS_CALL ContentSetDefaultParams(void* /*defaultParams*/) {}

}  // extern "C"
