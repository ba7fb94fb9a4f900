/*
 * Carries out the database writer's file operations with Win32 calls. Paths come in as UTF-8 and
 * are widened for the W functions; open files go back to the caller as OpenFile objects that own
 * their HANDLE. Results pass through Outcome or Done, which turn a system code into a fault and
 * its text. The database's attributes and access list travel as raw bytes from Attributes to
 * SetAttribute, so that a new file can be given them before Replace renames it over the old one.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <algorithm>
#include <cstring>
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

// Owns one HANDLE and closes it when destroyed; INVALID_HANDLE_VALUE means there is nothing to
// close. Copying is off, since two owners would close the same handle twice.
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
    // Gives the handle up without closing it, so that Close can do that itself and see the result.
    HANDLE Release() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

  private:
    HANDLE handle_;
};

// The cast is unchecked: `file` must be a Handle, which is what the open methods of
// WindowsDatabaseFiles make.
HANDLE Of(OpenFile& file) {
    return static_cast<Handle&>(file).get();
}

// ERROR_SUCCESS gives the default outcome, so calls that return their code directly can pass it in
// unconditionally. A code not listed becomes kOther and still carries the system's text.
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
        // What LockFileEx may answer when the lock cannot be had at once.
        case ERROR_LOCK_VIOLATION:
        case ERROR_IO_PENDING:
            fault = FileFault::kBusy;
            break;
        default:
            break;
    }
    return {fault, WindowsErrorText(code)};
}

// Reads GetLastError, so no other system call may come between the one that gave `ok` and this.
FileOutcome Done(bool ok) {
    return ok ? FileOutcome{} : Outcome(GetLastError());
}

std::wstring Wide(const std::string& path) {
    return WideText(path, CP_UTF8);
}

std::string Utf8(const std::wstring& path) {
    return NarrowText(path.c_str(), path.size(), CP_UTF8);
}

// `path` made whole, with backslashes: the form a rename needs under Wine, which answers
// ERROR_DIRECTORY for a name written with forward slashes (as cdainfo's tests and a Unix user
// write them) where Windows takes either.
std::wstring FullPath(const std::wstring& path) {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        // The result excludes the terminator when the path fits and includes it when it does not,
        // so "less than the size" means it fitted. With 261 places, a path of 300 characters
        // returns 301, the buffer grows to 302, and the second round succeeds.
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()),
                                              buffer.data(), nullptr);
        // The path goes back as it came, leaving the call that uses it to report what is wrong.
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
    // The folder test comes first because GetFileType calls a folder's handle a disk file as well.
    status.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileStatus::Kind::kFolder
                  : GetFileType(handle) != FILE_TYPE_DISK ? FileStatus::Kind::kOther
                                                          : FileStatus::Kind::kRegular;
    // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301. The cast must come
    // before the shift, or the high half would be shifted out of 32 bits.
    status.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    status.device = info.dwVolumeSerialNumber;
    // Together with the volume's serial number the index tells whether two names lead to the same
    // file.
    status.index = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    status.links = info.nNumberOfLinks;
    status.windows.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    status.windows.hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    status.windows.system = (attributes & FILE_ATTRIBUTE_SYSTEM) != 0;
    return {};
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// `handle`, opened without following a link at the end of its path, as `file`; a link there
// (a reparse point, opened itself) is refused and closed.
FileOutcome Unlinked(HANDLE handle, std::unique_ptr<OpenFile>& file) {
    // Ownership is taken first, so that the reset below closes the handle. `handle` must be valid:
    // the callers test for INVALID_HANDLE_VALUE before they come here.
    file = std::make_unique<Handle>(handle);
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(handle, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        file.reset();
        return {FileFault::kLink, WindowsErrorText(ERROR_CANT_ACCESS_FILE)};
    }
    return {};
}

// What a renamed file must be given of the database it replaces, as the writer's extended
// attributes: the attributes a user sets (hidden, system, archive, not indexed), and the
// security descriptor's access list, with whether it inherits from the folder.
constexpr char kFileAttributes[] = "windows.attributes";
constexpr char kAccessList[] = "windows.dacl";
constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// `value` is the DWORD's own bytes, as Attributes stored them; any other length is refused before
// the copy.
FileOutcome SetFileAttributes(HANDLE handle, const std::string& value) {
    DWORD attributes = 0;
    if (value.size() != sizeof attributes) {
        return Outcome(ERROR_INVALID_DATA);
    }
    std::memcpy(&attributes, value.data(), sizeof attributes);
    FILE_BASIC_INFO basic{};  // times of 0 are left as they are
    // A 0 here would mean "leave as they are", so an empty set is written as
    // FILE_ATTRIBUTE_NORMAL, which clears the old ones.
    basic.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    return Done(SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) != 0);
}

FileOutcome SetAccessList(HANDLE handle, const std::string& value) {
    // A self-relative descriptor, copied to memory aligned as the system reads it.
    std::vector<DWORD> aligned(value.size() / sizeof(DWORD) + 1);
    // The one element extra covers the remainder of the division: 10 bytes need 10 / 4 + 1 = 3
    // DWORDs, 12 bytes. It also keeps the vector from being empty for an empty value.
    std::memcpy(aligned.data(), value.data(), value.size());
    const PSECURITY_DESCRIPTOR descriptor = aligned.data();
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL list = nullptr;
    if (!GetSecurityDescriptorControl(descriptor, &control, &revision) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted)) {
        return Outcome(GetLastError());
    }
    // Whether the list is shut off from the folder's inherited entries has to be said outright:
    // the descriptor's control bit is turned into the matching request flag, as the list alone
    // does not carry it.
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
    // SetSecurityInfo returns its error code and does not leave it to GetLastError, hence Outcome
    // and not Done.
    const DWORD code = SetSecurityInfo(handle, SE_FILE_OBJECT, what, nullptr, nullptr,
                                       present ? list : nullptr, nullptr);
    return Outcome(code);
}

// Has no fields: what lasts from one call to the next lives in the Handle objects given out, so
// one instance can serve the whole process.
class WindowsDatabaseFiles final : public cdafields::database::DatabaseFiles {
  public:
    // The colon counts because in "C:cdplayer.ini" the name follows the drive with no backslash
    // between.
    const char* Separators() const override { return "\\/:"; }

    // In the ANSI code page, as paths came from argv, and without the "\\?\" that the
    // system's own answers put before a long-path form.
    std::string Shown(const std::string& path) const override {
        const std::wstring wide = Wide(path);
        // The prefix is 8 characters, but only 7 are dropped: "\\?\UNC\server\share" leaves
        // "\server\share", and the backslash put in front makes "\\server\share".
        if (wide.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
            return "\\" + NarrowText(wide.c_str() + 7, wide.size() - 7, CP_ACP);
        }
        // Here the prefix simply goes: "\\?\C:\data" becomes "C:\data".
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
        // Answered from the attributes alone, since the open below would follow the link and
        // describe its target. The other fields of `status` keep their defaults.
        if (!followLinks && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            status = FileStatus{};
            status.kind = FileStatus::Kind::kLink;
            return {};
        }
        // Asking for the attributes only, with all sharing allowed, gets along with programs that
        // have the file open. Backup semantics are what lets a folder be opened.
        Handle handle(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (handle.get() == INVALID_HANDLE_VALUE) {
            return Outcome(GetLastError());
        }
        return Describe(handle.get(), status);
    }

    // Opens the path, which follows links, and asks the handle for its final name; the file must
    // therefore exist.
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
                // The name usually starts with "\\?\", which the W functions accept and Shown
                // removes for display. The length test works as in FullPath.
                file = Utf8(std::wstring(buffer.data(), length));
                return {};
            }
            buffer.resize(length + 1);
        }
    }

    // Read access only, which the lock needs, so that the system may rename the file while
    // this handle holds the lock; every sharing allowed, deleting included.
    FileOutcome OpenLock(const std::string& path, std::unique_ptr<OpenFile>& file,
                         bool& created) override {
        // OPEN_ALWAYS makes the file when it is absent. A link at the end of the path is opened
        // itself, for Unlinked to refuse.
        const HANDLE handle =
            CreateFileW(Wide(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return Outcome(GetLastError());
        }
        // OPEN_ALWAYS succeeds either way and tells the cases apart only through the last error,
        // which must be read before Unlinked makes further system calls.
        created = GetLastError() != ERROR_ALREADY_EXISTS;
        return Unlinked(handle, file);
    }

    // One byte far past any database: the lock keeps other fills out and no reader from the
    // file's bytes, which are the new database's once it is renamed.
    FileOutcome TryLock(OpenFile& file) override {
        // The high half 0x40000000 puts the byte at offset 2^62; a lock may lie past the end of a
        // file. Windows locks bind readers and writers too, so one over real content would block
        // them. The call does not wait: a lock held elsewhere comes back as kBusy.
        OVERLAPPED at{};
        at.OffsetHigh = 0x40000000;
        return Done(LockFileEx(Of(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                               0, &at) != 0);
    }

    // Counts from the system's start, so setting the clock does not move it; only differences mean
    // anything.
    std::uint64_t Milliseconds() override { return GetTickCount64(); }
    void Pause() override { Sleep(20); }

    FileOutcome Remove(const std::string& path) override {
        const std::wstring wide = Wide(path);
        // DeleteFileW refuses a read-only file, so the attribute is cleared first. The delete's
        // own result is the one reported.
        SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
        return Done(DeleteFileW(wide.c_str()) != 0);
    }

    // Follows a link at the end of the path, unlike OpenLock and OpenWrite, which refuse one.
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
        // Capped at 1 MiB, which also makes the narrowing to DWORD exact. `got` may be less than
        // `size`, so a caller wanting 3 MiB has to call at least three times; success with 0 bytes
        // is the end of the file.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20));
        const bool ok = ReadFile(Of(file), buffer, chunk, &count, nullptr) != 0;
        got = count;
        return Done(ok);
    }

    // Appends two entries, in the byte form that SetFileAttributes and SetAccessList read back.
    FileOutcome Attributes(OpenFile& file, std::vector<ExtendedAttribute>& list) override {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(Of(file), &info)) {
            return Outcome(GetLastError());
        }
        const DWORD attributes = info.dwFileAttributes & kCarriedAttributes;
        list.push_back({kFileAttributes, std::string(reinterpret_cast<const char*>(&attributes),
                                                     sizeof attributes)});
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        PACL access = nullptr;
        const DWORD code = GetSecurityInfo(Of(file), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                           nullptr, nullptr, &access, nullptr, &descriptor);
        if (code != ERROR_SUCCESS) {
            return Outcome(code);
        }
        // Copies the whole descriptor, not just the list, because SetAccessList also needs its
        // control bits. The copy must precede LocalFree: GetSecurityInfo allocated this block, and
        // `access` points into it.
        list.push_back({kAccessList, std::string(static_cast<const char*>(descriptor),
                                                 GetSecurityDescriptorLength(descriptor))});
        LocalFree(descriptor);
        return {};
    }

    FileOutcome OpenWrite(const std::string& path, std::unique_ptr<OpenFile>& file) override {
        // The extra rights serve later calls on this handle: WRITE_DAC for SetAccessList,
        // READ_CONTROL for reading the descriptor, FILE_READ_ATTRIBUTES for the link check.
        // OPEN_EXISTING creates nothing, so the file has to be there already.
        const HANDLE handle = CreateFileW(
            Wide(path).c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES | READ_CONTROL | WRITE_DAC,
            kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
            nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return Outcome(GetLastError());
        }
        return Unlinked(handle, file);
    }

    FileOutcome Truncate(OpenFile& file) override {
        // SetEndOfFile cuts at the current position, so the pointer goes to 0 first; the next
        // Write then starts at the beginning.
        LARGE_INTEGER start{};
        return Done(SetFilePointerEx(Of(file), start, nullptr, FILE_BEGIN) &&
                    SetEndOfFile(Of(file)));
    }

    // The writer asks for owner and mode only with what a POSIX status carries.
    FileOutcome SetOwner(OpenFile&, std::uint32_t, std::uint32_t) override {
        return Outcome(ERROR_NOT_SUPPORTED);
    }
    FileOutcome SetMode(OpenFile&, std::uint32_t) override { return Outcome(ERROR_NOT_SUPPORTED); }
    FileOutcome SetAttribute(OpenFile& file, const ExtendedAttribute& attribute) override {
        if (attribute.name == kFileAttributes) {
            return SetFileAttributes(Of(file), attribute.value);
        }
        if (attribute.name == kAccessList) {
            return SetAccessList(Of(file), attribute.value);
        }
        // An unknown name is refused, so that an attribute which was not carried over does not
        // pass for one that was.
        return Outcome(ERROR_NOT_SUPPORTED);
    }
    // Every file has both, and a new database keeps the ones the system gave it.
    FileOutcome RemoveAttribute(OpenFile&, const std::string&) override { return {}; }

    FileOutcome Write(OpenFile& file, const char* bytes, std::size_t size,
                      std::size_t& put) override {
        DWORD count = 0;
        // The same 1 MiB cap as in Read. `put` tells how far this call came, and the caller
        // continues from there.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20));
        const bool ok = WriteFile(Of(file), bytes, chunk, &count, nullptr) != 0;
        put = count;
        return Done(ok);
    }

    // Needs a handle with write access, such as OpenWrite gives; one from OpenRead or OpenLock
    // does not do.
    FileOutcome Flush(OpenFile& file) override { return Done(FlushFileBuffers(Of(file)) != 0); }

    // Closes openly where Handle's destructor would drop the result. Release comes before reset,
    // or the destructor would close the handle first. A null `file` is a success, so closing twice
    // does no harm.
    FileOutcome Close(std::unique_ptr<OpenFile>& file) override {
        if (!file) {
            return {};
        }
        const HANDLE handle = static_cast<Handle&>(*file).Release();
        file.reset();
        return Done(CloseHandle(handle) != 0);
    }

    // A rename through to the disk, which the lock held on `aside` allows: the system opens
    // it only to delete its name, and the lock's handle shares that.
    FileOutcome Replace(const std::string& aside, const std::string& target,
                        bool /*existed*/) override {
        // MOVEFILE_REPLACE_EXISTING serves whether or not the target is there, so `existed` is not
        // needed. Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning
        // into a copy.
        return Done(MoveFileExW(FullPath(Wide(aside)).c_str(), FullPath(Wide(target)).c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0);
    }

    // MOVEFILE_WRITE_THROUGH returns once the rename is on the disk.
    FileOutcome FlushFolder(const std::string& /*folder*/) override { return {}; }
};

}  // namespace

// Built at the first call and kept until the process ends, so the reference stays valid.
cdafields::database::DatabaseFiles& SystemDatabaseFiles() {
    static WindowsDatabaseFiles files;
    return files;
}

std::string SystemDatabasePath(const std::string& /*pluginPath*/) {
    std::vector<wchar_t> folder(MAX_PATH + 1);
    UINT length = GetWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    // When the folder does not fit, the result is the size needed with the terminator, so one
    // larger try follows.
    if (length >= folder.size()) {
        folder.resize(length + 1);
        length = GetWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    }
    // A length of 0, or one that still does not fit, gives an empty folder, and the bare file name
    // is returned.
    std::wstring path(folder.data(), length < folder.size() ? length : 0);
    // A drive's root such as "C:\" ends in a backslash already; "C:\Windows" does not.
    if (!path.empty() && path.back() != L'\\') {
        path += L'\\';
    }
    path += L"cdplayer.ini";
    // The result is in the ANSI code page, while WindowsDatabaseFiles takes UTF-8 paths, so it
    // needs converting, as SystemTextToUtf8 does, before it goes there.
    return NarrowText(path.c_str(), path.size(), CP_ACP);
}

}  // namespace cdainfo
