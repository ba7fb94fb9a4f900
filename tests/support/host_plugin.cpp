#include "host_plugin.h"

#include <cstdio>
#include <cstdlib>

namespace testing_support {

std::string BuiltPluginPath() {
#if defined(_WIN32)
    // The build puts the library beside the test programs, and under Wine the build's own path
    // would need translating; beside the executable is where a Windows loader looks first.
    return cdainfo::ExecutableFolder() + cdainfo::PluginFileName();
#else
    return CDAFIELDS_PLUGIN_PATH;
#endif
}

std::unique_ptr<cdainfo::PluginLibrary> LoadPluginOrDie(const std::string& path) {
    std::string error;
    auto plugin = cdainfo::PluginLibrary::Load(path, error);
    if (!plugin) {
        std::fprintf(stderr, "cannot load the plugin %s: %s\n", path.c_str(), error.c_str());
        std::abort();
    }
    return plugin;
}

const cdainfo::PluginLibrary& Plugin() {
    static const auto plugin = LoadPluginOrDie(BuiltPluginPath());
    return *plugin;
}

}  // namespace testing_support
