// The CD player database changed whole or not at all, over the system's file operations: the
// one protocol of `cdainfo --disc --fill` on every system.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "database/database_files.h"

namespace cdafields::database {

// Far above any real database (one of ten thousand discs is about 5 MiB); a file above it is
// refused from its status, before a byte is read.
constexpr std::uint64_t kLargestDatabase = 64u << 20;

// What a failed write says: `text` is the one line, `folderDenied` whether the folder (or the
// file) may not be written by this user, which the caller answers with the way around it.
struct DatabaseWriteError {
    std::string text;
    bool folderDenied = false;
};

enum class DatabaseUpdate {
    kWritten,  // the new bytes are in place, flushed to the disk
    kLeft,     // `edit` declined: the file is as it was
    kBusy,     // another fill held the lock past the wait: the file is as it was
    kFailed,   // `error` says why: the file is as it was
};

using DatabaseEditor =
    std::function<bool(const std::optional<std::string>& old, std::string& bytes)>;

// Reads the database at `path` as it is, without the lock: for a look that writes nothing.
// `bytes` is nullopt when there is none; false, with `error` set, when it cannot be read, is
// no regular file or is larger than kLargestDatabase.
bool ReadDatabase(DatabaseFiles& files, const std::string& path, std::optional<std::string>& bytes,
                  DatabaseWriteError& error);

// Gives `edit` the database at `path` as it is (nullopt when there is none) under the lock of
// the file "<database>.lock" beside it, which the system releases when its holder dies; when
// it answers true, writes its bytes into that lock file, flushes it and renames it over the
// database, with the old file's owner, permissions and extended attributes, then flushes the
// folder. Nothing else is ever made beside the database, and nothing is removed but a lock
// file this fill made and did not rename. A database reached through a symbolic link stays a
// link, and the file it leads to is replaced. Refused before anything is made: a path that
// names no regular file, a link another user planted in a sticky folder others may write (the
// rule the kernel applies to links there), and, before the edit, a database that is
// read-only, has more than one name or is larger than kLargestDatabase. The lock is waited for
// `waitSeconds`; a lock file taken away while waiting is taken anew.
DatabaseUpdate UpdateDatabase(DatabaseFiles& files, const std::string& path,
                              const DatabaseEditor& edit, int waitSeconds,
                              DatabaseWriteError& error);

}  // namespace cdafields::database
