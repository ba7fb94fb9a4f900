// The built plugin copied into a folder of its own and loaded from there, so that the files
// beside it (the CD player database) belong to this copy alone.
#pragma once

#include <memory>
#include <string>

#include "plugin_library.h"
#include "query.h"
#include "temp_folder.h"

namespace testing_support {

class InstalledPlugin {
  public:
    InstalledPlugin();
    InstalledPlugin(const InstalledPlugin&) = delete;
    InstalledPlugin& operator=(const InstalledPlugin&) = delete;

    const TempFolder& folder() const { return folder_; }
    const cdainfo::PluginLibrary& plugin() const { return *plugin_; }
    std::string LibraryPath() const;
    // "cdplayer.ini" beside the library.
    std::string DatabasePath() const { return folder_.PathOf("cdplayer.ini"); }
    void WriteDatabase(const std::string& content) const { folder_.Write("cdplayer.ini", content); }

    // One ContentGetValue call of this copy into a guarded buffer.
    QueryResult Query(const std::string& file, std::int32_t field, std::int32_t unit,
                      std::int32_t maxlen = 260) const;

  private:
    TempFolder folder_;  // declared first: outlives the loaded library
    std::unique_ptr<cdainfo::PluginLibrary> plugin_;
};

}  // namespace testing_support
