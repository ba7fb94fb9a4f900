// Reading the head of a track file, the way each platform allows it safely.
#pragma once

#include <cstddef>

namespace cdafields {

// Opens the existing regular file `fileName` for reading only, reads up to `size` bytes from
// its start into `head` (zero-filling whatever the file does not hold) and closes it at once.
// False when the name does not open as a regular file, another holder refuses sharing, or the
// read fails. Never creates, changes or blocks on a file.
bool ReadFileHead(const char* fileName, unsigned char* head, std::size_t size);

}  // namespace cdafields
