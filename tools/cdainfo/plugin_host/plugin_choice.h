// Which plugin cdainfo loads, and every refusal of one in words that name its file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin_host/plugin_library.h"

namespace cdainfo {

struct PluginChoice {
    std::string path;                 // empty when no default place holds a regular file
    std::vector<std::string> looked;  // the default places looked in, when none was named
};

// The plugin `named` (by --plugin; a name without a separator is the file in the current
// folder, never a search), or else the first of DefaultPluginPaths that is a regular file.
PluginChoice ChoosePlugin(const std::string& named);

// The line saying that no default place holds a plugin: the places, and --plugin.
std::string NoPluginFound(const PluginChoice& choice);

// Loads the plugin at `path`. Null, with `error` one line that starts with the path, when it
// is no regular file, cannot be read or loaded (a library for another system or word size is
// said so), or lacks one of the four exports.
std::unique_ptr<PluginLibrary> OpenPlugin(const std::string& path, std::string& error);

// The plugin `named` or found, as ChoosePlugin takes it, loaded with OpenPlugin, and `path`
// the file it came from. Null, with `error` saying why, when none was found or it cannot be
// loaded.
std::unique_ptr<PluginLibrary> LoadChosenPlugin(const std::string& named, std::string& path,
                                                std::string& error);

}  // namespace cdainfo
