#include "database/database_writer.h"

#include <cctype>
#include <memory>
#include <vector>

namespace cdafields::database {

namespace {

using Kind = FileStatus::Kind;

constexpr char kAsideInfix[] = ".fill-";
constexpr std::size_t kAsideUniqueLength = 6;

// A path split after its last separator: the folder as a prefix ("" for the current one, "C:"
// for a drive's current folder) and the file's name.
struct PathParts {
    std::string prefix;
    std::string name;
};

PathParts Split(const DatabaseFiles& files, const std::string& path) {
    const std::size_t end = path.find_last_of(files.Separators());
    if (end == std::string::npos) {
        return {std::string(), path};
    }
    return {path.substr(0, end + 1), path.substr(end + 1)};
}

// The folder of `parts` as a path: "." for the current one, the root as itself.
std::string FolderOf(const PathParts& parts) {
    std::string folder = parts.prefix;
    if (folder.empty()) {
        return ".";
    }
    if (folder.size() > 1 && folder[folder.size() - 2] != ':') {
        folder.pop_back();
    }
    return folder;
}

void Fail(DatabaseWriteError& error, const std::string& what, const FileOutcome& outcome) {
    error.text = what + " (" + outcome.reason + ")";
    error.folderDenied = outcome.fault == FileFault::kDenied;
}

void Refuse(DatabaseWriteError& error, const std::string& text) {
    error.text = text;
    error.folderDenied = false;
}

// A sticky folder that others may write: where a name may have been planted by another user.
bool SharedSticky(const FileStatus& folder) {
    return folder.mode && (*folder.mode & 01000) != 0 && (*folder.mode & 0002) != 0;
}

// The kernel's rule for sticky folders others may write: a link (or a lock) there is trusted
// only when it belongs to the one filling or to the folder's owner.
bool Foreign(const FileStatus& file, const FileStatus& folder, const Filler& filler) {
    return SharedSticky(folder) && file.owner && folder.owner && *file.owner != filler.user &&
           *file.owner != *folder.owner;
}

bool SameFile(const FileStatus& a, const FileStatus& b) {
    return a.device == b.device && a.index == b.index;
}

bool ReadOnly(const FileStatus& status) {
    return status.mode ? (*status.mode & 0200) == 0 : status.windows.readOnly;
}

// The file `path` names, once a link there is followed; false, with `error` set, for a path
// that names no regular file or a link not to be followed. Nothing is made before this.
bool FindTarget(DatabaseFiles& files, const std::string& path, std::string& target,
                DatabaseWriteError& error) {
    target = path;
    FileStatus status;
    const FileOutcome named = files.Status(path, false, status);
    if (!named.ok() && named.fault != FileFault::kAbsent && named.fault != FileFault::kDenied) {
        Fail(error, files.Shown(path) + ": cannot be read", named);
        return false;
    }
    if (named.ok()) {
        const bool link = status.kind == Kind::kLink;
        FileStatus folder;
        if (link && files.Status(FolderOf(Split(files, path)), true, folder).ok() &&
            Foreign(status, folder, files.Who())) {
            Refuse(error, files.Shown(path) +
                              ": a symbolic link of another user in a sticky folder others may "
                              "write, which a fill does not follow; nothing written");
            return false;
        }
        const FileOutcome resolved = files.Resolve(path, target);
        if (!resolved.ok() && link) {
            Fail(error, files.Shown(path) + ": a symbolic link to no file that can be written",
                 resolved);
            return false;
        }
        if (!resolved.ok()) {
            target = path;
        }
    }
    if (Split(files, target).name.empty()) {
        Refuse(error, files.Shown(target) + ": not a regular file (a folder)");
        return false;
    }
    const FileOutcome looked = files.Status(target, false, status);
    if (looked.ok() && status.kind == Kind::kFolder) {
        Refuse(error, files.Shown(target) + ": not a regular file (a folder)");
        return false;
    }
    if (looked.ok() && status.kind != Kind::kRegular) {
        Refuse(error, files.Shown(target) + ": not a regular file");
        return false;
    }
    return true;
}

enum class Locking { kHeld, kBusy, kFailed };

// Opens the lock file beside `target` and takes its lock, waiting until `deadline`. A lock file
// that no longer has its name once locked was taken away by someone, and whoever comes next
// locks another file under that name: it is opened and locked anew.
Locking TakeLock(DatabaseFiles& files, const PathParts& target, std::uint64_t deadline,
                 std::unique_ptr<OpenFile>& lock, DatabaseWriteError& error) {
    const std::string folder = FolderOf(target);
    const std::string lockName = target.prefix + target.name + ".lock";
    FileStatus folderStatus;
    const bool folderKnown = files.Status(folder, true, folderStatus).ok();
    for (;;) {
        lock.reset();
        // Said in the same words whether the system refuses to open a link there or (in a
        // sticky folder) to create through it; opened without following one in any case, for
        // a link planted in between.
        FileStatus named;
        FileOutcome outcome = files.Status(lockName, false, named);
        if (outcome.ok() && named.kind == Kind::kLink) {
            outcome.fault = FileFault::kLink;
        } else {
            outcome = files.OpenLock(lockName, lock);
        }
        if (outcome.fault == FileFault::kLink) {
            Refuse(error, files.Shown(lockName) +
                              ": a symbolic link where the lock file goes, which a fill does not "
                              "follow; nothing written");
            return Locking::kFailed;
        }
        if (!outcome.ok()) {
            Fail(error,
                 files.Shown(folder) + (outcome.fault == FileFault::kAbsent
                                            ? ": no such folder"
                                            : ": cannot write there"),
                 outcome);
            return Locking::kFailed;
        }
        FileStatus held;
        outcome = files.StatusOf(*lock, held);
        if (!outcome.ok()) {
            Fail(error, files.Shown(lockName) + ": cannot be locked", outcome);
            return Locking::kFailed;
        }
        if (held.kind != Kind::kRegular) {
            Refuse(error, files.Shown(lockName) + ": not a regular file; nothing written");
            return Locking::kFailed;
        }
        if (folderKnown && Foreign(held, folderStatus, files.Who())) {
            Refuse(error, files.Shown(lockName) +
                              ": the lock file of another user in a sticky folder others may "
                              "write; it is theirs to remove; nothing written");
            return Locking::kFailed;
        }
        for (;;) {
            outcome = files.TryLock(*lock);
            if (outcome.ok()) {
                break;
            }
            if (outcome.fault != FileFault::kBusy) {
                Fail(error, files.Shown(lockName) + ": cannot be locked", outcome);
                return Locking::kFailed;
            }
            if (files.Milliseconds() >= deadline) {
                return Locking::kBusy;
            }
            files.Pause();
        }
        outcome = files.Status(lockName, false, named);
        if (outcome.ok() && SameFile(named, held)) {
            return Locking::kHeld;
        }
        if (!outcome.ok() && outcome.fault != FileFault::kAbsent) {
            Fail(error, files.Shown(lockName) + ": cannot be locked", outcome);
            return Locking::kFailed;
        }
        if (files.Milliseconds() >= deadline) {
            return Locking::kBusy;
        }
    }
}

// Removes the new files of fills that were killed before they put them in place. Only a holder
// of the lock makes one, so none of them belongs to a fill still running; a name of any other
// shape is the user's.
void RemoveLeftovers(DatabaseFiles& files, const PathParts& target) {
    std::vector<std::string> names;
    if (!files.List(FolderOf(target), names).ok()) {
        return;
    }
    for (const std::string& name : names) {
        if (IsAsideName(name, target.name)) {
            files.Remove(target.prefix + name);
        }
    }
}

// The file's bytes and status; nullopt when there is none. False, with `error` set, when it is
// there but cannot be read whole, is no regular file, or is too large to be a database.
bool ReadWhole(DatabaseFiles& files, const std::string& path, std::optional<std::string>& bytes,
               FileStatus& status, std::vector<ExtendedAttribute>* attributes,
               DatabaseWriteError& error) {
    std::unique_ptr<OpenFile> file;
    FileOutcome outcome = files.OpenRead(path, file);
    if (outcome.fault == FileFault::kAbsent) {
        bytes.reset();
        return true;
    }
    if (outcome.ok()) {
        outcome = files.StatusOf(*file, status);
    }
    if (!outcome.ok()) {
        Fail(error, files.Shown(path) + ": cannot be read", outcome);
        return false;
    }
    if (status.kind != Kind::kRegular) {
        Refuse(error, files.Shown(path) + ": not a regular file");
        return false;
    }
    const auto tooLarge = [&]() {
        Refuse(error, files.Shown(path) +
                          ": larger than a CD player database can be (64 MiB); nothing read");
        return false;
    };
    if (status.size > kLargestDatabase) {
        return tooLarge();
    }
    // Read straight into a string of the size the file has, and on past it should it grow.
    std::string content(static_cast<std::size_t>(status.size) + 1, '\0');
    std::size_t length = 0;
    for (;;) {
        if (length == content.size()) {
            if (length > kLargestDatabase) {
                return tooLarge();
            }
            content.resize(content.size() * 2);
        }
        std::size_t got = 0;
        outcome = files.Read(*file, &content[length], content.size() - length, got);
        if (!outcome.ok()) {
            Fail(error, files.Shown(path) + ": cannot be read", outcome);
            return false;
        }
        if (got == 0) {
            break;
        }
        length += got;
    }
    content.resize(length);
    if (attributes != nullptr) {
        outcome = files.Attributes(*file, *attributes);
        if (!outcome.ok()) {
            Fail(error, files.Shown(path) + ": its extended attributes cannot be read", outcome);
            return false;
        }
    }
    bytes = std::move(content);
    return true;
}

// Why the database `old` must not be replaced, or empty when it may.
std::string Unreplaceable(DatabaseFiles& files, const std::string& path, const FileStatus& old) {
    const std::string shown = files.Shown(path);
    if (ReadOnly(old)) {
        return shown + ": read-only, which says it is not to be changed; nothing written (" +
               (old.mode ? "chmod u+w " : "attrib -r ") + shown + " allows it)";
    }
    if (old.links > 1) {
        return shown + ": has " + std::to_string(old.links) +
               " names (hard links), which a new file would part; nothing written (copy it to "
               "a file of its own first)";
    }
    return std::string();
}

// The extended attributes the new file must carry: all the old one has, but those of the
// security namespace when the one filling may not set them, which the system gives a new file
// by itself.
std::vector<ExtendedAttribute> Carried(const std::vector<ExtendedAttribute>& all,
                                       const Filler& filler) {
    std::vector<ExtendedAttribute> kept;
    for (const ExtendedAttribute& attribute : all) {
        if (filler.administrator || attribute.name.compare(0, 9, "security.") != 0) {
            kept.push_back(attribute);
        }
    }
    return kept;
}

// Writes `bytes` to a new file beside `target`, flushes it and puts it in the place of
// `target` with what `old` (null: no file yet) had; the new file is removed on any failure.
bool PutInPlace(DatabaseFiles& files, const PathParts& target, const std::string& bytes,
                const FileStatus* old, const std::vector<ExtendedAttribute>& attributes,
                DatabaseWriteError& error) {
    const std::string targetPath = target.prefix + target.name;
    std::string name = targetPath + kAsideInfix + std::string(kAsideUniqueLength, 'X');
    std::unique_ptr<OpenFile> file;
    FileOutcome outcome = files.CreateAside(name, file);
    if (!outcome.ok()) {
        Fail(error, files.Shown(FolderOf(target)) + ": cannot create a file there", outcome);
        return false;
    }
    const auto fail = [&](const std::string& what) {
        Fail(error, what, outcome);
        files.Close(file);
        files.Remove(name);
        return false;
    };
    const Filler filler = files.Who();
    if (old && filler.administrator && old->owner && old->group) {
        outcome = files.SetOwner(*file, *old->owner, *old->group);
        if (!outcome.ok()) {
            return fail(files.Shown(name) + ": cannot give it the database's owner");
        }
    }
    const std::optional<std::uint32_t> mode = old ? old->mode : filler.newFileMode;
    if (mode) {
        outcome = files.SetMode(*file, *mode & 07777);
        if (!outcome.ok()) {
            return fail(files.Shown(name) + ": cannot give it the database's permissions");
        }
    }
    for (const ExtendedAttribute& attribute : attributes) {
        outcome = files.SetAttribute(*file, attribute);
        if (!outcome.ok()) {
            return fail(files.Shown(targetPath) + ": its extended attribute " + attribute.name +
                        " cannot be given to a new file, so it cannot be replaced; nothing "
                        "written");
        }
    }
    for (std::size_t done = 0; done < bytes.size();) {
        std::size_t put = 0;
        outcome = files.Write(*file, bytes.data() + done, bytes.size() - done, put);
        if (outcome.ok() && put == 0) {
            outcome = {FileFault::kOther, "nothing written"};
        }
        if (!outcome.ok()) {
            return fail(files.Shown(name) + ": cannot be written");
        }
        done += put;
    }
    outcome = files.Flush(*file);
    if (!outcome.ok()) {
        return fail(files.Shown(name) + ": cannot be flushed to the disk");
    }
    outcome = files.Close(file);
    if (!outcome.ok()) {
        return fail(files.Shown(name) + ": cannot be closed");
    }
    outcome = files.Replace(name, targetPath, old != nullptr);
    if (outcome.fault == FileFault::kOrphaned) {
        // Nothing else holds the titles now: the new file stays for the user to rename.
        Fail(error,
             files.Shown(targetPath) +
                 ": the system removed it but could not put the new one in its place, which is " +
                 files.Shown(name),
             outcome);
        return false;
    }
    if (!outcome.ok()) {
        return fail(files.Shown(targetPath) +
                    (old ? ": cannot be replaced" : ": cannot be created"));
    }
    // The rename itself reaches the disk with the folder; the new bytes are there already.
    files.FlushFolder(FolderOf(target));
    return true;
}

}  // namespace

bool IsAsideName(const std::string& name, const std::string& database) {
    const std::string stem = database + kAsideInfix;
    if (name.size() != stem.size() + kAsideUniqueLength ||
        name.compare(0, stem.size(), stem) != 0) {
        return false;
    }
    for (std::size_t i = stem.size(); i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    return true;
}

bool ReadDatabase(DatabaseFiles& files, const std::string& path, std::optional<std::string>& bytes,
                  DatabaseWriteError& error) {
    std::string target;
    FileStatus status;
    return FindTarget(files, path, target, error) &&
           ReadWhole(files, target, bytes, status, nullptr, error);
}

DatabaseUpdate UpdateDatabase(DatabaseFiles& files, const std::string& path,
                              const DatabaseEditor& edit, int waitSeconds,
                              DatabaseWriteError& error) {
    std::string targetPath;
    if (!FindTarget(files, path, targetPath, error)) {
        return DatabaseUpdate::kFailed;
    }
    const PathParts target = Split(files, targetPath);
    const std::uint64_t deadline =
        files.Milliseconds() + static_cast<std::uint64_t>(waitSeconds) * 1000;
    std::unique_ptr<OpenFile> lock;
    switch (TakeLock(files, target, deadline, lock, error)) {
        case Locking::kBusy:
            return DatabaseUpdate::kBusy;
        case Locking::kFailed:
            return DatabaseUpdate::kFailed;
        case Locking::kHeld:
            break;
    }
    RemoveLeftovers(files, target);

    std::optional<std::string> old;
    FileStatus status;
    std::vector<ExtendedAttribute> attributes;
    if (!ReadWhole(files, targetPath, old, status, &attributes, error)) {
        return DatabaseUpdate::kFailed;
    }
    if (old) {
        const std::string why = Unreplaceable(files, targetPath, status);
        if (!why.empty()) {
            Refuse(error, why);
            return DatabaseUpdate::kFailed;
        }
    }
    std::string bytes;
    if (!edit(old, bytes)) {
        return DatabaseUpdate::kLeft;
    }
    return PutInPlace(files, target, bytes, old ? &status : nullptr,
                      Carried(attributes, files.Who()), error)
               ? DatabaseUpdate::kWritten
               : DatabaseUpdate::kFailed;
}

}  // namespace cdafields::database
