// The CD player database on the disk, changed whole or not at all: `cdainfo --disc --fill`'s
// use of the database writer over this system's files.
#pragma once

#include <optional>
#include <string>

#include "database/database_edit.h"
#include "database/database_writer.h"

namespace cdainfo {

using cdafields::database::DatabaseUpdate;
using cdafields::database::DatabaseWriteError;

// Where the plugin at `pluginPath` reads "cdplayer.ini": beside the library on Linux, in the
// Windows folder on Windows.
std::string DefaultDatabasePath(const std::string& pluginPath);

// How this platform's reader takes a file without a mark, and what a new file is: UTF-8 with
// LF on Linux; the ANSI code page (UTF-16LE when a character does not fit) with CR LF on
// Windows, with its encoder.
cdafields::database::EditRules PlatformEditRules();

// cdafields::database::ReadDatabase and UpdateDatabase (database_writer.h) on this system's
// files, for a path as the command line gives it.
bool ReadDatabaseFile(const std::string& path, std::optional<std::string>& bytes,
                      DatabaseWriteError& error);
DatabaseUpdate UpdateDatabaseFile(const std::string& path,
                                  const cdafields::database::DatabaseEditor& edit, int waitSeconds,
                                  DatabaseWriteError& error);

}  // namespace cdainfo
