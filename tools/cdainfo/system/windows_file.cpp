/*
 * Reads the start of a file and sorts what can go wrong into a few outcomes, each with a reason in
 * words. LookAtFile checks the attributes, opens the file, checks its type and then reads; a
 * failing system call goes through Failure, which turns the error code into an outcome. The code
 * is fetched right after the failing call, because closing the handle or restoring the error mode
 * could change it.
 */
#include "system/system_file.h"

#include <windows.h>

namespace cdainfo {

std::string WindowsErrorText(unsigned long code) {
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text, nullptr);
    // Cut so that the words fit inside a longer sentence: "Access is denied." and its line break
    // become "Access is denied".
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
            return FileLook::Failed(FileLook::Missing, reason);
        case ERROR_ACCESS_DENIED:
            return FileLook::Failed(FileLook::Denied, reason);
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return FileLook::Failed(FileLook::Held, reason);
        default:
            return FileLook::Failed(FileLook::Unreadable, reason);
    }
}

}  // namespace

FileLook LookAtFile(const std::string& path, std::size_t count, Opening opening) {
    // A missing disc comes back as a failure, not as a dialog.
    const UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The error mode belongs to the whole process, so the destructor puts the old one back on each
    // way out.
    struct Restore {
        UINT mode;
        ~Restore() { SetErrorMode(mode); }
    } restore{errorMode};

    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Failure(GetLastError());
    }
    // Caught before the open, because CreateFileA refuses a folder with "access denied", which
    // would look like Denied.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return FileLook::Failed(FileLook::NotRegularFile, "a folder");
    }
    // Sharing 0 fails while anyone else has the file open, which Failure reports as Held, and
    // keeps others out until the handle is closed.
    const DWORD sharing =
        opening == Opening::Shared ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return Failure(GetLastError());
    }
    FileLook look;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        look = FileLook::Failed(FileLook::NotRegularFile, "a device or a pipe");
    } else {
        look.outcome = FileLook::Read;
        look.head.resize(count);
        std::size_t got = 0;
        // A read may bring less than asked, so it repeats until count is reached or 0 bytes mark
        // the end. With count 512 and a file of 100 bytes, n is 100, then 0, and head shrinks to
        // 100.
        while (got < count) {
            DWORD n = 0;
            if (!ReadFile(file, look.head.data() + got, static_cast<DWORD>(count - got), &n,
                          nullptr)) {
                look = Failure(GetLastError());
                break;
            }
            if (n == 0) {
                break;
            }
            got += n;
        }
        look.head.resize(look.outcome == FileLook::Read ? got : 0);
    }
    CloseHandle(file);
    return look;
}

}  // namespace cdainfo
