// The file operations the database writer stands on, in words of its own: each system
// implements them with its own calls and decides nothing, and a stand-in implements them in
// the tests, failing any one of them on demand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cdafields::database {

// Why an operation failed, as far as the writer tells failures apart; `reason` is the
// system's own words for it.
enum class FileFault {
    kNone,
    kAbsent,  // no such file (or folder on the way)
    kDenied,  // this user may not (or the file system is read-only)
    kBusy,    // the lock is held by another
    kLink,    // a symbolic link where none is followed
    kOther,
};

struct FileOutcome {
    FileFault fault = FileFault::kNone;
    std::string reason;
    bool ok() const { return fault == FileFault::kNone; }
};

// The attributes Windows keeps on a file that the writer looks at.
struct WindowsAttributes {
    bool readOnly = false;
    bool hidden = false;
    bool system = false;
};

// An extended attribute, a POSIX ACL among them ("system.posix_acl_access").
struct ExtendedAttribute {
    std::string name;
    std::string value;
};

struct FileStatus {
    enum class Kind { kRegular, kFolder, kLink, kOther };
    Kind kind = Kind::kRegular;
    std::uint64_t size = 0;
    // Together the file's identity: the same pair is the same file.
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    std::uint64_t links = 1;
    // POSIX only: the owner, the group and the permission bits (07777, sticky bit included).
    std::optional<std::uint32_t> owner;
    std::optional<std::uint32_t> group;
    std::optional<std::uint32_t> mode;
    WindowsAttributes windows;  // Windows only
};

// Who fills: the user (POSIX) and whether the system lets them change any file's owner.
struct Filler {
    std::uint32_t user = 0;
    bool administrator = false;
    // The permission bits a new file gets (POSIX: 0666 less the umask).
    std::optional<std::uint32_t> newFileMode;
};

// A file the system holds open; closed when it goes.
class OpenFile {
  public:
    virtual ~OpenFile() = default;
};

class DatabaseFiles {
  public:
    virtual ~DatabaseFiles() = default;

    // The characters that end a folder in a path ("/", or "\\/:" on Windows).
    virtual const char* Separators() const = 0;
    // `path` as messages name it.
    virtual std::string Shown(const std::string& path) const = 0;
    virtual Filler Who() const = 0;

    // The status of what `path` names, of a link itself when `followLinks` is false.
    virtual FileOutcome Status(const std::string& path, bool followLinks, FileStatus& status) = 0;
    // The file `path` reaches, as a path: the one a link at its end leads to (kAbsent when it
    // leads to no file), else `path` itself or another name the system gives it. Asked of every
    // path that exists, since a system may not show a link in a status.
    virtual FileOutcome Resolve(const std::string& path, std::string& file) = 0;

    // Opens `path` to lock it, creating it when absent (`created` says so), without following
    // a link (kLink). Open for reading only, so that a lock file another user made serves all.
    virtual FileOutcome OpenLock(const std::string& path, std::unique_ptr<OpenFile>& file,
                                 bool& created) = 0;
    // One try at the exclusive lock that the system releases when its holder dies (kBusy). It
    // keeps no other opener from reading or writing the file's bytes.
    virtual FileOutcome TryLock(OpenFile& file) = 0;
    virtual std::uint64_t Milliseconds() = 0;  // a clock that only goes forward
    virtual void Pause() = 0;                  // a short wait between tries

    virtual FileOutcome Remove(const std::string& path) = 0;

    virtual FileOutcome OpenRead(const std::string& path, std::unique_ptr<OpenFile>& file) = 0;
    virtual FileOutcome StatusOf(OpenFile& file, FileStatus& status) = 0;
    // Up to `size` bytes; `got` 0 at the end.
    virtual FileOutcome Read(OpenFile& file, char* buffer, std::size_t size, std::size_t& got) = 0;
    virtual FileOutcome Attributes(OpenFile& file, std::vector<ExtendedAttribute>& list) = 0;

    // Opens the existing file `path` for writing, without following a link (kLink) and
    // without changing it; Truncate then empties it.
    virtual FileOutcome OpenWrite(const std::string& path, std::unique_ptr<OpenFile>& file) = 0;
    virtual FileOutcome Truncate(OpenFile& file) = 0;
    virtual FileOutcome SetOwner(OpenFile& file, std::uint32_t owner, std::uint32_t group) = 0;
    virtual FileOutcome SetMode(OpenFile& file, std::uint32_t mode) = 0;
    virtual FileOutcome SetAttribute(OpenFile& file, const ExtendedAttribute& attribute) = 0;
    virtual FileOutcome RemoveAttribute(OpenFile& file, const std::string& name) = 0;
    // Some of the bytes; `put` says how many.
    virtual FileOutcome Write(OpenFile& file, const char* bytes, std::size_t size,
                              std::size_t& put) = 0;
    virtual FileOutcome Flush(OpenFile& file) = 0;
    virtual FileOutcome Close(std::unique_ptr<OpenFile>& file) = 0;
    // Puts the file `aside`, closed but for the lock still held on it, in the place of
    // `target`, which exists when `existed`, the way the system keeps what it holds about a
    // file; on the disk once it answers.
    virtual FileOutcome Replace(const std::string& aside, const std::string& target,
                                bool existed) = 0;
    virtual FileOutcome FlushFolder(const std::string& folder) = 0;
};

}  // namespace cdafields::database
