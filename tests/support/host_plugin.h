// The plugin under test, loaded from its built file exactly as a host loads it.
#pragma once

#include <memory>
#include <string>

#include "plugin_host/plugin_library.h"
#include "system/system_library.h"

namespace testing_support {

// The library the build produced (its path is compiled into the test; on Windows, the one
// beside the test program).
const cdainfo::PluginLibrary& Plugin();

// Loads the library at `path`, failing the test program if it cannot.
std::unique_ptr<cdainfo::PluginLibrary> LoadPluginOrDie(const std::string& path);

// The path of the built library.
std::string BuiltPluginPath();

}  // namespace testing_support
