#include <windows.h>

#include <algorithm>
#include <vector>

#include "system/system_database_files.h"
#include "system/system_file.h"
#include "system/system_text.h"

namespace cdainfo {

namespace {

using cdafields::database::ExtendedAttribute;
using cdafields::database::FileFault;
using cdafields::database::FileOutcome;
using cdafields::database::FileStatus;
using cdafields::database::Filler;
using cdafields::database::OpenFile;

class Handle final : public OpenFile {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() override {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    HANDLE Release() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

  private:
    HANDLE handle_;
};

HANDLE Of(OpenFile& file) {
    return static_cast<Handle&>(file).get();
}

FileOutcome Outcome(DWORD code) {
    FileFault fault = FileFault::kOther;
    switch (code) {
        case ERROR_SUCCESS:
            return {};
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            fault = FileFault::kAbsent;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            fault = FileFault::kDenied;
            break;
        case ERROR_LOCK_VIOLATION:
        case ERROR_IO_PENDING:
            fault = FileFault::kBusy;
            break;
        default:
            break;
    }
    return {fault, WindowsErrorText(code)};
}

FileOutcome Done(bool ok) {
    return ok ? FileOutcome{} : Outcome(GetLastError());
}

std::wstring Wide(const std::string& path) {
    return WideText(path, CP_UTF8);
}

std::string Utf8(const std::wstring& path) {
    return NarrowText(path.c_str(), path.size(), CP_UTF8);
}

// `path` made whole, with backslashes: the form ReplaceFileW needs under Wine, which answers
// ERROR_DIRECTORY for a name written with forward slashes (as cdainfo's tests and a Unix user
// write them) where Windows takes either.
std::wstring FullPath(const std::wstring& path) {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()),
                                              buffer.data(), nullptr);
        if (length == 0) {
            return path;
        }
        if (length < buffer.size()) {
            return std::wstring(buffer.data(), length);
        }
        buffer.resize(length + 1);
    }
}

FileOutcome Describe(HANDLE handle, FileStatus& status) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        return Outcome(GetLastError());
    }
    const DWORD attributes = info.dwFileAttributes;
    status.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileStatus::Kind::kFolder
                  : GetFileType(handle) != FILE_TYPE_DISK ? FileStatus::Kind::kOther
                                                          : FileStatus::Kind::kRegular;
    status.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    status.device = info.dwVolumeSerialNumber;
    status.index = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    status.links = info.nNumberOfLinks;
    status.windows.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    status.windows.hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    status.windows.system = (attributes & FILE_ATTRIBUTE_SYSTEM) != 0;
    return {};
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class WindowsDatabaseFiles final : public cdafields::database::DatabaseFiles {
  public:
    const char* Separators() const override { return "\\/:"; }

    // In the ANSI code page, as paths came from argv, and without the "\\?\" that the
    // system's own answers put before a long-path form.
    std::string Shown(const std::string& path) const override {
        const std::wstring wide = Wide(path);
        if (wide.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
            return "\\" + NarrowText(wide.c_str() + 7, wide.size() - 7, CP_ACP);
        }
        const std::size_t skip = wide.compare(0, 4, L"\\\\?\\") == 0 ? 4 : 0;
        return NarrowText(wide.c_str() + skip, wide.size() - skip, CP_ACP);
    }

    Filler Who() const override { return Filler{}; }

    FileOutcome Status(const std::string& path, bool followLinks, FileStatus& status) override {
        const std::wstring wide = Wide(path);
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return Outcome(GetLastError());
        }
        if (!followLinks && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            status = FileStatus{};
            status.kind = FileStatus::Kind::kLink;
            return {};
        }
        Handle handle(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (handle.get() == INVALID_HANDLE_VALUE) {
            return Outcome(GetLastError());
        }
        return Describe(handle.get(), status);
    }

    FileOutcome Resolve(const std::string& path, std::string& file) override {
        Handle handle(CreateFileW(FullPath(Wide(path)).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (handle.get() == INVALID_HANDLE_VALUE) {
            return Outcome(GetLastError());
        }
        std::vector<wchar_t> buffer(MAX_PATH + 1);
        for (;;) {
            const DWORD length =
                GetFinalPathNameByHandleW(handle.get(), buffer.data(),
                                          static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
            if (length == 0) {
                return Outcome(GetLastError());
            }
            if (length < buffer.size()) {
                file = Utf8(std::wstring(buffer.data(), length));
                return {};
            }
            buffer.resize(length + 1);
        }
    }

    FileOutcome OpenLock(const std::string& path, std::unique_ptr<OpenFile>& file) override {
        const HANDLE handle =
            CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return Outcome(GetLastError());
        }
        file = std::make_unique<Handle>(handle);
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(handle, &info) &&
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            file.reset();
            return {FileFault::kLink, WindowsErrorText(ERROR_CANT_ACCESS_FILE)};
        }
        return {};
    }

    FileOutcome TryLock(OpenFile& file) override {
        OVERLAPPED at{};
        return Done(LockFileEx(Of(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                               0, &at) != 0);
    }

    std::uint64_t Milliseconds() override { return GetTickCount64(); }
    void Pause() override { Sleep(20); }

    FileOutcome List(const std::string& folder, std::vector<std::string>& names) override {
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((Wide(folder) + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            return Outcome(GetLastError());
        }
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                names.push_back(Utf8(found.cFileName));
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return {};
    }

    FileOutcome Remove(const std::string& path) override {
        const std::wstring wide = Wide(path);
        SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
        return Done(DeleteFileW(wide.c_str()) != 0);
    }

    FileOutcome OpenRead(const std::string& path, std::unique_ptr<OpenFile>& file) override {
        const std::wstring wide = Wide(path);
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        // A folder opens only with backup semantics: open it so, for its status to say what
        // it is.
        const HANDLE handle = CreateFileW(
            wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
                ? FILE_FLAG_BACKUP_SEMANTICS
                : FILE_ATTRIBUTE_NORMAL,
            nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return Outcome(GetLastError());
        }
        file = std::make_unique<Handle>(handle);
        return {};
    }

    FileOutcome StatusOf(OpenFile& file, FileStatus& status) override {
        return Describe(Of(file), status);
    }

    FileOutcome Read(OpenFile& file, char* buffer, std::size_t size, std::size_t& got) override {
        DWORD count = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20));
        const bool ok = ReadFile(Of(file), buffer, chunk, &count, nullptr) != 0;
        got = count;
        return Done(ok);
    }

    // ReplaceFileW carries what the system holds about a file: nothing to list here.
    FileOutcome Attributes(OpenFile& /*file*/, std::vector<ExtendedAttribute>& /*list*/) override {
        return {};
    }

    FileOutcome CreateAside(std::string& name, std::unique_ptr<OpenFile>& file) override {
        static const char kDigits[] =
            "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        static unsigned counter = 0;
        const std::size_t unique = name.size() - 6;
        for (int tries = 0;; ++tries) {
            unsigned long long seed = GetTickCount64() * 6364136223846793005ULL ^
                                      GetCurrentProcessId() * 1442695040888963407ULL ^ counter++;
            for (std::size_t i = unique; i < name.size(); ++i) {
                name[i] = kDigits[seed % 62];
                seed /= 62;
            }
            const HANDLE handle = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle != INVALID_HANDLE_VALUE) {
                file = std::make_unique<Handle>(handle);
                return {};
            }
            if (GetLastError() != ERROR_FILE_EXISTS || tries == 100) {
                return Outcome(GetLastError());
            }
        }
    }

    // The writer asks for these only with what a POSIX status carries.
    FileOutcome SetOwner(OpenFile&, std::uint32_t, std::uint32_t) override {
        return Outcome(ERROR_NOT_SUPPORTED);
    }
    FileOutcome SetMode(OpenFile&, std::uint32_t) override { return Outcome(ERROR_NOT_SUPPORTED); }
    FileOutcome SetAttribute(OpenFile&, const ExtendedAttribute&) override {
        return Outcome(ERROR_NOT_SUPPORTED);
    }

    FileOutcome Write(OpenFile& file, const char* bytes, std::size_t size,
                      std::size_t& put) override {
        DWORD count = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20));
        const bool ok = WriteFile(Of(file), bytes, chunk, &count, nullptr) != 0;
        put = count;
        return Done(ok);
    }

    FileOutcome Flush(OpenFile& file) override { return Done(FlushFileBuffers(Of(file)) != 0); }

    FileOutcome Close(std::unique_ptr<OpenFile>& file) override {
        if (!file) {
            return {};
        }
        const HANDLE handle = static_cast<Handle&>(*file).Release();
        file.reset();
        return Done(CloseHandle(handle) != 0);
    }

    // ReplaceFileW keeps the database's security and the rest of what the system holds about
    // it; a new database is renamed into place, through to the disk.
    FileOutcome Replace(const std::string& aside, const std::string& target,
                        bool existed) override {
        const std::wstring from = FullPath(Wide(aside));
        const std::wstring to = FullPath(Wide(target));
        const auto move = [&]() {
            return MoveFileExW(from.c_str(), to.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        };
        if (!existed) {
            return Done(move());
        }
        if (ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                         nullptr, nullptr)) {
            return {};
        }
        const DWORD code = GetLastError();
        if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return Outcome(code);
        }
        // The system removed the database but could not rename the new file: the only copy
        // is the new one, which the plain rename then puts in its place.
        if (code == ERROR_UNABLE_TO_MOVE_REPLACEMENT && move()) {
            return {};
        }
        FileOutcome orphaned = Outcome(code);
        orphaned.fault = FileFault::kOrphaned;
        return orphaned;
    }

    // MOVEFILE_WRITE_THROUGH and ReplaceFileW return once the rename is on the disk.
    FileOutcome FlushFolder(const std::string& /*folder*/) override { return {}; }
};

}  // namespace

cdafields::database::DatabaseFiles& SystemDatabaseFiles() {
    static WindowsDatabaseFiles files;
    return files;
}

std::string SystemDatabasePath(const std::string& /*pluginPath*/) {
    std::vector<wchar_t> folder(MAX_PATH + 1);
    UINT length = GetWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    if (length >= folder.size()) {
        folder.resize(length + 1);
        length = GetWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    }
    std::wstring path(folder.data(), length < folder.size() ? length : 0);
    if (!path.empty() && path.back() != L'\\') {
        path += L'\\';
    }
    path += L"cdplayer.ini";
    return NarrowText(path.c_str(), path.size(), CP_ACP);
}

}  // namespace cdainfo
