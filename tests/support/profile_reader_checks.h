// What every profile-reader input must satisfy, shared by the fuzzer and by the test that
// replays the inputs kept in fuzz/corpus/profile_reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_checks {

// The control bytes that give what the CD player field passes: the whole file at once, a large
// work buffer (64 KB, the largest the inputs choose; the library's is 512 KB, and no answer
// depends on the size) and a destination of 260 bytes.
constexpr std::uint8_t kWholeFilePieces = 0x0F;
constexpr std::uint8_t kFieldWorkBuffer = 0xFF;
constexpr std::uint8_t kFieldDestination = 0;

// One input of the profile_reader fuzzer, laid out as
//   byte 0   how the file's bytes are handed out: the largest piece, whether the pieces vary,
//            and whether reading fails part way
//   byte 1   the size of the reader's work buffer
//   byte 2   the size of the destination
//   then     section NUL key NUL default NUL, and the file's bytes to the end of the input.
// A part the input is too short for is empty.
struct ProfileInput {
    std::uint8_t pieces = kWholeFilePieces;
    std::uint8_t work = kFieldWorkBuffer;
    std::uint8_t destination = kFieldDestination;
    std::string section, key, defaultText, file;

    static ProfileInput Parse(const std::uint8_t* data, std::size_t size);
    std::string Bytes() const;
};

// Looks the input's section and key up with ReadProfileString, then a few names taken from the
// file's own lines, each with the input's pieces and sizes and again as the CD player field
// reads, and compares every answer (count and text) with the reference reader. Then makes a
// sequence of such lookups through a ProfileMemory while the file changes between them, each
// change with the identity the system would report, and holds each answer to the reference
// reader on the file as it is then. Answers the first difference found, or "" when there is
// none.
std::string CheckProfileInput(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz_checks
