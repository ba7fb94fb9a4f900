// When cdainfo runs itself again with the administrator's rights, and with what.
#pragma once

#include <string>

namespace cdainfo {

// A fill the system refused the folder of the plugin's own database (never one named with
// --db, which the user chose) is run again elevated, where the system can ask for that and
// this process is not elevated already; so the elevated run never asks a second time.
bool ShouldAskForElevation(bool folderDenied, bool ownDatabase, bool canElevate, bool elevated);

// The arguments of `commandLine` as Windows keeps it, the program's name skipped as Windows
// reads it (to the closing quote when it starts with one, else to the first blank or tab),
// unchanged; with " --release MBID" after them when the release was chosen at the terminal
// and its ID is made of hex digits and hyphens only.
std::wstring ElevatedArguments(const std::wstring& commandLine, const std::string& release);

}  // namespace cdainfo
