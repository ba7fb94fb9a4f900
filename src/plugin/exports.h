// The four functions a host finds in the library, with the host interface's exact signatures.
#pragma once

#include <cstdint>

#if defined(_WIN32)
// Exported by name and ordinal through the module definition file.
#define CDAFIELDS_API
#define CDAFIELDS_CALL __stdcall
#else
#define CDAFIELDS_API __attribute__((visibility("default")))
#define CDAFIELDS_CALL
#endif

extern "C" {

// Copies the detection expression into `detectString` (capacity `maxlen`).
CDAFIELDS_API void CDAFIELDS_CALL ContentGetDetectString(char* detectString, std::int32_t maxlen);

// Copies field `fieldIndex`'s name and units text into the two buffers (each of capacity
// `maxlen`) and answers its FieldType; NoMoreFields past the catalogue, leaving `fieldName` as
// it was. `units` always receives at least the empty text when maxlen >= 1.
CDAFIELDS_API std::int32_t CDAFIELDS_CALL ContentGetSupportedField(std::int32_t fieldIndex,
                                                                   char* fieldName, char* units,
                                                                   std::int32_t maxlen);

// Writes one value of the file `fileName` into `fieldValue` and answers its FieldType, or a
// ResultCode with `fieldValue` untouched. `flags` are never read.
CDAFIELDS_API std::int32_t CDAFIELDS_CALL ContentGetValue(const char* fileName,
                                                          std::int32_t fieldIndex,
                                                          std::int32_t unitIndex, void* fieldValue,
                                                          std::int32_t maxlen, std::int32_t flags);

// Accepts the host's defaults and ignores them: the plugin has no settings.
CDAFIELDS_API void CDAFIELDS_CALL ContentSetDefaultParams(void* defaultParams);

}  // extern "C"
