// Loads a content plugin the way a file manager does: by path, then its four exports by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cdafields/content_plugin.h"

namespace cdainfo {

class PluginLibrary {
  public:
    // Null, with `error` set, when the library or any of the four exports cannot be found.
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

// The folder holding the running executable, with a trailing separator.
std::string ExecutableFolder();

}  // namespace cdainfo
