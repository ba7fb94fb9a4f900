// Where the profile reader gets a file's bytes: the platform's open file, or bytes in memory.
#pragma once

#include <cstddef>

namespace cdafields {

// A profile file's bytes, from the first on.
class ProfileByteSource {
  public:
    // Copies the next bytes of the file into `into`, at most `capacity` of them, and answers
    // how many: 0 at the end of the file, a negative number when the file cannot be read.
    virtual std::ptrdiff_t Read(unsigned char* into, std::size_t capacity) = 0;

  protected:
    ~ProfileByteSource() = default;
};

}  // namespace cdafields
