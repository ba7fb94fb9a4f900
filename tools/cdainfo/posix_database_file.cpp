#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "database_file.h"

namespace cdainfo {

namespace {

// A descriptor closed when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    // Closes it now, and tells whether closing went well.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || close(fd) == 0;
    }

  private:
    int fd_;
};

std::string Reason(int code) {
    return std::strerror(code);
}

bool IsDenial(int code) {
    return code == EACCES || code == EPERM || code == EROFS;
}

void Fail(DatabaseWriteError& error, const std::string& what, int code) {
    error.text = what + " (" + Reason(code) + ")";
    error.folderDenied = IsDenial(code);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names once its links are followed; the path itself when it is no link.
// False, with `error` set, for a link that leads nowhere.
bool FileBehind(const std::string& path, std::string& file, DatabaseWriteError& error) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        file = path;
        return true;
    }
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) {
        Fail(error, path + ": a symbolic link to no file that can be written", errno);
        return false;
    }
    file = resolved;
    return true;
}

// Takes the lock, waiting up to `waitSeconds`: 0 once had, EWOULDBLOCK when another holder
// kept it all that time, else the system's error.
int TakeLock(int fd, int waitSeconds) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return 0;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return errno;
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec >= waitSeconds) {
            return EWOULDBLOCK;
        }
        const timespec pause{0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

// Removes the new files of fills that were killed before they renamed them. Only a holder of
// the lock makes one, so none of them belongs to a fill still running.
void RemoveLeftovers(const std::string& folder, const std::string& prefix) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> found;
    while (const dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) {
            found.push_back(folder + "/" + entry->d_name);
        }
    }
    closedir(dir);
    for (const std::string& name : found) {
        unlink(name.c_str());
    }
}

// The file's bytes; nullopt when there is none. False, with `error` set, when it is there but
// cannot be read whole, or is no regular file.
bool ReadWhole(const std::string& path, std::optional<std::string>& bytes, struct stat& info,
               DatabaseWriteError& error) {
    Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            bytes.reset();
            return true;
        }
        Fail(error, path + ": cannot be read", errno);
        return false;
    }
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error.text = path + ": not a regular file";
        return false;
    }
    // Read straight into a string of the size the file has, and on past it should it grow.
    std::string content(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t length = 0;
    for (;;) {
        if (length == content.size()) {
            content.resize(content.size() * 2);
        }
        const ssize_t got = read(fd.get(), &content[length], content.size() - length);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            Fail(error, path + ": cannot be read", errno);
            return false;
        }
        if (got == 0) {
            break;
        }
        length += static_cast<std::size_t>(got);
    }
    content.resize(length);
    bytes = std::move(content);
    return true;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            if (put == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Writes `bytes` to a new file in the folder of `target`, flushes it and renames it over
// `target`, with the owner and permissions of `old` (null: a new file's); the new file is
// removed on any failure.
bool PutInPlace(const std::string& target, const std::string& bytes, const struct stat* old,
                DatabaseWriteError& error) {
    const std::string folder = FolderOf(target);
    std::string name = folder + "/" + NameOf(target) + ".fill-XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    Descriptor fd(mkostemp(buffer.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        Fail(error, folder + ": cannot create a file there", errno);
        return false;
    }
    name = buffer.data();
    const auto fail = [&](const std::string& what) {
        Fail(error, what, errno);
        fd.Close();
        unlink(name.c_str());
        return false;
    };
    if (old && geteuid() == 0 && fchown(fd.get(), old->st_uid, old->st_gid) != 0) {
        return fail(name + ": cannot give it the database's owner");
    }
    if (fchmod(fd.get(), old ? old->st_mode & 07777 : NewFileMode()) != 0) {
        return fail(name + ": cannot give it the database's permissions");
    }
    if (!WriteAll(fd.get(), bytes)) {
        return fail(name + ": cannot be written");
    }
    if (fsync(fd.get()) != 0) {
        return fail(name + ": cannot be flushed to the disk");
    }
    if (!fd.Close()) {
        return fail(name + ": cannot be closed");
    }
    if (rename(name.c_str(), target.c_str()) != 0) {
        return fail(target + ": cannot be replaced");
    }
    // The rename itself reaches the disk with the folder.
    Descriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        fsync(dir.get());
    }
    return true;
}

}  // namespace

std::string DefaultDatabasePath(const std::string& pluginPath) {
    return FolderOf(pluginPath) + "/cdplayer.ini";
}

cdafields::database::EditRules PlatformEditRules() {
    return cdafields::database::EditRules{};
}

bool ReadDatabaseFile(const std::string& path, std::optional<std::string>& bytes,
                      DatabaseWriteError& error) {
    struct stat info {};
    return ReadWhole(path, bytes, info, error);
}

DatabaseUpdate UpdateDatabaseFile(
    const std::string& path,
    const std::function<bool(const std::optional<std::string>& old, std::string& bytes)>& edit,
    int waitSeconds, DatabaseWriteError& error) {
    std::string target;
    if (!FileBehind(path, target, error)) {
        return DatabaseUpdate::kFailed;
    }
    const std::string folder = FolderOf(target);
    const std::string lockName = target + ".lock";
    // Read-only: flock needs no more, so a lock file another user made (readable to all under
    // the usual umask) serves everyone who may write the folder.
    Descriptor lock(open(lockName.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
    if (lock.get() < 0) {
        Fail(error, errno == ENOENT ? folder + ": no such folder" : folder + ": cannot write there",
             errno);
        return DatabaseUpdate::kFailed;
    }
    if (const int code = TakeLock(lock.get(), waitSeconds); code != 0) {
        if (code == EWOULDBLOCK) {
            return DatabaseUpdate::kBusy;
        }
        Fail(error, lockName + ": cannot be locked", code);
        return DatabaseUpdate::kFailed;
    }
    RemoveLeftovers(folder, NameOf(target) + ".fill-");

    std::optional<std::string> old;
    struct stat info {};
    if (!ReadWhole(target, old, info, error)) {
        return DatabaseUpdate::kFailed;
    }
    std::string bytes;
    if (!edit(old, bytes)) {
        return DatabaseUpdate::kLeft;
    }
    return PutInPlace(target, bytes, old ? &info : nullptr, error) ? DatabaseUpdate::kWritten
                                                                   : DatabaseUpdate::kFailed;
}

}  // namespace cdainfo
