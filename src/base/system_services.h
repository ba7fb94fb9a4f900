// What the core asks of the operating system: two services, handed down by the plugin layer so
// that the core never calls the OS itself and tests can stand in for either.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cdafields {

struct SystemServices {
    // Opens the existing regular file `fileName` for reading only, reads up to `size` bytes from
    // its start into `head` (zero-filling whatever the file does not hold) and closes it at
    // once. False when the name does not open as a regular file, another holder refuses
    // sharing, or the read fails. Never creates, changes or blocks on a file.
    bool (*readFileHead)(const char* fileName, unsigned char* head, std::size_t size);

    // The contract of the platform's profile service: copies the value of `key` in `section` of
    // the profile file `fileName` into `destination` (at most destinationSize - 1 characters
    // and a NUL), or `defaultText` when the file, the section or the key does not exist, and
    // answers the number of characters copied, without the NUL. Only reads. A name without a
    // folder is looked up where the platform keeps such files.
    std::int32_t (*lookupProfileString)(const char* section, const char* key,
                                        const char* defaultText, char* destination,
                                        std::int32_t destinationSize, const char* fileName);
};

}  // namespace cdafields
