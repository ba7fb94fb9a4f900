#include "plugin_host/plugin_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>
#endif

#include "system/system_file.h"

namespace cdainfo {

namespace {

#if defined(_WIN32)
void* OpenLibrary(const std::string& path, std::string& error) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        error = path + ": cannot load the plugin (" + WindowsErrorText(GetLastError()) + ")";
    }
    return reinterpret_cast<void*>(module);
}
void* FindSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void CloseLibrary(void* handle) {
    FreeLibrary(static_cast<HMODULE>(handle));
}
#else
void* OpenLibrary(const std::string& path, std::string& error) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror puts the path first, most of the time.
        const char* said = dlerror();
        std::string why = said != nullptr ? said : "no reason given";
        if (why.compare(0, path.size() + 2, path + ": ") == 0) {
            why.erase(0, path.size() + 2);
        }
        error = path + ": cannot load the plugin (" + why + ")";
    }
    return handle;
}
void* FindSymbol(void* handle, const char* name) {
    return dlsym(handle, name);
}
void CloseLibrary(void* handle) {
    dlclose(handle);
}
#endif

template <typename Fn>
bool Bind(void* handle, const std::string& path, const char* name, Fn& fn, std::string& error) {
    fn = reinterpret_cast<Fn>(FindSymbol(handle, name));
    if (fn == nullptr) {
        error = path + ": not a content plugin: it does not export " + name;
    }
    return fn != nullptr;
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string& error) {
    void* handle = OpenLibrary(path, error);
    if (handle == nullptr) {
        return nullptr;
    }
    std::unique_ptr<PluginLibrary> library(new PluginLibrary(handle));
    if (!Bind(handle, path, "ContentGetDetectString", library->GetDetectString, error) ||
        !Bind(handle, path, "ContentGetSupportedField", library->GetSupportedField, error) ||
        !Bind(handle, path, "ContentGetValue", library->GetValue, error) ||
        !Bind(handle, path, "ContentSetDefaultParams", library->SetDefaultParams, error)) {
        return nullptr;
    }
    return library;
}

PluginLibrary::~PluginLibrary() {
    CloseLibrary(handle_);
}

void* PluginLibrary::Symbol(const char* name) const {
    return FindSymbol(handle_, name);
}

const char* PluginFileName() {
#if defined(_WIN32)
    return "cdafields.dll";
#else
    return "libcdafields.so";
#endif
}

std::string ExecutableFolder() {
#if defined(_WIN32)
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string self(path, length < MAX_PATH ? length : 0);
    const auto slash = self.find_last_of("\\/");
#else
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    std::string self(path, length > 0 ? static_cast<std::size_t>(length) : 0);
    const auto slash = self.find_last_of('/');
#endif
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

std::vector<std::string> DefaultPluginPaths() {
    const std::string folder = ExecutableFolder();
    if (folder.empty()) {
        return {};
    }
#if defined(_WIN64)
    const std::string packaged = "cdafields.wdx64";
#else
    const std::string packaged = "cdafields.wdx";
#endif
#if defined(_WIN32)
    return {folder + PluginFileName(), folder + packaged, folder + "..\\..\\" + packaged};
#else
    return {folder + PluginFileName(), folder + packaged, folder + "../lib/cdafields/" + packaged};
#endif
}

}  // namespace cdainfo
