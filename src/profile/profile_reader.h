// Our own reader of profile (INI) files, for builds without the platform's profile service.
// It answers as that service does, so that a database written on Windows reads the same here.
// It touches no OS: the file's bytes come from a ProfileByteSource, which lets tests feed it
// bytes from memory in chunks of any size. It is the road of every lookup
// (LookUpProfileStringInFile, profile_lookup.h) without a memory.
//
// The reading rules, with a case for each, are in tests/support/profile_cases.h, the table
// this reader and the platform's GetPrivateProfileStringA are both held to; the README sums
// them up for users.
#pragma once

#include <cstddef>
#include <cstdint>

#include "profile/profile_answer.h"
#include "profile/profile_byte_source.h"
#include "profile/profile_lookup.h"

namespace cdafields {

// The value of `key` in `section` of the file `source` reads, by the rules above, copied into
// `destination` (at most destinationSize - 1 characters and a NUL); the default when the file
// has no such section or key. Answers the number of characters copied, without the NUL. A
// file that cannot be read answers as ProfileDefaultOnly (profile_answer.h). Writes nothing and
// answers 0 when destinationSize is 0 or less. `work` is the reader's buffer, of workSize bytes, at
// least kProfileWorkMinimum; a line may be longer than it. Reads from the start of the file up to
// where the answer is known, never further.
std::int32_t ReadProfileString(ProfileByteSource& source, const char* section, const char* key,
                               const char* defaultText, char* destination,
                               std::int32_t destinationSize, unsigned char* work,
                               std::size_t workSize);

}  // namespace cdafields
