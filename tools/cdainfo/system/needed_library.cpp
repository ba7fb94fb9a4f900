#include "system/needed_library.h"

#include "system/system_library.h"

namespace cdainfo {

namespace {

std::string CannotLoad(const NeededLibrary& library, const std::string& reason) {
    return std::string(library.neededBy) + " needs " + library.name + ", which cannot be loaded (" +
           library.soname + ": " + reason + "); install the package that holds it (" +
           library.package + " on Debian 12)";
}

}  // namespace

void* LoadNeededLibrary(const NeededLibrary& library, std::string& error) {
    std::string reason;
    void* handle = OpenLibrary(library.soname, reason);
    if (handle == nullptr) {
        error = CannotLoad(library, reason);
    }
    return handle;
}

void* FindNeededFunction(void* handle, const NeededLibrary& library, const char* name,
                         std::string& error) {
    void* function = FindSymbol(handle, name);
    if (function == nullptr) {
        error = CannotLoad(library, std::string("it has no ") + name);
    }
    return function;
}

}  // namespace cdainfo
