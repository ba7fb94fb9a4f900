#include "platform/profile_string.h"

namespace cdafields {

// Until the database reader lands: as if no database existed.
std::int32_t GetProfileString(const char*, const char*, const char* defaultText, char* destination,
                              std::int32_t destinationSize, const char*) {
    if (destinationSize <= 0) {
        return 0;
    }
    std::int32_t i = 0;
    for (; i < destinationSize - 1 && defaultText[i] != '\0'; ++i) {
        destination[i] = defaultText[i];
    }
    destination[i] = '\0';
    return i;
}

}  // namespace cdafields
