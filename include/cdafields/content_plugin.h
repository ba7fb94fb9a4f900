// The host's content-plugin interface, as this library implements it and as every host of it
// in this project (cdainfo, the tests, the fuzzers, the benchmarks) calls it: the four exports,
// their calling convention, the field types, the result codes and the forms values take in the
// host's value buffer. Nothing else in the project restates them.
#pragma once

#include <cstdint>

// stdcall on 32-bit Windows, as the host calls its plugins; the platform default elsewhere.
#if defined(_WIN32)
#define CDAFIELDS_CALL __stdcall
#else
#define CDAFIELDS_CALL
#endif

// Only the plugin's own build marks the exports visible; on Windows the module definition file
// exports them by name and ordinal.
#if defined(CDAFIELDS_BUILDING_PLUGIN) && !defined(_WIN32)
#define CDAFIELDS_API __attribute__((visibility("default")))
#else
#define CDAFIELDS_API
#endif

namespace cdafields {

// What ContentGetSupportedField answers for a field, and ContentGetValue for a value written.
enum FieldType : std::int32_t {
    NoMoreFields = 0,  // ContentGetSupportedField only: the index is past the catalogue
    Numeric32 = 1,     // a signed 32-bit little-endian integer in the first 4 bytes
    Numeric64 = 2,     // a signed 64-bit little-endian integer in the first 8 bytes
    Time = 5,          // a HostTime in the first 6 bytes
    String = 8,        // a NUL-terminated text
};

// ContentGetValue's answers when it wrote nothing.
enum ResultCode : std::int32_t {
    NoSuchField = -1,  // the field index or the unit index is outside the catalogue
    FileError = -2,    // the file is missing, unreadable or not a track file
    FieldEmpty = -3,   // the CD player database holds no text for the request
};

// A time of day as the host reads it: three unsigned 16-bit little-endian words, hour, minute,
// second, in that order.
struct HostTime {
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
};

}  // namespace cdafields

extern "C" {

// Copies the detection expression into `detectString` (capacity `maxlen`).
CDAFIELDS_API void CDAFIELDS_CALL ContentGetDetectString(char* detectString, std::int32_t maxlen);

// Copies field `fieldIndex`'s name and units text ("|" between unit names) into the two
// buffers, each of capacity `maxlen`, and answers its FieldType; NoMoreFields past the
// catalogue, leaving `fieldName` as it was. `units` always receives at least the empty text
// when maxlen >= 1.
CDAFIELDS_API std::int32_t CDAFIELDS_CALL ContentGetSupportedField(std::int32_t fieldIndex,
                                                                   char* fieldName, char* units,
                                                                   std::int32_t maxlen);

// Writes one value of the file `fileName` into `fieldValue` and answers its FieldType, or a
// ResultCode with `fieldValue` untouched. Texts take at most min(maxlen, 260) bytes with the
// NUL. `flags` are never read.
// Stack: a host may call it on threads with small stacks. Its own frames need at most 2.5 KiB
// (the deepest chain, a database lookup, is 2,496 bytes by GCC's -fstack-usage at -O3 on
// x86-64); every larger buffer is static, under the query lock. Add what the system's calls
// need (open, read, pread, stat, fstat; dladdr1 and dlinfo on the first lookup; the loader's
// binding of each on its first call): every query is tested on 16 KiB stacks.
CDAFIELDS_API std::int32_t CDAFIELDS_CALL ContentGetValue(const char* fileName,
                                                          std::int32_t fieldIndex,
                                                          std::int32_t unitIndex, void* fieldValue,
                                                          std::int32_t maxlen, std::int32_t flags);

// Accepts the host's defaults and ignores them: the plugin has no settings.
CDAFIELDS_API void CDAFIELDS_CALL ContentSetDefaultParams(void* defaultParams);

}  // extern "C"

namespace cdafields {

// The exports as a host that loads the library by name holds them.
using ContentGetDetectStringFn = decltype(&ContentGetDetectString);
using ContentGetSupportedFieldFn = decltype(&ContentGetSupportedField);
using ContentGetValueFn = decltype(&ContentGetValue);
using ContentSetDefaultParamsFn = decltype(&ContentSetDefaultParams);

}  // namespace cdafields
