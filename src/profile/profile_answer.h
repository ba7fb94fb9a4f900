// How a finished scan becomes the answer the reader hands back, by the quote rule and the cut;
// shared by the plain reader, the one that remembers and the answers without a file.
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

// The answer when the file cannot be opened or read: the default text with its trailing
// blanks removed and cut to destinationSize - 1 characters; the quotes stay. Answers the
// number of characters copied; writes nothing and answers 0 when destinationSize is 0 or less.
std::int32_t ProfileDefaultOnly(const char* defaultText, char* destination,
                                std::int32_t destinationSize);

// The default text as the answer for a file without the section or the key.
std::int32_t DefaultAnswer(const char* defaultText, unsigned char* destination,
                           std::size_t capacity);

}  // namespace cdafields
