// How a finished scan becomes the answer the reader hands back; shared by the plain reader and
// the one that remembers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "profile/profile_scan.h"

namespace cdafields {

// The value the scan found, or else the default text, ended in `destination` (of `capacity`
// bytes, at least 1) by the quote rule and the cut; answers the number of characters kept.
// The scan gathered its value in the same destination. `converted`: the value is text the
// decoder converted (from UTF-16), which the cut never splits inside a character.
std::int32_t AnswerOfScan(const ProfileScan& scan, const char* defaultText,
                          unsigned char* destination, std::size_t capacity, bool converted);

// The default text as the answer for a file without the section or the key.
std::int32_t DefaultAnswer(const char* defaultText, unsigned char* destination,
                           std::size_t capacity);

}  // namespace cdafields
