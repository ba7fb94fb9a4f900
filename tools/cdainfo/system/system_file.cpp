/*
 * Holds a Windows and a POSIX form of the same look at a file, chosen when compiling. Both ask
 * about the name first, refuse what is not a regular file, then open it and read up to `count`
 * bytes in a loop. Each failure goes through that half's Failure, which sorts the system's code
 * into an outcome and keeps its words. Once the file is open, both halves fill one FileLook and
 * close the file at a single place.
 */
#include "system/system_file.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#endif

namespace cdainfo {

namespace {

FileLook Outcome(FileLook::Outcome outcome, const std::string& reason) {
    FileLook look;
    look.outcome = outcome;
    look.systemReason = reason;
    return look;
}

}  // namespace

#if defined(_WIN32)

// IGNORE_INSERTS leaves placeholders such as %1 in the text, since no arguments are passed for
// them. The loop then trims the end: "Access is denied.\r\n" becomes "Access is denied".
std::string WindowsErrorText(unsigned long code) {
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' ||
                          text[length - 1] == ' ' || text[length - 1] == '.')) {
        --length;
    }
    return length > 0 ? std::string(text, length) : "error " + std::to_string(code);
}

namespace {

FileLook Failure(DWORD code) {
    const std::string reason = WindowsErrorText(code);
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
            return Outcome(FileLook::Missing, reason);
        case ERROR_ACCESS_DENIED:
            return Outcome(FileLook::Denied, reason);
        // The first code comes from opening a file someone else has open in a conflicting way, the
        // second from reading a range someone has locked.
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return Outcome(FileLook::Held, reason);
        default:
            return Outcome(FileLook::Unreadable, reason);
    }
}

}  // namespace

FileLook LookAtFile(const std::string& path, std::size_t count, Opening opening) {
    // A missing disc comes back as a failure, not as a dialog.
    const UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The error mode belongs to the whole process, so the destructor puts the old one back on each
    // return below.
    struct Restore {
        UINT mode;
        ~Restore() { SetErrorMode(mode); }
    } restore{errorMode};

    // Asked before the open because CreateFileA refuses a folder with "access denied" unless given
    // backup semantics, which would show as Denied.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Failure(GetLastError());
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return Outcome(FileLook::NotRegularFile, "a folder");
    }
    // Sharing 0 asks to be the only one with the file open, so any other reader or writer makes
    // the open fail with a sharing violation, which Failure reports as Held.
    const DWORD sharing =
        opening == Opening::Shared ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return Failure(GetLastError());
    }
    FileLook look;
    // The type can be asked only of an open handle, so this check follows the open and must still
    // reach CloseHandle below.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        look = Outcome(FileLook::NotRegularFile, "a device or a pipe");
    } else {
        look.outcome = FileLook::Read;
        look.head.resize(count);
        std::size_t got = 0;
        while (got < count) {
            DWORD n = 0;
            if (!ReadFile(file, look.head.data() + got, static_cast<DWORD>(count - got), &n,
                          nullptr)) {
                look = Failure(GetLastError());
                break;
            }
            // A read that succeeds with no bytes is the end of the file.
            if (n == 0) {
                break;
            }
            got += n;
        }
        // Cuts the buffer to what arrived: 16 asked of a 10-byte file leaves 10. After a failure
        // `look` was replaced and its head is empty already.
        look.head.resize(look.outcome == FileLook::Read ? got : 0);
    }
    CloseHandle(file);
    return look;
}

#else

namespace {

// ENOTDIR counts as missing too: in "a/b", `a` is there but is not a folder.
FileLook Failure(int code) {
    const std::string reason = std::strerror(code);
    switch (code) {
        case ENOENT:
        case ENOTDIR:
            return Outcome(FileLook::Missing, reason);
        case EACCES:
        case EPERM:
            return Outcome(FileLook::Denied, reason);
        default:
            return Outcome(FileLook::Unreadable, reason);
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
    // stat follows links, so a link to a regular file passes here. Anything else is refused before
    // an open that could wait or disturb a device.
    if (!S_ISREG(info.st_mode)) {
        return Outcome(FileLook::NotRegularFile, KindOf(info.st_mode));
    }
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file < 0) {
        return Failure(errno);
    }
    FileLook look;
    // LOCK_NB answers at once when another holder has an exclusive lock; a shared one does not
    // conflict. Only EWOULDBLOCK counts as Held, so a file system without flock still gets its
    // file read. Closing the descriptor drops the lock.
    if (opening == Opening::AsTheTrackReader && flock(file, LOCK_SH | LOCK_NB) != 0 &&
        errno == EWOULDBLOCK) {
        look = Outcome(FileLook::Held, "another program holds an exclusive lock on it");
    } else {
        look.outcome = FileLook::Read;
        look.head.resize(count);
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = read(file, look.head.data() + got, count - got);
            // A signal came before any byte did; `got` is unchanged, so the same read is tried
            // again.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                // errno is taken here, before close can overwrite it.
                look = Failure(errno);
                break;
            }
            if (n == 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        look.head.resize(look.outcome == FileLook::Read ? got : 0);
    }
    close(file);
    return look;
}

#endif

}  // namespace cdainfo
