// The one way a lookup reaches a profile file: from the text the memory kept when the file's
// identity says it may be, else from the open file, in one pass that also teaches the memory;
// the answer is finished in one place (profile_answer.h). The opening stays with the caller's
// system, behind ProfileFileOpener.
#pragma once

#include <cstddef>
#include <cstdint>

#include "profile/profile_memory.h"

namespace cdafields {

// The smallest work buffer a lookup accepts.
constexpr std::size_t kProfileWorkMinimum = 16;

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

// ReadProfileString's answer (profile_reader.h) for the file `opener` stands for, from
// `memory` when it holds it, else read with the work buffer given (as ReadProfileString's),
// adding to what `memory` keeps. The clock is read before the file is opened. Writes nothing
// and answers 0 when destinationSize is 0 or less; answers as ProfileDefaultOnly when the work
// buffer is smaller than kProfileWorkMinimum or the file cannot be found, opened or read.
std::int32_t LookUpProfileStringInFile(ProfileMemory& memory, ProfileFileOpener& opener,
                                       const char* section, const char* key,
                                       const char* defaultText, char* destination,
                                       std::int32_t destinationSize, unsigned char* work,
                                       std::size_t workSize);

// The same lookup without a memory: the file is read each time, and only as far as the answer.
std::int32_t LookUpProfileStringInFile(ProfileFileOpener& opener, const char* section,
                                       const char* key, const char* defaultText, char* destination,
                                       std::int32_t destinationSize, unsigned char* work,
                                       std::size_t workSize);

}  // namespace cdafields
