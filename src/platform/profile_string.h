// One entry of a profile (INI) file, with the contract of the platform's profile service.
#pragma once

#include <cstdint>

namespace cdafields {

// Copies the value of `key` in `section` of the profile file `fileName` into `destination`
// (at most destinationSize - 1 characters and a NUL), or `defaultText` when the file, the
// section or the key does not exist. Returns the number of characters copied, without the
// NUL. Only reads, and reads the file afresh at every call.
//
// A name without a folder is looked up where the platform keeps such files: on Windows the
// service searches the Windows folder; the POSIX build looks in the folder that holds the
// plugin library itself, and reads the file with our own reader (profile_reader.h), whose
// rules are the service's. The POSIX build shares one read buffer between calls, so callers
// hold the QueryLock.
std::int32_t GetProfileString(const char* section, const char* key, const char* defaultText,
                              char* destination, std::int32_t destinationSize,
                              const char* fileName);

}  // namespace cdafields
