#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "platform/platform_services.h"
#include "platform/posix_descriptor.h"
#include "profile/profile_lookup.h"

namespace cdafields {

namespace {

constexpr std::size_t kPathCapacity = 4096;
// Large pieces, since each read call costs about as much as scanning tens of kilobytes; much
// larger than the processor's cache gains nothing (make bench compares piece sizes).
constexpr std::size_t kReadBufferSize = 512 * 1024;

// Static rather than on the stack: a host may run its queries on threads with small stacks.
// Sharing it is safe because profile lookups happen only inside value queries, which hold the
// process-wide QueryLock from start to end.
unsigned char gReadBuffer[kReadBufferSize];
// The database's path, and the loader's folder of a library loaded by a relative name while
// the folder search runs: static for the same reason and under the same lock.
char gPath[kPathCapacity];
char gOrigin[PATH_MAX > kPathCapacity ? PATH_MAX : kPathCapacity];

ProfileFileIdentity IdentityOf(const struct stat& info) {
    ProfileFileIdentity identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::uint64_t>(info.st_size);
    identity.modifiedSeconds = info.st_mtim.tv_sec;
    identity.modifiedNanoseconds = info.st_mtim.tv_nsec;
    identity.changedSeconds = info.st_ctim.tv_sec;
    identity.changedNanoseconds = info.st_ctim.tv_nsec;
    return identity;
}

class OpenFile final : public ProfileFile {
  public:
    // `opened`: what fstat reported just after the open, which the first Identity call answers
    // instead of asking again.
    OpenFile(int fd, const struct stat& opened) : fd_(fd), opened_(IdentityOf(opened)) {}
    std::ptrdiff_t Read(unsigned char* into, std::size_t capacity) override {
        for (;;) {
            const ssize_t got = read(fd_, into, capacity);
            if (got >= 0 || errno != EINTR) {
                return got;
            }
        }
    }
    std::ptrdiff_t ReadAt(std::uint64_t offset, unsigned char* into,
                          std::size_t capacity) override {
        for (;;) {
            const ssize_t got = pread(fd_, into, capacity, static_cast<off_t>(offset));
            if (got >= 0 || errno != EINTR) {
                return got;
            }
        }
    }
    bool Identity(ProfileFileIdentity& identity) override {
        if (!askedOnce_) {
            askedOnce_ = true;
            identity = opened_;
            return true;
        }
        struct stat info;
        if (fstat(fd_, &info) != 0) {
            return false;
        }
        identity = IdentityOf(info);
        return true;
    }

  private:
    int fd_;
    ProfileFileIdentity opened_;
    bool askedOnce_ = false;
};

// The database by its path: stat for the identity, whose answer alone a remembered lookup
// costs and in which any change to the file shows; the clock; the file opened read-only and
// non-blocking, so that a FIFO or a device put in its place cannot hang the query. Anything
// but a regular file is refused, before the open and again after it; so is a null path, the
// name that could not be made a path, which has no file.
class PathOpener final : public ProfileFileOpener {
  public:
    explicit PathOpener(const char* path) : path_(path) {}

    bool IdentityByName(ProfileFileIdentity& identity) override {
        struct stat info;
        if (path_ == nullptr || stat(path_, &info) != 0 || !S_ISREG(info.st_mode)) {
            return false;
        }
        identity = IdentityOf(info);
        return true;
    }
    ProfileTime Now() override {
        struct timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        ProfileTime time;
        time.seconds = now.tv_sec;
        time.nanoseconds = now.tv_nsec;
        return time;
    }
    ProfileFile* Open() override {
        const int fd =
            descriptor_.emplace(open(path_, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)).get();
        struct stat info;
        if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            return nullptr;
        }
        file_.emplace(fd, info);  // no heap: the file lives inside the opener
        return &*file_;
    }

  private:
    const char* path_;
    std::optional<Descriptor> descriptor_;
    std::optional<OpenFile> file_;  // reads through descriptor_, so declared after it
};

bool Append(char* path, std::size_t& length, const char* text, std::size_t count) {
    if (count >= kPathCapacity - length) {
        return false;
    }
    std::memcpy(path + length, text, count);
    length += count;
    path[length] = '\0';
    return true;
}

// The folder of this library's own file, with its trailing "/", as the loader found it when
// it loaded the library: a library loaded through a relative path keeps reading the database
// beside it after the host changes its current folder. Null when it cannot be found.
const char* LibraryFolder() {
    static const struct Folder {
        char path[kPathCapacity] = {};
        bool found = false;
        Folder() {
            Dl_info self{};
            void* handle = nullptr;
            if (dladdr1(reinterpret_cast<void*>(&LookUpProfileStringByName), &self, &handle,
                        RTLD_DL_LINKMAP) == 0 ||
                self.dli_fname == nullptr) {
                return;
            }
            std::size_t length = 0;
            if (self.dli_fname[0] == '/') {
                length = std::strrchr(self.dli_fname, '/') - self.dli_fname;
                std::memcpy(path, self.dli_fname, length);
            } else {
                // A relative name: the loader recorded the folder it was relative to.
                if (handle == nullptr || dlinfo(handle, RTLD_DI_ORIGIN, gOrigin) != 0) {
                    return;
                }
                length = std::strlen(gOrigin);
                if (length + 2 > sizeof path) {
                    return;
                }
                std::memcpy(path, gOrigin, length);
            }
            path[length] = '/';
            path[length + 1] = '\0';
            found = true;
        }
    } folder;
    return folder.found ? folder.path : nullptr;
}

// The file a profile name stands for: a name with a "/" as it stands, any other one in the
// folder of this library's own file. There is no setting, variable or search path for it.
bool ResolveProfilePath(const char* fileName, char* path) {
    std::size_t length = 0;
    path[0] = '\0';
    if (std::strchr(fileName, '/') == nullptr) {
        const char* folder = LibraryFolder();
        if (folder == nullptr || !Append(path, length, folder, std::strlen(folder))) {
            return false;
        }
    }
    return Append(path, length, fileName, std::strlen(fileName));
}

}  // namespace

std::int32_t LookUpProfileStringByName(const char* section, const char* key,
                                       const char* defaultText, char* destination,
                                       std::int32_t destinationSize, const char* fileName) {
    PathOpener opener(ResolveProfilePath(fileName, gPath) ? gPath : nullptr);
    return LookUpProfileStringInFile(SharedProfileMemory(), opener, section, key, defaultText,
                                     destination, destinationSize, gReadBuffer, sizeof gReadBuffer);
}

}  // namespace cdafields
