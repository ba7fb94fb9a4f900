#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "database_file.h"
#include "system_file.h"
#include "system_text.h"

namespace cdainfo {

namespace {

// A handle closed when it goes.
class Handle {
  public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Closes it now, and tells whether closing went well.
    bool Close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle == INVALID_HANDLE_VALUE || CloseHandle(handle) != 0;
    }

  private:
    HANDLE handle_;
};

// A path as cdainfo's messages name paths: in the ANSI code page, as they came from argv, and
// without the "\\?\" that the system's own answers put before a long-path form.
std::string Shown(const std::wstring& path) {
    std::size_t skip = 0;
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
        return "\\" + NarrowText(path.c_str() + 7, path.size() - 7, CP_ACP);
    }
    if (path.compare(0, 4, L"\\\\?\\") == 0) {
        skip = 4;
    }
    return NarrowText(path.c_str() + skip, path.size() - skip, CP_ACP);
}

bool IsDenial(DWORD code) {
    return code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT;
}

void Fail(DatabaseWriteError& error, const std::string& what, DWORD code) {
    error.text = what + " (" + WindowsErrorText(code) + ")";
    error.folderDenied = IsDenial(code);
}

bool IsAbsence(DWORD code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

// A path split after its last separator: the folder as a prefix ("" for the current one,
// "C:" for a drive's current folder) and the file's name.
struct PathParts {
    std::wstring prefix;
    std::wstring name;
};

PathParts Split(const std::wstring& path) {
    const std::size_t end = path.find_last_of(L"\\/:");
    if (end == std::wstring::npos) {
        return {std::wstring(), path};
    }
    return {path.substr(0, end + 1), path.substr(end + 1)};
}

// The folder of `parts`, for messages.
std::string FolderShown(const PathParts& parts) {
    std::wstring folder = parts.prefix;
    if (folder.empty()) {
        return ".";
    }
    if (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/') &&
        folder[folder.size() - 2] != L':') {
        folder.pop_back();
    }
    return Shown(folder);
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

// The file that `given` reaches once links are followed (through the system, which resolves
// them, so a link stays a link and its file is replaced), as a whole path; `given` made whole
// when there is no file there yet. False, with `error` set, for a link to no file.
bool FileBehind(const std::wstring& given, std::wstring& file, DatabaseWriteError& error) {
    const std::wstring path = FullPath(given);
    file = path;
    Handle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.Valid()) {
        const DWORD code = GetLastError();
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (IsAbsence(code) && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            Fail(error, Shown(path) + ": a symbolic link to no file that can be written", code);
            return false;
        }
        // Absent, a folder or not to be opened: the steps that follow say which.
        return true;
    }
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            handle.get(), buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            return true;  // the path as given still reaches the file
        }
        if (length < buffer.size()) {
            file.assign(buffer.data(), length);
            return true;
        }
        buffer.resize(length + 1);
    }
}

// Takes the lock on the lock file's first byte, waiting up to `waitSeconds`: ERROR_SUCCESS once
// had, ERROR_LOCK_VIOLATION when another holder kept it all that time, else the system's error.
DWORD TakeLock(HANDLE lock, int waitSeconds) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        OVERLAPPED at{};
        if (LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
            return ERROR_SUCCESS;
        }
        const DWORD code = GetLastError();
        if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING) {
            return code;
        }
        if (GetTickCount64() - start >= static_cast<ULONGLONG>(waitSeconds) * 1000) {
            return ERROR_LOCK_VIOLATION;
        }
        Sleep(20);
    }
}

// Removes the new files of fills that were killed before they put them in place. Only a holder
// of the lock makes one, so none of them belongs to a fill still running.
void RemoveLeftovers(const PathParts& target) {
    const std::wstring prefix = target.name + L".fill-";
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((target.prefix + prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::wstring> names;
    do {
        // The pattern also matches short names; only the long name counts.
        if (_wcsnicmp(found.cFileName, prefix.c_str(), prefix.size()) == 0 &&
            !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            names.push_back(target.prefix + found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::wstring& name : names) {
        SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(name.c_str());
    }
}

// The file's bytes; nullopt when there is none. False, with `error` set, when it is there but
// cannot be read whole, or is no regular file.
bool ReadWhole(const std::wstring& path, std::optional<std::string>& bytes,
               DatabaseWriteError& error) {
    // No file is no database yet; any other failure is the system's reason.
    const auto absentOrFailed = [&]() {
        const DWORD code = GetLastError();
        if (IsAbsence(code)) {
            bytes.reset();
            return true;
        }
        Fail(error, Shown(path) + ": cannot be read", code);
        return false;
    };
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return absentOrFailed();
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        error.text = Shown(path) + ": not a regular file (a folder)";
        return false;
    }
    Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        return absentOrFailed();
    }
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        error.text = Shown(path) + ": not a regular file (a device or a pipe)";
        return false;
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
            Fail(error, Shown(path) + ": cannot be read", GetLastError());
            return false;
        }
        if (got == 0) {
            break;
        }
        content.append(buffer, got);
    }
    bytes = std::move(content);
    return true;
}

bool WriteAll(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        DWORD put = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &put, nullptr)) {
            return false;
        }
        if (put == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        done += put;
    }
    return true;
}

// A new file beside `target` under a name no other file has, created exclusively; its name in
// `name`. INVALID_HANDLE_VALUE, with the system's error, when none can be made.
HANDLE CreateNewFile(const PathParts& target, std::wstring& name) {
    static unsigned counter = 0;
    for (;;) {
        wchar_t unique[64];
        std::swprintf(unique, 64, L".fill-%lu-%llx-%u", GetCurrentProcessId(),
                      static_cast<unsigned long long>(GetTickCount64()), counter++);
        name = target.prefix + target.name + unique;
        const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS ||
            counter % 100 == 0) {
            return file;
        }
    }
}

// Renames the flushed file `name` to `target`, and returns once the rename is on the disk.
bool MoveInPlace(const std::wstring& target, const std::wstring& name, DWORD& code) {
    if (MoveFileExW(name.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    code = GetLastError();
    return false;
}

// The attributes a file can be given back (the others belong to what the system made).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Puts the flushed file `name` in the place of `target`, which exists with `attributes`.
// ReplaceFileW keeps the database's security and the rest of what the system holds about it.
// A read-only database cannot be replaced, so the attribute is lifted for the replacement and
// given back after it: a fill killed in between leaves the database whole, without it.
bool ReplaceExisting(const std::wstring& target, const std::wstring& name, DWORD attributes,
                     DWORD& code) {
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly && !SetFileAttributesW(target.c_str(),
                                        attributes & ~FILE_ATTRIBUTE_READONLY & kKeptAttributes)) {
        code = GetLastError();
        return false;
    }
    bool moved = ReplaceFileW(target.c_str(), name.c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    if (!moved) {
        code = GetLastError();
        // The system removed the database but could not rename the new file: the only copy
        // is the new one, which the plain rename then puts in its place.
        if (code == ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
            GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
            IsAbsence(GetLastError())) {
            moved = MoveInPlace(target, name, code);
        }
    }
    if (moved || readOnly) {
        SetFileAttributesW(target.c_str(), attributes & kKeptAttributes);
    }
    return moved;
}

// Writes `bytes` to a new file beside `target`, flushes it and puts it in the place of
// `target` (`attributes` are the old database's, INVALID_FILE_ATTRIBUTES when there is none);
// the new file is removed on any failure.
bool PutInPlace(const std::wstring& target, const std::string& bytes, DWORD attributes,
                DatabaseWriteError& error) {
    const PathParts parts = Split(target);
    std::wstring name;
    Handle file(CreateNewFile(parts, name));
    if (!file.Valid()) {
        Fail(error, FolderShown(parts) + ": cannot create a file there", GetLastError());
        return false;
    }
    const auto fail = [&](const std::string& what, DWORD code) {
        Fail(error, what, code);
        file.Close();
        DeleteFileW(name.c_str());
        return false;
    };
    if (!WriteAll(file.get(), bytes)) {
        return fail(Shown(name) + ": cannot be written", GetLastError());
    }
    if (!FlushFileBuffers(file.get())) {
        return fail(Shown(name) + ": cannot be flushed to the disk", GetLastError());
    }
    if (!file.Close()) {
        return fail(Shown(name) + ": cannot be closed", GetLastError());
    }
    DWORD code = ERROR_SUCCESS;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!MoveInPlace(target, name, code)) {
            return fail(Shown(target) + ": cannot be created", code);
        }
        return true;
    }
    if (ReplaceExisting(target, name, attributes, code)) {
        return true;
    }
    if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // Nothing else holds the titles now: the new file stays for the user to rename.
        Fail(error,
             Shown(target) +
                 ": the system removed it but could not put the new one in its "
                 "place, which is " +
                 Shown(name),
             code);
        return false;
    }
    return fail(Shown(target) + ": cannot be replaced", code);
}

// Converts UTF-8 into the ANSI code page one character at a time, so that the first one the
// code page cannot hold is the one named. A character fits when the system neither put its
// default character for it nor a look-alike (best fit), and it reads back as itself.
class WindowsAnsiEncoder final : public cdafields::database::AnsiEncoder {
  public:
    bool Encode(const std::string& utf8, std::string& ansi, std::string& unfit) const override {
        ansi.clear();
        const std::wstring wide = WideText(utf8, CP_UTF8);
        const UINT page = GetACP();
        for (std::size_t i = 0; i < wide.size();) {
            const std::size_t length =
                IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() && IS_LOW_SURROGATE(wide[i + 1])
                    ? 2
                    : 1;
            std::string bytes;
            if (!Fits(page, wide.data() + i, length, bytes)) {
                unfit = Named(wide.data() + i, length);
                return false;
            }
            ansi += bytes;
            i += length;
        }
        return true;
    }

  private:
    // Code pages that take neither flags nor the used-default answer (the conversion's rules):
    // UTF-7, UTF-8, symbol, the ISO-2022 pages and ISCII.
    static bool TakesFlags(UINT page) {
        return page != CP_UTF7 && page != CP_UTF8 && page != 42 &&
               !(page >= 50220 && page <= 50229) && !(page >= 57002 && page <= 57011);
    }

    static bool Fits(UINT page, const wchar_t* character, std::size_t length, std::string& bytes) {
        const bool flags = TakesFlags(page);
        BOOL usedDefault = FALSE;
        char out[16];
        const int size = WideCharToMultiByte(page, flags ? WC_NO_BEST_FIT_CHARS : 0, character,
                                             static_cast<int>(length), out, sizeof out, nullptr,
                                             flags ? &usedDefault : nullptr);
        if (size <= 0 || usedDefault) {
            return false;
        }
        wchar_t back[4];
        const int backLength = MultiByteToWideChar(page, 0, out, size, back, 4);
        if (backLength != static_cast<int>(length) || std::wmemcmp(back, character, length) != 0) {
            return false;
        }
        bytes.assign(out, static_cast<std::size_t>(size));
        return true;
    }

    // "Ω" (U+03A9).
    static std::string Named(const wchar_t* character, std::size_t length) {
        const unsigned code =
            length == 2 ? 0x10000 + ((character[0] - 0xD800u) << 10) + (character[1] - 0xDC00u)
                        : character[0];
        char number[16];
        std::snprintf(number, sizeof number, "U+%04X", code);
        return "\"" + NarrowText(character, length, CP_UTF8) + "\" (" + number + ")";
    }
};

const WindowsAnsiEncoder kAnsiEncoder;

}  // namespace

std::string DefaultDatabasePath(const std::string& /*pluginPath*/) {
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
    return Shown(path + L"cdplayer.ini");
}

cdafields::database::EditRules PlatformEditRules() {
    cdafields::database::EditRules rules;
    rules.unmarked = cdafields::database::DatabaseEncoding::kAnsi;
    rules.fresh = cdafields::database::DatabaseEncoding::kAnsi;
    rules.lineEnd = "\r\n";
    rules.ansi = &kAnsiEncoder;
    return rules;
}

bool ReadDatabaseFile(const std::string& path, std::optional<std::string>& bytes,
                      DatabaseWriteError& error) {
    return ReadWhole(WideText(path, CP_ACP), bytes, error);
}

DatabaseUpdate UpdateDatabaseFile(
    const std::string& path,
    const std::function<bool(const std::optional<std::string>& old, std::string& bytes)>& edit,
    int waitSeconds, DatabaseWriteError& error) {
    std::wstring target;
    if (!FileBehind(WideText(path, CP_ACP), target, error)) {
        return DatabaseUpdate::kFailed;
    }
    const PathParts parts = Split(target);
    const std::wstring lockName = target + L".lock";
    Handle lock(CreateFileW(lockName.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!lock.Valid()) {
        const DWORD code = GetLastError();
        Fail(error,
             FolderShown(parts) +
                 (code == ERROR_PATH_NOT_FOUND ? ": no such folder" : ": cannot write there"),
             code);
        return DatabaseUpdate::kFailed;
    }
    if (const DWORD code = TakeLock(lock.get(), waitSeconds); code != ERROR_SUCCESS) {
        if (code == ERROR_LOCK_VIOLATION) {
            return DatabaseUpdate::kBusy;
        }
        Fail(error, Shown(lockName) + ": cannot be locked", code);
        return DatabaseUpdate::kFailed;
    }
    RemoveLeftovers(parts);

    std::optional<std::string> old;
    if (!ReadWhole(target, old, error)) {
        return DatabaseUpdate::kFailed;
    }
    const DWORD attributes = old ? GetFileAttributesW(target.c_str()) : INVALID_FILE_ATTRIBUTES;
    std::string bytes;
    if (!edit(old, bytes)) {
        return DatabaseUpdate::kLeft;
    }
    return PutInPlace(target, bytes, attributes, error) ? DatabaseUpdate::kWritten
                                                        : DatabaseUpdate::kFailed;
}

}  // namespace cdainfo
