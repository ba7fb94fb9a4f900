// How a lookup's finished scan becomes the answer it hands back, by the quote rule and the cut:
// every lookup ends here once, whether its text came from the file, from the memory, or from
// nowhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "profile/profile_scan.h"

namespace cdafields {

// Where the text a lookup scanned came from.
enum class ProfileText {
    Unread,     // none: the file could not be found, opened or read before the answer was known
    Bytes,      // the file's bytes as they stand, read or kept
    Converted,  // text the decoder converted (from UTF-16), which the cut never splits inside a
                // character
};

// The answer in `destination` (of `capacity` bytes, at least 1), ended by a NUL; answers the
// number of characters kept. For text that was read: the value the scan found, gathered in the
// same destination, or else the default text, by the quote rule and the cut. Unread: the
// default text with its trailing blanks removed and cut to capacity - 1 characters; its quotes
// stay.
std::int32_t FinishProfileAnswer(const ProfileScan& scan, ProfileText text, const char* defaultText,
                                 unsigned char* destination, std::size_t capacity);

// The answer when the file cannot be opened or read, as FinishProfileAnswer gives it for
// unread text; writes nothing and answers 0 when destinationSize is 0 or less.
std::int32_t ProfileDefaultOnly(const char* defaultText, char* destination,
                                std::int32_t destinationSize);

}  // namespace cdafields
