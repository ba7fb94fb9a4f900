#include <windows.h>

// <windows.h> maps the name GetProfileString to the API's own win.ini reader; ours is
// another function.
#undef GetProfileString

#include "platform/profile_string.h"

namespace cdafields {

std::int32_t GetProfileString(const char* section, const char* key, const char* defaultText,
                              char* destination, std::int32_t destinationSize,
                              const char* fileName) {
    return static_cast<std::int32_t>(GetPrivateProfileStringA(
        section, key, defaultText, destination, static_cast<DWORD>(destinationSize), fileName));
}

}  // namespace cdafields
