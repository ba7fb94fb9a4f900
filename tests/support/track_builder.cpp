/*
 * Keeps a 44-byte record that starts valid, with setters that overwrite one field each and return
 * the builder for chaining. No field is checked against another, so a test can make them disagree
 * or break the header through Byte.
 */
#include "track_builder.h"

#include <cstring>

namespace testing_support {

TrackBuilder::TrackBuilder() {
    std::memcpy(bytes_.data(), "RIFF", 4);
    // A RIFF size counts what follows its first eight bytes, 44 - 8 = 36.
    Put32(4, 36);
    std::memcpy(bytes_.data() + 8, "CDDAfmt ", 8);
    Put32(16, 24);
    Version(1).Track(1).Serial(0x12345678).StartSector(0).LengthSectors(16587);
    // The length agrees with the sectors above at 75 frames a second: (3 * 60 + 41) * 75 + 12 =
    // 16587.
    StartMsf(0, 2, 0).LengthMsf(3, 41, 12);
}

TrackBuilder& TrackBuilder::Byte(std::size_t at, std::uint8_t value) {
    bytes_.at(at) = value;
    return *this;
}

std::string TrackBuilder::File(std::size_t size) const {
    std::string content(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
    content.resize(size, '\xEE');
    return content;
}

TrackBuilder& TrackBuilder::Put16(std::size_t at, std::uint16_t value) {
    bytes_.at(at) = static_cast<std::uint8_t>(value);
    bytes_.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
    return *this;
}

TrackBuilder& TrackBuilder::Put32(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes_.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return *this;
}

TrackBuilder& TrackBuilder::PutMsf(std::size_t at, int minute, int second, int frame) {
    // The record keeps the frame first, the reverse of the argument order.
    bytes_.at(at) = static_cast<std::uint8_t>(frame);
    bytes_.at(at + 1) = static_cast<std::uint8_t>(second);
    bytes_.at(at + 2) = static_cast<std::uint8_t>(minute);
    bytes_.at(at + 3) = 0;
    return *this;
}

}  // namespace testing_support
