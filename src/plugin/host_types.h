// The host interface's codes and the forms values take in the host's value buffer.
#pragma once

#include <cstdint>

namespace cdafields {

// What ContentGetSupportedField answers for a field, and ContentGetValue for a value written.
enum FieldType : std::int32_t {
    NoMoreFields = 0,
    Numeric32 = 1,
    Numeric64 = 2,
    Time = 5,
    String = 8,
};

// ContentGetValue's answers when nothing was written.
enum ResultCode : std::int32_t {
    NoSuchField = -1,
    FileError = -2,
    FieldEmpty = -3,
};

// A time of day as the host reads it: three 16-bit words, hour, minute, second.
struct HostTime {
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
};

// Each writer stores its value little-endian at the start of the host's buffer, byte by byte,
// so neither the host's byte order nor the buffer's alignment matters. Nothing else is written.
void WriteNumeric32(void* fieldValue, std::int32_t value);
void WriteNumeric64(void* fieldValue, std::int64_t value);
void WriteHostTime(void* fieldValue, const HostTime& time);

}  // namespace cdafields
