/*
 * Settles which file a fill replaces and takes the lock beside it, before any database content is
 * read or written. FindTarget comes first and follows a link to the real file; its result, cut by
 * Split, goes to TakeLock, which fills the HeldLock the later write relies on. Both compare owners
 * to turn down links and lock files planted in shared sticky folders. Failures leave their one
 * line in the DatabaseWriteError, through Fail when the system gave a reason and through Refuse
 * when a rule here decided.
 */
#include "database/writer_steps.h"

namespace cdafields::database::writer {

namespace {

using Kind = FileStatus::Kind;

// A sticky folder that others may write: where a name may have been planted by another user.
bool SharedSticky(const FileStatus& folder) {
    // Without a mode, as on Windows, no folder counts. Mode 01777 has both bits and does; 0755 and
    // 01755 do not.
    return folder.mode && (*folder.mode & 01000) != 0 && (*folder.mode & 0002) != 0;
}

// The kernel's rule for sticky folders others may write: a link (or a lock) there is trusted
// only when it belongs to the one filling or to the folder's owner.
bool Foreign(const FileStatus& file, const FileStatus& folder, const Filler& filler) {
    // In a 01777 folder owned by user 0, with user 1000 filling, a file of user 1001 is foreign,
    // while one of user 1000 or user 0 is not.
    return SharedSticky(folder) && file.owner && folder.owner && *file.owner != filler.user &&
           *file.owner != *folder.owner;
}

}  // namespace

bool SameFile(const FileStatus& a, const FileStatus& b) {
    return a.device == b.device && a.index == b.index;
}

PathParts Split(const DatabaseFiles& files, const std::string& path) {
    const std::size_t end = path.find_last_of(files.Separators());
    if (end == std::string::npos) {
        return {std::string(), path};
    }
    // The prefix keeps its separator, so prefix + name is the path again: "music/cd.ini" gives
    // "music/" and "cd.ini".
    return {path.substr(0, end + 1), path.substr(end + 1)};
}

std::string FolderOf(const PathParts& parts) {
    std::string folder = parts.prefix;
    if (folder.empty()) {
        return ".";
    }
    // "music/" becomes "music", but "/" and "C:\" keep their separator, since without it they
    // would no longer name the root.
    if (folder.size() > 1 && folder[folder.size() - 2] != ':') {
        folder.pop_back();
    }
    return folder;
}

void Fail(DatabaseWriteError& error, const std::string& what, const FileOutcome& outcome) {
    error.text = what + " (" + outcome.reason + ")";
    // Only a denial sets the flag the caller answers with a way around; Refuse clears it, so
    // nothing from an earlier error lingers.
    error.folderDenied = outcome.fault == FileFault::kDenied;
}

void Refuse(DatabaseWriteError& error, const std::string& text) {
    error.text = text;
    error.folderDenied = false;
}

bool RegularFile(const DatabaseFiles& files, const std::string& path, FileStatus::Kind kind,
                 DatabaseWriteError& error) {
    if (kind == Kind::kRegular) {
        return true;
    }
    Refuse(error, files.Shown(path) + ": not a regular file" +
                      (kind == Kind::kFolder ? " (a folder)" : ""));
    return false;
}

bool FindTarget(DatabaseFiles& files, const std::string& path, std::string& target,
                DatabaseWriteError& error) {
    target = path;
    FileStatus status;
    const FileOutcome named = files.Status(path, false, status);
    // An absent file is no error, as the fill may create it; a denied one is left for the later
    // steps to report.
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
        // A link that leads nowhere ends the fill, because writing to its own path would replace
        // the link. Any other path that fails to resolve is used as given.
        if (!resolved.ok() && link) {
            Fail(error, files.Shown(path) + ": a symbolic link to no file that can be written",
                 resolved);
            return false;
        }
        if (!resolved.ok()) {
            target = path;
        }
    }
    // A name that ends in a separator is a folder's, whatever is there.
    if (Split(files, target).name.empty()) {
        return RegularFile(files, target, Kind::kFolder, error);
    }
    const FileOutcome looked = files.Status(target, false, status);
    // A target that cannot be looked at passes here, which lets a database that does not exist yet
    // through. One that can be must be a regular file; links are not followed again.
    return !looked.ok() || RegularFile(files, target, status.kind, error);
}

Locking TakeLock(DatabaseFiles& files, const PathParts& target, std::uint64_t deadline,
                 HeldLock& held, DatabaseWriteError& error) {
    const std::string folder = FolderOf(target);
    // Named after the resolved target, so fills that reach one database through different links
    // compete for the same lock.
    const std::string lockName = target.prefix + target.name + ".lock";
    held.path = lockName;
    std::unique_ptr<OpenFile>& lock = held.file;
    FileStatus folderStatus;
    const bool folderKnown = files.Status(folder, true, folderStatus).ok();
    for (;;) {
        // Each further round closes the file of the round before, which also gives up the lock on
        // it.
        lock.reset();
        // Said in the same words whether the system refuses to open a link there or (in a
        // sticky folder) to create through it; opened without following one in any case, for
        // a link planted in between.
        FileStatus named;
        FileOutcome outcome = files.Status(lockName, false, named);
        if (outcome.ok() && named.kind == Kind::kLink) {
            outcome.fault = FileFault::kLink;
        } else {
            outcome = files.OpenLock(lockName, lock, held.created);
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
        // Taken from the open file rather than its name, so the checks below and the later
        // SameFile comparison concern the very file being locked.
        outcome = files.StatusOf(*lock, held.status);
        if (!outcome.ok()) {
            Fail(error, files.Shown(lockName) + ": cannot be locked", outcome);
            return Locking::kFailed;
        }
        if (held.status.kind != Kind::kRegular) {
            Refuse(error, files.Shown(lockName) + ": not a regular file; nothing written");
            return Locking::kFailed;
        }
        if (folderKnown && Foreign(held.status, folderStatus, files.Who())) {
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
            // Checked after a try, so even a wait of zero seconds makes one attempt.
            if (files.Milliseconds() >= deadline) {
                return Locking::kBusy;
            }
            files.Pause();
        }
        // The lock belongs to the file, not to its name. While this fill waited, the previous
        // holder may have removed the lock file or renamed it over the database, and the lock just
        // won would then be on a file that no longer guards anything. Only when the name still
        // leads to the same device and index is it held; otherwise the loop opens the name anew.
        // Asked before locking, the answer could be out of date by the time the lock is won.
        outcome = files.Status(lockName, false, named);
        if (outcome.ok() && SameFile(named, held.status)) {
            return Locking::kHeld;
        }
        if (!outcome.ok() && outcome.fault != FileFault::kAbsent) {
            Fail(error, files.Shown(lockName) + ": cannot be locked", outcome);
            return Locking::kFailed;
        }
        // Bounds the outer loop too, should the lock file keep being replaced.
        if (files.Milliseconds() >= deadline) {
            return Locking::kBusy;
        }
    }
}

}  // namespace cdafields::database::writer
