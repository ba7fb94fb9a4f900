// Running cdainfo again with the administrator's rights, which Windows asks the user for.
#pragma once

#include <string>

namespace cdainfo {

// Whether the system can ask the user for the rights (Windows), and whether this process has
// them already.
bool SystemCanElevate();
bool ProcessIsElevated();

// The command line cdainfo was started with, as the system keeps it; empty where there is none
// (POSIX hands a program its arguments one by one).
std::wstring OwnCommandLine();

enum class ElevatedRun {
    kRan,       // `status` holds the elevated run's exit status
    kDeclined,  // the user said no
    kFailed,    // `error` says why
};

// Runs cdainfo itself with the rights and `arguments`, in the current folder, and waits for it.
ElevatedRun RunElevated(const std::wstring& arguments, int& status, std::string& error);

}  // namespace cdainfo
