// The operating system's side of SystemServices, one implementation per platform.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/system_services.h"

namespace cdafields {

// SystemServices::readFileHead. POSIX: non-blocking open, regular files only, and a shared
// flock that another process's exclusive one refuses. Windows: CreateFileA with share mode 0,
// disk files only, no system dialog.
bool ReadFileHead(const char* fileName, unsigned char* head, std::size_t size);

// SystemServices::lookupProfileString. Windows: the platform's GetPrivateProfileStringA, which
// looks a bare name up in the Windows folder. POSIX: our own reader (profile/profile_reader.h)
// on the file of that name in the folder the loader found this library in. The POSIX build
// shares one read buffer between calls, so callers hold the QueryLock.
std::int32_t LookUpProfileStringByName(const char* section, const char* key,
                                       const char* defaultText, char* destination,
                                       std::int32_t destinationSize, const char* fileName);

// Both, as the plugin hands them down.
extern const SystemServices kPlatformServices;

}  // namespace cdafields
