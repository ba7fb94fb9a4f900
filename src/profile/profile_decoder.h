// The text of a profile file, whatever the encoding it was saved in, as the reader scans it.
#pragma once

#include <cstddef>

#include "profile/profile_byte_source.h"
#include "profile/profile_pass.h"

namespace cdafields {

// What a file's first bytes make of it: the one decision on byte-order marks, which the
// decoder takes and the database writer keeps.
enum class ProfileMark {
    kNone,     // text as it stands
    kUtf8,     // EF BB BF, then text as it stands
    kUtf16Le,  // FF FE
    kUtf16Be,  // FE FF
};

// The mark of a file whose first `size` bytes (all of them when fewer than 3) are `first`.
ProfileMark ProfileMarkOf(const unsigned char* first, std::size_t size);

// Reads a file through `source` into the caller's work buffer and hands out its text in spans:
// - a UTF-8 byte-order mark at byte 0 is skipped, and the bytes after it are the text;
// - a file starting with FF FE is UTF-16LE and one starting with FE FF is UTF-16BE; their text
//   comes out as UTF-8, a U+0000 as a NUL byte, an unpaired surrogate as U+FFFD, and an odd
//   last byte as a code unit of its own value, as the platform's service reads it;
// - any other file is text as it stands: its bytes pass untouched.
class ProfileDecoder final : public ProfileTextSource {
  public:
    // `workSize` is at least kProfileWorkMinimum (profile_lookup.h).
    ProfileDecoder(ProfileByteSource& source, unsigned char* work, std::size_t workSize);
    ProfileDecoder(const ProfileDecoder&) = delete;
    ProfileDecoder& operator=(const ProfileDecoder&) = delete;

    Step Next(TextSpan& span) override;

    // Once a piece is out: whether the file's bytes are its text as they stand, after a mark
    // of `markLength` bytes (0 or 3), so that an offset in the text is one in the file.
    bool PassesBytes(std::size_t& markLength) const {
        markLength = markLength_;
        return encoding_ == Encoding::Bytes;
    }

  private:
    enum class Encoding { Undecided, Bytes, Utf16Le, Utf16Be };

    Step Decide(TextSpan& span);
    Step NextBytes(TextSpan& span);
    Step NextUtf16(TextSpan& span);
    unsigned char* PutUnit(unsigned unit, unsigned char* out);

    ProfileByteSource& source_;
    unsigned char* const work_;
    const std::size_t workSize_;
    // UTF-16 is read into the front of the work buffer and converted into the rest.
    const std::size_t rawCapacity_;
    Encoding encoding_ = Encoding::Undecided;
    std::size_t rawBegin_ = 0;
    std::size_t rawEnd_ = 0;
    std::size_t markLength_ = 0;
    unsigned pendingHigh_ = 0;  // a high surrogate waiting for its low half
    bool atEnd_ = false;
};

}  // namespace cdafields
