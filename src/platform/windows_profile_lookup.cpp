/*
 * Answers profile lookups by handing them straight to the Windows API.
 */
#include <windows.h>

#include "platform/platform_services.h"

namespace cdafields {

std::int32_t LookUpProfileStringByName(const char* section, const char* key,
                                       const char* defaultText, char* destination,
                                       std::int32_t destinationSize, const char* fileName) {
    // The size turns unsigned here, so it must not be negative: -1 would become 4294967295.
    return static_cast<std::int32_t>(GetPrivateProfileStringA(
        section, key, defaultText, destination, static_cast<DWORD>(destinationSize), fileName));
}

}  // namespace cdafields
