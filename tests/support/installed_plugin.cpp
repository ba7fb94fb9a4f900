#include "installed_plugin.h"

#include <filesystem>

#include "host_plugin.h"

namespace testing_support {

InstalledPlugin::InstalledPlugin() {
    std::filesystem::copy_file(BuiltPluginPath(), LibraryPath());
    plugin_ = LoadPluginOrDie(LibraryPath());
}

std::string InstalledPlugin::LibraryPath() const {
    return folder_.PathOf(cdainfo::PluginFileName());
}

QueryResult InstalledPlugin::Query(const std::string& file, std::int32_t field, std::int32_t unit,
                                   std::int32_t maxlen) const {
    auto buffer = std::make_shared<GuardedBuffer>(1024);
    const std::int32_t result =
        plugin_->GetValue(file.c_str(), field, unit, buffer->data(), maxlen, 0);
    return {result, buffer};
}

}  // namespace testing_support
