#include "host_plugin.h"

#include <cstdio>
#include <cstdlib>

namespace testing_support {

std::string BuiltPluginPath() {
    return CDAFIELDS_PLUGIN_PATH;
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
