/*
 * Loads a DLL, finds its symbols and frees it, passing the module handle around as a plain
 * pointer; it also finds the running executable's folder. A null from OpenLibrary means failure,
 * with the reason in error.
 */
#include "system/system_library.h"

#include <windows.h>

#include "system/system_file.h"

namespace cdainfo {

void* OpenLibrary(const std::string& path, std::string& error) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        error = WindowsErrorText(GetLastError());
    }
    return reinterpret_cast<void*>(module);
}

void* FindSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void CloseLibrary(void* handle) {
    FreeLibrary(static_cast<HMODULE>(handle));
}

std::string ExecutableFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut, so it is dropped and the folder comes back
    // empty.
    const std::string self(path, length < MAX_PATH ? length : 0);
    const auto slash = self.find_last_of("\\/");
    // The separator stays, so a file name can be appended directly.
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

}  // namespace cdainfo
