/*
 * Lays numbers and times out as bytes for the host: each writer casts to an unsigned type and
 * leaves the bytes to StoreLe.
 */
#include "host/value_writers.h"

#include <cstddef>

namespace cdafields {

namespace {

void StoreLe(unsigned char* out, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        // Lowest byte first: 0x1234 in 2 bytes gives 0x34, then 0x12.
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

}  // namespace

void WriteNumeric32(void* fieldValue, std::int32_t value) {
    StoreLe(static_cast<unsigned char*>(fieldValue), static_cast<std::uint32_t>(value), 4);
}

void WriteNumeric64(void* fieldValue, std::int64_t value) {
    StoreLe(static_cast<unsigned char*>(fieldValue), static_cast<std::uint64_t>(value), 8);
}

void WriteHostTime(void* fieldValue, const HostTime& time) {
    // Three 2-byte fields, 6 bytes in all.
    auto* out = static_cast<unsigned char*>(fieldValue);
    StoreLe(out, time.hour, 2);
    StoreLe(out + 2, time.minute, 2);
    StoreLe(out + 4, time.second, 2);
}

}  // namespace cdafields
