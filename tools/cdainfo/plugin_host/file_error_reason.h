// Why a file gave FileError, in words, for the line cdainfo writes on standard error.
#pragma once

#include <string>

namespace cdainfo {

// "what happened (the system's reason)" for `name`, without the name: an empty or wildcard
// name, no such file, not a regular file, permission denied, held by another program, too
// short to hold the record's signature, not a track record. The file is looked at now, after
// the plugin refused it, as the plugin opens it; a file that reads as a track record by then
// is said to have changed or been busy meanwhile.
std::string FileErrorReason(const std::string& name);

}  // namespace cdainfo
