// This system's file operations under the database writer, and where its plugin reads the
// database.
#pragma once

#include <string>

#include "database/database_edit.h"
#include "database/database_files.h"

namespace cdainfo {

// The one instance for the process.
cdafields::database::DatabaseFiles& SystemDatabaseFiles();

// Where the plugin at `pluginPath` reads "cdplayer.ini": beside the library on Linux, in the
// Windows folder on Windows (as the system names it, in the ANSI code page).
std::string SystemDatabasePath(const std::string& pluginPath);

}  // namespace cdainfo
