// The system's loader of shared libraries, and where the running program lives.
#pragma once

#include <string>

namespace cdainfo {

// Null when the library cannot be loaded; then `error` holds the loader's reason, without the
// path.
void* OpenLibrary(const std::string& path, std::string& error);
void* FindSymbol(void* handle, const char* name);
void CloseLibrary(void* handle);

// The folder holding the running executable, with a trailing separator; empty when the
// system cannot tell.
std::string ExecutableFolder();

}  // namespace cdainfo
