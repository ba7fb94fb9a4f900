// The CD player database on the disk, changed whole or not at all: the platform's part of
// `cdainfo --disc --fill`.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "database/database_edit.h"

namespace cdainfo {

// Where the plugin at `pluginPath` reads "cdplayer.ini": beside the library on Linux, in the
// Windows folder on Windows.
std::string DefaultDatabasePath(const std::string& pluginPath);

// How this platform's reader takes a file without a mark, and what a new file is: UTF-8 with
// LF on Linux; the ANSI code page (UTF-16LE when a character does not fit) with CR LF on
// Windows, with its encoder.
cdafields::database::EditRules PlatformEditRules();

// What a failed write says: `text` is the one line, `folderDenied` whether the folder (or the
// file) may not be written by this user, which the caller answers with the way around it.
struct DatabaseWriteError {
    std::string text;
    bool folderDenied = false;
};

// Reads the database at `path` as it is, without the lock: for a look that writes nothing.
// `bytes` is nullopt when there is none; false, with `error` set, when it cannot be read.
bool ReadDatabaseFile(const std::string& path, std::optional<std::string>& bytes,
                      DatabaseWriteError& error);

enum class DatabaseUpdate {
    kWritten,  // the new bytes are in place, flushed to the disk
    kLeft,     // `edit` declined: the file is as it was
    kBusy,     // another fill held the lock past the wait: the file is as it was
    kFailed,   // `error` says why: the file is as it was
};

// Gives `edit` the database at `path` as it is (nullopt when there is none) under a lock that
// the system releases when its holder dies; when it answers true, writes its bytes to a new
// file of a name of its own in the same folder, flushes it to the disk and renames it over the
// database, keeping the permission bits (a database reached through a symbolic link stays a
// link, and the file it points to is replaced). New files left by a killed fill are removed
// first; the one made here is removed on every failure. The lock is waited for `waitSeconds`.
DatabaseUpdate UpdateDatabaseFile(
    const std::string& path,
    const std::function<bool(const std::optional<std::string>& old, std::string& bytes)>& edit,
    int waitSeconds, DatabaseWriteError& error);

}  // namespace cdainfo
