/*
 * Classifies a path with `stat`, then opens it and reads its first bytes, turning each errno into
 * a FileLook outcome with the system's words. The kind is checked before the open, so a FIFO or a
 * device is refused by name and not opened. Past the open there is a single way out, which closes
 * the descriptor.
 */
#include "system/system_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace cdainfo {

namespace {

FileLook Failure(int code) {
    const std::string reason = std::strerror(code);
    switch (code) {
        case ENOENT:
        case ENOTDIR:
            return FileLook::Failed(FileLook::Missing, reason);
        case EACCES:
        case EPERM:
            return FileLook::Failed(FileLook::Denied, reason);
        default:
            return FileLook::Failed(FileLook::Unreadable, reason);
    }
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    } else if (S_ISFIFO(mode)) {
        return "a FIFO";
    } else if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    } else if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a plain file";
}

}  // namespace

FileLook LookAtFile(const std::string& path, std::size_t count, Opening opening) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        return Failure(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return FileLook::Failed(FileLook::NotRegularFile, KindOf(info.st_mode));
    }
    // O_NONBLOCK keeps the open from waiting for a writer should the name be a FIFO by now;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file < 0) {
        return Failure(errno);
    }
    FileLook look;
    // Only EWOULDBLOCK means another holder. A flock that fails otherwise, as on a file system
    // without locks, goes on to the read.
    if (opening == Opening::AsTheTrackReader && flock(file, LOCK_SH | LOCK_NB) != 0 &&
        errno == EWOULDBLOCK) {
        look = FileLook::Failed(FileLook::Held, "another program holds an exclusive lock on it");
    } else {
        look.outcome = FileLook::Read;
        look.head.resize(count);
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = read(file, look.head.data() + got, count - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                look = Failure(errno);
                break;
            }
            if (n == 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        // A 10-byte file asked for 16 leaves 10 bytes; a failed read leaves none.
        look.head.resize(look.outcome == FileLook::Read ? got : 0);
    }
    close(file);
    return look;
}

}  // namespace cdainfo
