/*
 * Ties a loaded library to an object that owns its handle, and lists the default places around the
 * executable. The four function pointers are usable only while that object lives, because its
 * destructor closes the library.
 */
#include "plugin_host/plugin_library.h"

#include "system/system_library.h"

namespace cdainfo {

namespace {

// `Fn` is deduced from the member passed in, so the untyped address is cast to that export's
// declared type; only its presence is checked, not its signature.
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
    std::string why;
    void* handle = OpenLibrary(path, why);
    if (handle == nullptr) {
        error = path + ": cannot load the plugin (" + why + ")";
        return nullptr;
    }
    // The object owns the handle before the first Bind, so returning early for a missing export
    // closes the library.
    std::unique_ptr<PluginLibrary> library(new PluginLibrary(handle));
    // Evaluation stops at the first failure, so `error` names the first missing export.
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
    // Plain concatenation: `folder` must end in a separator.
    return {folder + PluginFileName(), folder + packaged, folder + "..\\..\\" + packaged};
#else
    return {folder + PluginFileName(), folder + packaged, folder + "../lib/cdafields/" + packaged};
#endif
}

}  // namespace cdainfo
