// The one way a lookup reaches a profile file: recalled from the memory when the file's
// identity says it may be, else read from the open file, adding to what the memory keeps. The
// opening stays with the caller's system, behind ProfileFileOpener.
#pragma once

#include <cstddef>
#include <cstdint>

#include "profile/profile_memory.h"

namespace cdafields {

// What a lookup asks of the system about the one file it is for. Implemented by platform/,
// and by tests with files in memory and a stand-in clock.
class ProfileFileOpener {
  public:
    // The identity of the file, asked for by its name without opening it; false when the
    // name is no regular file, which answers the default.
    virtual bool IdentityByName(ProfileFileIdentity& identity) = 0;
    // The clock file times are stamped by.
    virtual ProfileTime Now() = 0;
    // The file opened for reading, open as long as the opener; null when it cannot be opened
    // as a regular file, which answers the default.
    virtual ProfileFile* Open() = 0;

  protected:
    ~ProfileFileOpener() = default;
};

// ReadProfileString's answer for the file `opener` stands for, from `memory` when it holds it,
// else read with the work buffer given (as ReadProfileString's) through ProfileMemory::Read.
// The clock is read before the file is opened.
std::int32_t LookUpProfileString(ProfileMemory& memory, ProfileFileOpener& opener,
                                 const char* section, const char* key, const char* defaultText,
                                 char* destination, std::int32_t destinationSize,
                                 unsigned char* work, std::size_t workSize);

}  // namespace cdafields
