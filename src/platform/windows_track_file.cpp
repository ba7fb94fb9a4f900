#include <windows.h>

#include <cstring>

#include "platform/platform_services.h"

namespace cdafields {

namespace {

// For as long as it lives, a missing disc or an unreadable drive comes back as a failed call
// instead of a system dialog. Each file call gets its own, so the host's own error mode is
// back in force between calls.
class QuietErrorMode {
  public:
    QuietErrorMode() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
    ~QuietErrorMode() { SetErrorMode(previous_); }
    QuietErrorMode(const QuietErrorMode&) = delete;
    QuietErrorMode& operator=(const QuietErrorMode&) = delete;

  private:
    UINT previous_;
};

// Owns one open file handle.
class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    void Close() {
        if (IsOpen()) {
            const QuietErrorMode quiet;
            CloseHandle(handle_);  // a failed close changes nothing about what was read
            handle_ = INVALID_HANDLE_VALUE;
        }
    }

  private:
    HANDLE handle_;
};

HANDLE OpenExisting(const char* fileName) {
    const QuietErrorMode quiet;
    // Share mode 0: while we read, nobody else holds the file, and a file somebody else holds
    // is refused. OPEN_EXISTING: a missing name is never created. Without
    // FILE_FLAG_BACKUP_SEMANTICS a folder does not open.
    return CreateFileA(fileName, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Pipes, consoles and serial ports open like files, but a read may wait for ever.
bool IsDiskFile(const FileHandle& file) {
    const QuietErrorMode quiet;
    return GetFileType(file.get()) == FILE_TYPE_DISK;
}

bool ReadOnce(const FileHandle& file, unsigned char* head, std::size_t size) {
    const QuietErrorMode quiet;
    DWORD got = 0;
    return ReadFile(file.get(), head, static_cast<DWORD>(size), &got, nullptr) != 0;
}

}  // namespace

bool ReadFileHead(const char* fileName, unsigned char* head, std::size_t size) {
    // One read from the start: a short file fills what it holds and leaves the rest zero.
    std::memset(head, 0, size);
    FileHandle file(OpenExisting(fileName));
    if (!file.IsOpen() || !IsDiskFile(file)) {
        return false;
    }
    const bool read = ReadOnce(file, head, size);
    file.Close();
    return read;
}

}  // namespace cdafields
