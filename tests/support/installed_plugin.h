// The built plugin copied into a folder of its own and loaded from there, so that the files
// beside it (the CD player database) belong to this copy alone.
#pragma once

#include <memory>
#include <string>

#include "plugin_host/plugin_library.h"
#include "query.h"
#include "temp_folder.h"

namespace testing_support {

class InstalledPlugin {
  public:
    InstalledPlugin();
    ~InstalledPlugin();
    InstalledPlugin(const InstalledPlugin&) = delete;
    InstalledPlugin& operator=(const InstalledPlugin&) = delete;

    const TempFolder& folder() const { return folder_; }
    const cdainfo::PluginLibrary& plugin() const { return *plugin_; }
    std::string LibraryPath() const;
    // The "cdplayer.ini" this copy reads: beside the library on POSIX; on Windows the one in
    // the Windows folder, where the platform's profile service looks for a bare name. There,
    // one found at the start is set aside, and put back when this object goes.
    std::string DatabasePath() const;
    void WriteDatabase(const std::string& content) const;

    // One ContentGetValue call of this copy into a guarded buffer.
    QueryResult Query(const std::string& file, std::int32_t field, std::int32_t unit,
                      std::int32_t maxlen = 260) const;

  private:
    TempFolder folder_;  // declared first: outlives the loaded library
    std::unique_ptr<cdainfo::PluginLibrary> plugin_;
};

}  // namespace testing_support
