// When cdainfo runs itself again with the administrator's rights, and with what.
#pragma once

#include <string>

#include "command_line/options.h"

namespace cdainfo {

// A fill the system refused the folder of the plugin's own database (never one named with
// --db, which the user chose) is run again elevated, where the system can ask for that and
// this process is not elevated already; so the elevated run never asks a second time. Never
// for a script's output (--tsv, --json): the elevated run prints in a window of its own,
// which the caller that reads the output never sees.
bool ShouldAskForElevation(const Options& options, bool folderDenied, bool canElevate,
                           bool elevated);

// The arguments of `commandLine` as Windows keeps it, the program's name skipped as Windows
// reads it (to the closing quote when it starts with one, else to the first blank or tab),
// unchanged; with " --release ID" after them when the release was chosen at the terminal and
// its ID has the shape of an MBID (hex digits and hyphens only) or of a CDDB entry
// (CATEGORY/DISCID: lower-case letters, a slash and 8 lower-case hex digits).
std::wstring ElevatedArguments(const std::wstring& commandLine, const std::string& release);

}  // namespace cdainfo
