#include "database/database_writer.h"

#include <memory>
#include <vector>

#include "database/writer_steps.h"

namespace cdafields::database {

namespace {

using writer::Fail;
using writer::FolderOf;
using writer::HeldLock;
using writer::PathParts;
using writer::Refuse;

// A read-only mark is the user's word not to change the file: the owner's write permission
// on POSIX, the attribute on Windows.
bool ReadOnly(const FileStatus& status) {
    return status.mode ? (*status.mode & 0200) == 0 : status.windows.readOnly;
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
    if (!writer::RegularFile(files, path, status.kind, error)) {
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

// Whether `name` is among `attributes`.
bool Named(const std::vector<ExtendedAttribute>& attributes, const std::string& name) {
    for (const ExtendedAttribute& attribute : attributes) {
        if (attribute.name == name) {
            return true;
        }
    }
    return false;
}

// Writes `bytes` into the lock file `lock` holds, flushes it and puts it in the place of
// `target` with what `old` (null: no file yet) had. The lock file is the new database's only
// file before the rename: whatever a killed fill left in it, the next fill, holding its lock,
// writes over, and nothing else is ever made beside the database.
// `keep` tells whether the lock file must not be removed: once it is the database, its name is
// free for the next fill's.
bool PutInPlace(DatabaseFiles& files, const PathParts& target, const HeldLock& lock,
                const std::string& bytes, const FileStatus* old,
                const std::vector<ExtendedAttribute>& attributes, bool& keep,
                DatabaseWriteError& error) {
    const std::string targetPath = target.prefix + target.name;
    const std::string& name = lock.path;
    std::unique_ptr<OpenFile> file;
    FileOutcome outcome = files.OpenWrite(name, file);
    FileStatus opened;
    if (outcome.ok()) {
        outcome = files.StatusOf(*file, opened);
    }
    if (outcome.ok() && !writer::SameFile(opened, lock.status)) {
        outcome = {FileFault::kOther, "another file took its name"};
    }
    if (!outcome.ok()) {
        Fail(error,
             files.Shown(name) +
                 ": cannot be written, and a fill writes the new database into "
                 "its lock file first",
             outcome);
        return false;
    }
    const auto fail = [&](const std::string& what) {
        Fail(error, what, outcome);
        files.Close(file);
        return false;
    };
    outcome = files.Truncate(*file);
    if (!outcome.ok()) {
        return fail(files.Shown(name) + ": cannot be emptied");
    }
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
    // The file has the database's attributes and no others: none the system gave it, none a
    // killed fill left on it.
    std::vector<ExtendedAttribute> present;
    outcome = files.Attributes(*file, present);
    if (!outcome.ok()) {
        return fail(files.Shown(name) + ": its extended attributes cannot be read");
    }
    for (const ExtendedAttribute& attribute : Carried(present, filler)) {
        if (!Named(attributes, attribute.name)) {
            outcome = files.RemoveAttribute(*file, attribute.name);
            if (!outcome.ok()) {
                return fail(files.Shown(name) + ": its extended attribute " + attribute.name +
                            " cannot be removed");
            }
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
    keep = outcome.ok();
    if (!outcome.ok()) {
        return fail(files.Shown(targetPath) +
                    (old ? ": cannot be replaced" : ": cannot be created"));
    }
    // The rename itself reaches the disk with the folder; the new bytes are there already.
    files.FlushFolder(FolderOf(target));
    return true;
}

}  // namespace

bool ReadDatabase(DatabaseFiles& files, const std::string& path, std::optional<std::string>& bytes,
                  DatabaseWriteError& error) {
    std::string target;
    FileStatus status;
    return writer::FindTarget(files, path, target, error) &&
           ReadWhole(files, target, bytes, status, nullptr, error);
}

DatabaseUpdate UpdateDatabase(DatabaseFiles& files, const std::string& path,
                              const DatabaseEditor& edit, int waitSeconds,
                              DatabaseWriteError& error) {
    std::string targetPath;
    if (!writer::FindTarget(files, path, targetPath, error)) {
        return DatabaseUpdate::kFailed;
    }
    const PathParts target = writer::Split(files, targetPath);
    const std::uint64_t deadline =
        files.Milliseconds() + static_cast<std::uint64_t>(waitSeconds) * 1000;
    HeldLock lock;
    switch (writer::TakeLock(files, target, deadline, lock, error)) {
        case writer::Locking::kBusy:
            return DatabaseUpdate::kBusy;
        case writer::Locking::kFailed:
            return DatabaseUpdate::kFailed;
        case writer::Locking::kHeld:
            break;
    }
    // A lock file this fill made goes with it, unless it became the database; made before it,
    // it is not this fill's to remove. Removed under the lock, which is released after.
    bool keepLock = !lock.created;
    struct RemoveUnlessKept {
        DatabaseFiles& files;
        const std::string& path;
        const bool& keep;
        ~RemoveUnlessKept() {
            if (!keep) {
                files.Remove(path);
            }
        }
    } removeLock{files, lock.path, keepLock};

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
    bool keep = false;
    const bool written = PutInPlace(files, target, lock, bytes, old ? &status : nullptr,
                                    Carried(attributes, files.Who()), keep, error);
    keepLock = keepLock || keep;
    return written ? DatabaseUpdate::kWritten : DatabaseUpdate::kFailed;
}

}  // namespace cdafields::database
