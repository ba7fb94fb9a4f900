// The system libraries that only some commands need (libcurl for --musicbrainz, libcrypto for
// --disc), loaded when a command first needs them rather than linked: cdainfo then starts
// without them, as fast as its plain report allows, and runs that report on a system that lacks
// them. Linux only; on Windows the same services are system DLLs, linked as usual.
#pragma once

#include <string>

namespace cdainfo {

// A library as the loader, the user and the message know it.
struct NeededLibrary {
    const char* name;    // "libcurl", as the user knows it
    const char* soname;  // "libcurl.so.4", the run-time file the loader looks for
    // "libcurl4", Debian 12's package of that file: an example only, since later releases
    // renamed their packages ("libcurl4t64")
    const char* package;
    const char* neededBy;  // "--musicbrainz", what needs it, for the message
};

// Loads the library through the loader's own search (LD_LIBRARY_PATH, the cache, the system's
// folders). It stays loaded to the end of the process: both libraries keep state for the whole
// process, which unloading would leave dangling. Null when it cannot be loaded; then `error`
// is one line saying what needs it, why not and a package to install.
void* LoadNeededLibrary(const NeededLibrary& library, std::string& error);

// The library's function `name`, or null with `error` as above when it lacks it.
void* FindNeededFunction(void* handle, const NeededLibrary& library, const char* name,
                         std::string& error);

// Binds `slot` to the function `name`; false, with `error` as above, when the library lacks it.
template <typename Function>
bool BindNeededFunction(void* handle, const NeededLibrary& library, const char* name,
                        Function& slot, std::string& error) {
    slot = reinterpret_cast<Function>(FindNeededFunction(handle, library, name, error));
    return slot != nullptr;
}

}  // namespace cdainfo

// BindNeededFunction for the library's function `function`, named once: its name is the one
// looked up, and `slot` must have the type the library's header gives it.
#define CDAINFO_BIND_FUNCTION(handle, library, slot, function, error) \
    ::cdainfo::BindNeededFunction<decltype(&::function)>(handle, library, #function, slot, error)
