/*
 * Bounded text copies into the host's memory: DeliverValueText picks the capacity and CopyToHost
 * keeps to it.
 */
#include "host/copy_to_host.h"

#include "base/constants.h"

namespace cdafields {

void CopyToHost(const char* text, char* buffer, std::int32_t capacity) {
    if (capacity <= 0) {
        return;
    }
    std::int32_t i = 0;
    // The bound is tested before text[i] is read, and capacity - 1 keeps a byte for the NUL.
    for (; i < capacity - 1 && text[i] != '\0'; ++i) {
        buffer[i] = text[i];
    }
    buffer[i] = '\0';
}

void DeliverValueText(const char* text, void* fieldValue, std::int32_t maxlen) {
    constexpr auto kLimit = static_cast<std::int32_t>(kTextCapacity);
    CopyToHost(text, static_cast<char*>(fieldValue), maxlen < kLimit ? maxlen : kLimit);
}

}  // namespace cdafields
