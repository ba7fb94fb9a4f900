/*
 * Loads a library by its run-time name and looks up its functions, keeping the first failure as
 * one line for the user. An empty error text is what marks the object as bound, so each failure
 * must leave a text.
 */
#include "system/needed_library.h"

#include "system/system_library.h"

namespace cdainfo {

namespace {

std::string CannotLoad(const NeededLibrary& library, const std::string& reason) {
    return std::string(library.neededBy) + " needs " + library.name + ", which cannot be loaded (" +
           library.soname + ": " + reason + "); install the package that holds it (" +
           library.package + " on Debian 12)";
}

void* Open(const NeededLibrary& library, std::string& error) {
    std::string reason;
    void* const handle = OpenLibrary(library.soname, reason);
    if (handle == nullptr) {
        error = CannotLoad(library, reason);
    }
    return handle;
}

}  // namespace

NeededFunctions::NeededFunctions(const NeededLibrary& library)
    : library_(library), handle_(Open(library, error_)) {}

// After a failure nothing more is looked up, so the message keeps naming the first missing
// function, and later members become null instead of pointing into a library that is only partly
// usable.
void* NeededFunctions::Find(const char* name) {
    if (!bound()) {
        return nullptr;
    }
    void* const function = FindSymbol(handle_, name);
    if (function == nullptr) {
        error_ = CannotLoad(library_, std::string("it has no ") + name);
    }
    return function;
}

}  // namespace cdainfo
