// Builds the bytes of a track file field by field, starting from one valid record.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace testing_support {

class TrackBuilder {
  public:
    // A valid record: version 1, track 1, serial 0x12345678, start 0 / 00:02.00,
    // length 16587 sectors / 03:41.12.
    TrackBuilder();

    TrackBuilder& Serial(std::uint32_t serial) { return Put32(24, serial); }
    TrackBuilder& Version(std::int16_t version) {
        return Put16(20, static_cast<std::uint16_t>(version));
    }
    TrackBuilder& Track(std::int16_t track) { return Put16(22, static_cast<std::uint16_t>(track)); }
    TrackBuilder& StartSector(std::int32_t sectors) {
        return Put32(28, static_cast<std::uint32_t>(sectors));
    }
    TrackBuilder& LengthSectors(std::int32_t sectors) {
        return Put32(32, static_cast<std::uint32_t>(sectors));
    }
    TrackBuilder& StartMsf(int minute, int second, int frame) {
        return PutMsf(36, minute, second, frame);
    }
    TrackBuilder& LengthMsf(int minute, int second, int frame) {
        return PutMsf(40, minute, second, frame);
    }
    TrackBuilder& Byte(std::size_t at, std::uint8_t value);

    const std::array<std::uint8_t, 44>& Bytes() const { return bytes_; }
    // The file content: the record, or its first `size` bytes (a longer size pads with 0xEE).
    std::string File(std::size_t size = 44) const;

  private:
    TrackBuilder& Put16(std::size_t at, std::uint16_t value);
    TrackBuilder& Put32(std::size_t at, std::uint32_t value);
    TrackBuilder& PutMsf(std::size_t at, int minute, int second, int frame);
    std::array<std::uint8_t, 44> bytes_{};
};

}  // namespace testing_support
