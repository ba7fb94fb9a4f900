/*
 * Carries out single file operations for the database code through POSIX calls, and reports each
 * failure as a FileOutcome made from errno. Files are opened here as Descriptor objects and passed
 * back in as OpenFile, so a caller can lock, read, write, flush and close them without seeing a
 * descriptor. The order of steps is left to the caller: nothing here waits for a lock, loops over
 * a partial write or flushes unasked. The object keeps no state of its own, and one instance
 * serves the whole process.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "system/system_database_files.h"

namespace cdainfo {

namespace {

using cdafields::database::ExtendedAttribute;
using cdafields::database::FileFault;
using cdafields::database::FileOutcome;
using cdafields::database::FileStatus;
using cdafields::database::Filler;
using cdafields::database::OpenFile;

// Sole owner of a descriptor. The destructor drops the result of closing, so a caller that must
// know whether closing went well uses PosixDatabaseFiles::Close, which takes the descriptor out
// with Release first.
class Descriptor final : public OpenFile {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() override {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

// The cast is unchecked: only files opened by this implementation may be passed in.
int Fd(OpenFile& file) {
    return static_cast<Descriptor&>(file).get();
}

// Sorts errno values into the few faults a caller acts on and keeps the system's text for the
// message. EINTR counts as busy, so a lock attempt cut short by a signal looks like one that found
// the lock held. ELOOP is what O_NOFOLLOW gives when the last part of the path is a symbolic link.
FileOutcome Outcome(int code) {
    FileFault fault = FileFault::kOther;
    switch (code) {
        case 0:
            return {};
        case ENOENT:
        case ENOTDIR:
            fault = FileFault::kAbsent;
            break;
        case EACCES:
        case EPERM:
        case EROFS:
            fault = FileFault::kDenied;
            break;
        case EWOULDBLOCK:
        case EINTR:
            fault = FileFault::kBusy;
            break;
        case ELOOP:
            fault = FileFault::kLink;
            break;
        default:
            break;
    }
    return {fault, std::strerror(code)};
}

// Reads errno at once, so the system call belongs in the argument, with nothing after it that
// could change errno.
FileOutcome Done(bool ok) {
    return ok ? FileOutcome{} : Outcome(errno);
}

void Describe(const struct stat& info, FileStatus& status) {
    status.kind = S_ISREG(info.st_mode)   ? FileStatus::Kind::kRegular
                  : S_ISDIR(info.st_mode) ? FileStatus::Kind::kFolder
                  : S_ISLNK(info.st_mode) ? FileStatus::Kind::kLink
                                          : FileStatus::Kind::kOther;
    status.size = static_cast<std::uint64_t>(info.st_size);
    // Device and index together identify a file, whatever path led to it.
    status.device = static_cast<std::uint64_t>(info.st_dev);
    status.index = static_cast<std::uint64_t>(info.st_ino);
    status.links = static_cast<std::uint64_t>(info.st_nlink);
    status.owner = static_cast<std::uint32_t>(info.st_uid);
    status.group = static_cast<std::uint32_t>(info.st_gid);
    // Only the permission bits and the set-ID and sticky bits are kept; the file type is already
    // in kind.
    status.mode = static_cast<std::uint32_t>(info.st_mode & 07777);
}

// Repeats a call that a signal interrupted. The call must return true on success and leave its
// reason in errno otherwise.
template <typename Call>
FileOutcome Retried(Call call) {
    for (;;) {
        if (call()) {
            return {};
        }
        if (errno != EINTR) {
            return Outcome(errno);
        }
    }
}

class PosixDatabaseFiles final : public cdafields::database::DatabaseFiles {
  public:
    const char* Separators() const override { return "/"; }
    std::string Shown(const std::string& path) const override { return path; }

    Filler Who() const override {
        Filler filler;
        filler.user = static_cast<std::uint32_t>(geteuid());
        filler.administrator = filler.user == 0;
        // The mask can be read only by setting another, so it is put back at once. With a mask of
        // 022, the mode below becomes 0644.
        const mode_t mask = umask(0);
        umask(mask);
        filler.newFileMode = static_cast<std::uint32_t>(0666 & ~mask);
        return filler;
    }

    // Without followLinks a link is described itself, as kLink; with it, a link that leads nowhere
    // is reported as kAbsent.
    FileOutcome Status(const std::string& path, bool followLinks, FileStatus& status) override {
        struct stat info {};
        const int result = followLinks ? stat(path.c_str(), &info) : lstat(path.c_str(), &info);
        if (result != 0) {
            return Outcome(errno);
        }
        Describe(info, status);
        return {};
    }

    FileOutcome Resolve(const std::string& path, std::string& file) override {
        struct stat link {};
        // An existing path that is no link is kept as the caller wrote it. Links go on to
        // realpath, and so do paths lstat cannot examine, which gives a missing file its error.
        if (lstat(path.c_str(), &link) == 0 && !S_ISLNK(link.st_mode)) {
            file = path;
            return {};
        }
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) {
            return Outcome(errno);
        }
        file = resolved;
        return {};
    }

    FileOutcome OpenLock(const std::string& path, std::unique_ptr<OpenFile>& file,
                         bool& created) override {
        // Read-only: flock needs no more, so a lock file another user made (readable to all
        // under the usual umask) serves everyone who may write the folder.
        constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
        for (;;) {
            // Exclusive creation comes first because it alone shows truthfully whether this call
            // made the file. If the name exists, it is opened without O_CREAT; a symbolic link
            // there is then refused with ELOOP.
            int fd = open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
            created = fd >= 0;
            if (fd < 0 && errno == EEXIST) {
                fd = open(path.c_str(), kFlags);
                if (fd < 0 && errno == ENOENT) {
                    continue;  // removed in between: made anew
                }
            }
            if (fd < 0) {
                return Outcome(errno);
            }
            file = std::make_unique<Descriptor>(fd);
            return {};
        }
    }

    // Makes one attempt and returns at once; a lock held elsewhere gives kBusy. The lock belongs
    // to the open file, so closing that file releases it.
    FileOutcome TryLock(OpenFile& file) override {
        return Done(flock(Fd(file), LOCK_EX | LOCK_NB) == 0);
    }

    // Monotonic time for measuring waits, cut to whole milliseconds: 12 s and 345678901 ns give
    // 12345.
    std::uint64_t Milliseconds() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
               static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
    }

    void Pause() override {
        // 20 milliseconds; a signal may end the pause early, so callers measure time with
        // Milliseconds and do not count pauses.
        const timespec pause{0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }

    FileOutcome Remove(const std::string& path) override { return Done(unlink(path.c_str()) == 0); }

    FileOutcome OpenRead(const std::string& path, std::unique_ptr<OpenFile>& file) override {
        // Links are followed. O_NONBLOCK keeps the open from hanging on a named pipe without a
        // writer, and StatusOf can then tell what kind of file was opened.
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            return Outcome(errno);
        }
        file = std::make_unique<Descriptor>(fd);
        return {};
    }

    // Describes the file that is open, even if its path has since been renamed or replaced.
    FileOutcome StatusOf(OpenFile& file, FileStatus& status) override {
        struct stat info {};
        if (fstat(Fd(file), &info) != 0) {
            return Outcome(errno);
        }
        Describe(info, status);
        return {};
    }

    // Success with got at 0 means the end of the file when size is not 0. Fewer bytes than asked
    // for are no error, so the caller reads on until then.
    FileOutcome Read(OpenFile& file, char* buffer, std::size_t size, std::size_t& got) override {
        return Retried([&]() {
            const ssize_t count = read(Fd(file), buffer, size);
            got = count > 0 ? static_cast<std::size_t>(count) : 0;
            return count >= 0;
        });
    }

    FileOutcome Attributes(OpenFile& file, std::vector<ExtendedAttribute>& list) override {
        std::vector<char> names;
        for (;;) {
            // A size of 0 only asks how much room is needed. The list may grow before it is
            // fetched; ERANGE then starts over with a new size.
            const ssize_t size = flistxattr(Fd(file), nullptr, 0);
            if (size < 0) {
                // A file system without extended attributes counts as a file that has none.
                return errno == ENOTSUP ? FileOutcome{} : Outcome(errno);
            }
            // The extra byte keeps the buffer from being empty, since a size of 0 would again ask
            // for the length instead of the names.
            names.resize(static_cast<std::size_t>(size) + 1);
            const ssize_t got = flistxattr(Fd(file), names.data(), names.size());
            if (got >= 0) {
                names.resize(static_cast<std::size_t>(got));
                break;
            }
            if (errno != ERANGE) {
                return Outcome(errno);
            }
        }
        for (std::size_t at = 0; at < names.size();) {
            ExtendedAttribute attribute;
            attribute.name = names.data() + at;
            // Names lie one after another, each ended by a NUL: "user.a" and "user.bc" take 15
            // bytes, and at goes from 0 to 7 to 15, where the loop ends.
            at += attribute.name.size() + 1;
            for (;;) {
                const ssize_t size = fgetxattr(Fd(file), attribute.name.c_str(), nullptr, 0);
                if (size < 0) {
                    return Outcome(errno);
                }
                // Values are fetched in the same two steps as the names, with the same spare byte,
                // so an empty value is read properly too.
                attribute.value.resize(static_cast<std::size_t>(size) + 1);
                const ssize_t got = fgetxattr(Fd(file), attribute.name.c_str(), &attribute.value[0],
                                              attribute.value.size());
                if (got >= 0) {
                    attribute.value.resize(static_cast<std::size_t>(got));
                    break;
                }
                if (errno != ERANGE) {
                    return Outcome(errno);
                }
            }
            list.push_back(std::move(attribute));
        }
        return {};
    }

    FileOutcome OpenWrite(const std::string& path, std::unique_ptr<OpenFile>& file) override {
        // Neither creates nor empties the file: it must exist, and it keeps its contents until
        // Truncate. A symbolic link as the last part of the path is refused.
        const int fd =
            open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            return Outcome(errno);
        }
        file = std::make_unique<Descriptor>(fd);
        return {};
    }

    // Does not move the write position, so it belongs before the first Write; after one, the next
    // bytes would land behind a gap of zeros.
    FileOutcome Truncate(OpenFile& file) override {
        return Retried([&]() { return ftruncate(Fd(file), 0) == 0; });
    }

    // Changing the owner can clear the set-ID bits, so SetMode has to come after this for the mode
    // to hold.
    FileOutcome SetOwner(OpenFile& file, std::uint32_t owner, std::uint32_t group) override {
        return Done(fchown(Fd(file), owner, group) == 0);
    }

    FileOutcome SetMode(OpenFile& file, std::uint32_t mode) override {
        return Done(fchmod(Fd(file), mode) == 0);
    }

    // The flags of 0 let the call either create the attribute or replace its value.
    FileOutcome SetAttribute(OpenFile& file, const ExtendedAttribute& attribute) override {
        return Done(fsetxattr(Fd(file), attribute.name.c_str(), attribute.value.data(),
                              attribute.value.size(), 0) == 0);
    }

    FileOutcome RemoveAttribute(OpenFile& file, const std::string& name) override {
        return Done(fremovexattr(Fd(file), name.c_str()) == 0);
    }

    // May write only part of the bytes and still succeed; the caller continues from put.
    FileOutcome Write(OpenFile& file, const char* bytes, std::size_t size,
                      std::size_t& put) override {
        return Retried([&]() {
            const ssize_t count = write(Fd(file), bytes, size);
            put = count > 0 ? static_cast<std::size_t>(count) : 0;
            return count >= 0;
        });
    }

    FileOutcome Flush(OpenFile& file) override { return Done(fsync(Fd(file)) == 0); }

    FileOutcome Close(std::unique_ptr<OpenFile>& file) override {
        if (!file) {
            return {};
        }
        // Releasing first leaves the destructor nothing to close, so the descriptor is closed
        // exactly once and the result can be reported. The call is not repeated on EINTR, because
        // Linux has already freed the number, which another thread may have been given.
        const int fd = static_cast<Descriptor&>(*file).Release();
        file.reset();
        return Done(close(fd) == 0);
    }

    // rename replaces an existing target in one step and works equally when there is none, so the
    // flag is not needed. Both paths must be on the same file system.
    FileOutcome Replace(const std::string& aside, const std::string& target,
                        bool /*existed*/) override {
        return Done(rename(aside.c_str(), target.c_str()) == 0);
    }

    // Makes a rename in the folder durable, which flushing the file alone does not do.
    FileOutcome FlushFolder(const std::string& folder) override {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return Outcome(errno);
        }
        Descriptor dir(fd);
        // The outcome is built from errno before dir closes the folder.
        return Done(fsync(fd) == 0);
    }
};

}  // namespace

cdafields::database::DatabaseFiles& SystemDatabaseFiles() {
    static PosixDatabaseFiles files;
    return files;
}

// Puts the database beside the plugin: "/opt/x/p.so" gives "/opt/x/cdplayer.ini", and a bare file
// name gives the current folder.
std::string SystemDatabasePath(const std::string& pluginPath) {
    const std::size_t slash = pluginPath.rfind('/');
    if (slash == std::string::npos) {
        return "./cdplayer.ini";
    }
    return (slash == 0 ? "" : pluginPath.substr(0, slash)) + "/cdplayer.ini";
}

}  // namespace cdainfo
