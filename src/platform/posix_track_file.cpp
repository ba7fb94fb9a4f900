#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/platform_services.h"
#include "platform/posix_descriptor.h"

namespace cdafields {

bool ReadFileHead(const char* fileName, unsigned char* head, std::size_t size) {
    std::memset(head, 0, size);
    // Closing the descriptor also drops the shared lock taken below.
    // Non-blocking, so that opening a FIFO or a device can never hang; existing files only.
    const Descriptor file(open(fileName, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        return false;
    }
    struct stat info;
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    // POSIX has no share modes; an exclusive flock is the nearest thing to a holder that
    // refuses readers, and a shared lock of our own respects it. Only a holder refuses: a
    // file system without flock support still reads.
    if (flock(file.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        return false;
    }
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = pread(file.get(), head + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;  // a short file: the rest stays zero
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace cdafields
