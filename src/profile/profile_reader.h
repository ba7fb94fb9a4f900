// Our own reader of profile (INI) files, for builds without the platform's profile service.
// It answers as that service does, so that a database written on Windows reads the same here.
// It touches no OS: the file's bytes come from a ProfileByteSource, which lets tests feed it
// bytes from memory in chunks of any size.
//
// The reading rules, with a case for each, are in tests/support/profile_cases.h, the table
// this reader and the platform's GetPrivateProfileStringA are both held to; the README sums
// them up for users.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cdafields {

// Where the reader gets a profile file's bytes, from the first on.
class ProfileByteSource {
  public:
    // Copies the next bytes of the file into `into`, at most `capacity` of them, and answers
    // how many: 0 at the end of the file, a negative number when the file cannot be read.
    virtual std::ptrdiff_t Read(unsigned char* into, std::size_t capacity) = 0;

  protected:
    ~ProfileByteSource() = default;
};

// The smallest work buffer the reader accepts.
constexpr std::size_t kProfileWorkMinimum = 16;

// The value of `key` in `section` of the file `source` reads, by the rules above, copied into
// `destination` (at most destinationSize - 1 characters and a NUL); the default when the file
// has no such section or key. Answers the number of characters copied, without the NUL. A
// file that cannot be read answers as ProfileDefaultOnly. Writes nothing and answers 0 when
// destinationSize is 0 or less. `work` is the reader's buffer, of workSize bytes, at least
// kProfileWorkMinimum; a line may be longer than it. Reads from the start of the file up to
// where the answer is known, never further.
std::int32_t ReadProfileString(ProfileByteSource& source, const char* section, const char* key,
                               const char* defaultText, char* destination,
                               std::int32_t destinationSize, unsigned char* work,
                               std::size_t workSize);

// The answer when the file cannot be opened or read: the default text with its trailing
// blanks removed and cut to destinationSize - 1 characters; the quotes stay. Answers the
// number of characters copied.
std::int32_t ProfileDefaultOnly(const char* defaultText, char* destination,
                                std::int32_t destinationSize);

}  // namespace cdafields
