#include "profile/profile_lookup.h"

#include "profile/profile_answer.h"

namespace cdafields {

std::int32_t LookUpProfileString(ProfileMemory& memory, ProfileFileOpener& opener,
                                 const char* section, const char* key, const char* defaultText,
                                 char* destination, std::int32_t destinationSize,
                                 unsigned char* work, std::size_t workSize) {
    ProfileFileIdentity identity;
    if (!opener.IdentityByName(identity)) {
        return ProfileDefaultOnly(defaultText, destination, destinationSize);
    }
    std::int32_t count = 0;
    if (memory.Recall(identity, section, key, defaultText, destination, destinationSize, count)) {
        return count;
    }
    const ProfileTime readStarted = opener.Now();
    ProfileFile* const file = opener.Open();
    if (file == nullptr) {
        return ProfileDefaultOnly(defaultText, destination, destinationSize);
    }
    return memory.Read(*file, readStarted, section, key, defaultText, destination, destinationSize,
                       work, workSize);
}

}  // namespace cdafields
