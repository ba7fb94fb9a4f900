// The forms numbers and times take in the host's value buffer.
#pragma once

#include <cstdint>

#include "cdafields/content_plugin.h"

namespace cdafields {

// Each writer stores its value little-endian at the start of the host's buffer, byte by byte,
// so neither the host's byte order nor the buffer's alignment matters. Nothing else is written.
void WriteNumeric32(void* fieldValue, std::int32_t value);
void WriteNumeric64(void* fieldValue, std::int64_t value);
void WriteHostTime(void* fieldValue, const HostTime& time);

}  // namespace cdafields
