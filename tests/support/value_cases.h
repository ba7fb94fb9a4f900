// Rows of what a track's values show, each stated once and run twice: through the part of the
// core that makes the value (tests/unit) and through the built library as a host asks for it
// (tests/host). Plain data without a test framework.
#pragma once

#include <cstdint>

namespace testing_support {

// The audio data size (field 7) of a track of `sectors` sectors, 2352 bytes each, in its three
// units, each rounded half to even on its own, for lengths of either sign.
struct AudioSizeCase {
    std::int32_t sectors;
    std::int64_t bytes, kbytes, mbytes;
};

inline constexpr AudioSizeCase kAudioSizeCases[] = {
    {0, 0, 0, 0},
    {1, 2352, 2, 0},
    {32, 75264, 74, 0},
    {96, 225792, 220, 0},
    {222, 522144, 510, 0},
    {223, 524496, 512, 1},
    {446, 1048992, 1024, 1},
    {447, 1051344, 1027, 1},
    {18000, 42336000, 41344, 40},
    {32768, 77070336, 75264, 74},
    {98304, 231211008, 225792, 220},
    {-1, -2352, -2, 0},
    {-32, -75264, -74, 0},
    {-96, -225792, -220, 0},
    {2147483647, 5050881537744, 4932501502, 4816896},
    {-2147483647 - 1, -5050881540096, -4932501504, -4816896},
};

// A disc serial as the CD Serial field (0) shows it: upper-case hex without leading zeros.
struct HexSerialCase {
    std::uint32_t serial;
    const char* text;
};

inline constexpr HexSerialCase kHexSerialCases[] = {
    {0, "0"},
    {10, "A"},
    {0xA0B0C0D, "A0B0C0D"},
    {0x80000000u, "80000000"},
    {0xFFFFFFFFu, "FFFFFFFF"},
    {0x12345678, "12345678"},
};

}  // namespace testing_support
