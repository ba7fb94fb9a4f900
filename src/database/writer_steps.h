// The steps of the database writer (database_writer.h) that check what a path names and take
// the lock, and what they share with the rest of the protocol. Internal to the layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "database/database_files.h"
#include "database/database_writer.h"

namespace cdafields::database::writer {

// A path split after its last separator: the folder as a prefix ("" for the current one, "C:"
// for a drive's current folder) and the file's name.
struct PathParts {
    std::string prefix;
    std::string name;
};

PathParts Split(const DatabaseFiles& files, const std::string& path);
// The folder of `parts` as a path: "." for the current one, the root as itself.
std::string FolderOf(const PathParts& parts);

// `error` as the step `what` failing for the system's `outcome`, or refusing for `text`.
void Fail(DatabaseWriteError& error, const std::string& what, const FileOutcome& outcome);
void Refuse(DatabaseWriteError& error, const std::string& text);

// Whether a file of `kind` may be a database; false, with `error` refusing `path`, for any
// other than a regular file.
bool RegularFile(const DatabaseFiles& files, const std::string& path, FileStatus::Kind kind,
                 DatabaseWriteError& error);

// The file `path` names, once a link there is followed; false, with `error` set, for a path
// that names no regular file or a link not to be followed. Nothing is made before this.
bool FindTarget(DatabaseFiles& files, const std::string& path, std::string& target,
                DatabaseWriteError& error);

// Whether two statuses are of one file.
bool SameFile(const FileStatus& a, const FileStatus& b);

enum class Locking { kHeld, kBusy, kFailed };

// The lock a fill holds: the lock file, open; its path; its status once locked; and whether
// this fill made it.
struct HeldLock {
    std::unique_ptr<OpenFile> file;
    std::string path;
    FileStatus status;
    bool created = false;
};

// Opens the lock file beside `target` and takes its lock, waiting until `deadline`. A lock file
// that no longer has its name once locked was taken away by someone (or became the database),
// and whoever comes next locks another file under that name: it is opened and locked anew.
Locking TakeLock(DatabaseFiles& files, const PathParts& target, std::uint64_t deadline,
                 HeldLock& lock, DatabaseWriteError& error);

}  // namespace cdafields::database::writer
