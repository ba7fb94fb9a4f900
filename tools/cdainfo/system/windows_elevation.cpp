/*
 * Tells whether the process is elevated and can start the same executable again with administrator
 * rights, wait for it and pass its exit code back. RunElevated has three ends: the user declined,
 * the start failed and error says why, or the child ran and status holds its code.
 */
#include "system/system_elevation.h"

#include <windows.h>

#include <shellapi.h>

#include <vector>

#include "system/system_file.h"

namespace cdainfo {

bool SystemCanElevate() {
    return true;
}

bool ProcessIsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return false;
    }
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    const bool known =
        GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != 0;
    CloseHandle(token);
    return known && elevation.TokenIsElevated != 0;
}

std::wstring OwnCommandLine() {
    return GetCommandLineW();
}

ElevatedRun RunElevated(const std::wstring& arguments, int& status, std::string& error) {
    std::vector<wchar_t> self(MAX_PATH);
    // A path that does not fit is cut and the buffer's size returned, so only a smaller length
    // proves it whole; otherwise 260 characters grow to 520, then 1040.
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, self.data(), self.size());
        if (length == 0) {
            error = "cannot tell where cdainfo is (" + WindowsErrorText(GetLastError()) + ")";
            return ElevatedRun::kFailed;
        }
        if (length < self.size()) {
            break;
        }
        self.resize(self.size() * 2);
    }
    // Passed on explicitly, since relative paths in the arguments depend on the current folder.
    std::vector<wchar_t> folder(GetCurrentDirectoryW(0, nullptr) + 1);
    GetCurrentDirectoryW(folder.size(), folder.data());
    SHELLEXECUTEINFOW run = {};
    run.cbSize = sizeof run;
    // The first flag hands back the process handle, which is waited on and must be closed here.
    run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    run.lpVerb = L"runas";
    run.lpFile = self.data();
    run.lpParameters = arguments.c_str();
    run.lpDirectory = folder.data();
    run.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&run)) {
        const DWORD code = GetLastError();
        // Refusing the elevation prompt arrives as this code; it is the user's choice, so error
        // stays untouched.
        if (code == ERROR_CANCELLED) {
            return ElevatedRun::kDeclined;
        }
        error = "cannot run cdainfo elevated (" + WindowsErrorText(code) + ")";
        return ElevatedRun::kFailed;
    }
    // The call can succeed without starting a process of its own, which leaves nothing to wait
    // for.
    if (run.hProcess == nullptr) {
        error = "cannot run cdainfo elevated (no process to wait for)";
        return ElevatedRun::kFailed;
    }
    WaitForSingleObject(run.hProcess, INFINITE);
    DWORD exitCode = 2;
    GetExitCodeProcess(run.hProcess, &exitCode);
    CloseHandle(run.hProcess);
    status = static_cast<int>(exitCode);
    return ElevatedRun::kRan;
}

}  // namespace cdainfo
