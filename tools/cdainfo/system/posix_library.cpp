/*
 * Wraps the dl functions, trimming the loader's message, and finds the program's folder through
 * /proc/self/exe.
 */
#include "system/system_library.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace cdainfo {

void* OpenLibrary(const std::string& path, std::string& error) {
    // RTLD_NOW makes an unresolved function fail here and not at its first call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror puts the path first, most of the time.
        const char* said = dlerror();
        error = said != nullptr ? said : "no reason given";
        // The 2 counts the ": ", so "/a/b.so: cannot open" becomes "cannot open".
        if (error.compare(0, path.size() + 2, path + ": ") == 0) {
            error.erase(0, path.size() + 2);
        }
    }
    return handle;
}

void* FindSymbol(void* handle, const char* name) {
    return dlsym(handle, name);
}

void CloseLibrary(void* handle) {
    dlclose(handle);
}

std::string ExecutableFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink writes no terminator, so the length bounds the string; its -1 gives an empty one.
    const std::string self(path, length > 0 ? static_cast<std::size_t>(length) : 0);
    const auto slash = self.find_last_of('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

}  // namespace cdainfo
