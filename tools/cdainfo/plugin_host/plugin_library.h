// Loads a content plugin the way a file manager does: by path, then its four exports by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cdafields/content_plugin.h"

namespace cdainfo {

class PluginLibrary {
  public:
    // Null when the library cannot be loaded or lacks one of the four exports; then `error` is
    // one line that starts with the path and says which, with the loader's reason.
    static std::unique_ptr<PluginLibrary> Load(const std::string& path, std::string& error);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Any export by name, or null; lets tests look beyond the four.
    void* Symbol(const char* name) const;

    cdafields::ContentGetDetectStringFn GetDetectString = nullptr;
    cdafields::ContentGetSupportedFieldFn GetSupportedField = nullptr;
    cdafields::ContentGetValueFn GetValue = nullptr;
    cdafields::ContentSetDefaultParamsFn SetDefaultParams = nullptr;

  private:
    explicit PluginLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

// The plugin's file name on this platform.
const char* PluginFileName();

// Where cdainfo looks for the plugin when none is named, in order: beside itself under the
// build's name (the build tree) and under the package's name (an unpacked package), then where
// the Linux install puts it (PREFIX/bin/cdainfo, PREFIX/lib/cdafields/cdafields.wdx) and where
// the Windows package keeps it (cdainfo\ARCH\cdainfo.exe, two folders below the plugin).
// None when the executable's folder is unknown.
std::vector<std::string> DefaultPluginPaths();

}  // namespace cdainfo
