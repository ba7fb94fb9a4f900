/*
 * Decodes a track record from its raw bytes by fixed offsets, so neither host byte order nor
 * struct padding affects the result. Decoding accepts whatever the bytes hold, so the signature
 * test is a separate step that EnsureTrackRecord makes first. Both functions take a reference to
 * an array of the full record size, which is why no read tests its bounds.
 */
#include "track/track_record.h"

#include <cstring>

namespace cdafields {

namespace {

// Byte offsets inside the record.
constexpr std::size_t kRiffTag = 0;
constexpr std::size_t kRiffSize = 4;
constexpr std::size_t kFormType = 8;
constexpr std::size_t kFmtChunkId = 12;
constexpr std::size_t kFmtChunkSize = 16;
constexpr std::size_t kFormatVersion = 20;
constexpr std::size_t kTrackNumber = 22;
constexpr std::size_t kDiscSerial = 24;
constexpr std::size_t kStartSector = 28;
constexpr std::size_t kLengthSectors = 32;
constexpr std::size_t kStartMsf = 36;
constexpr std::size_t kLengthMsf = 40;
static_assert(kLengthMsf + 4 == kTrackRecordSize, "the fields fill the record exactly");

// The low byte comes first: 0x34 0x12 reads as 0x1234.
std::uint16_t ReadLe16(const TrackBytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Each byte is widened before its shift, since a plain byte promotes to int and a shift by 24
// could reach the sign bit.
std::uint32_t ReadLe32(const TrackBytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Two's complement reinterpretation, well defined for every bit pattern.
std::int16_t AsSigned16(std::uint16_t bits) {
    // 0xFFFF becomes 65535 - 65536 = -1.
    return static_cast<std::int16_t>(bits >= 0x8000u ? static_cast<int>(bits) - 0x10000
                                                     : static_cast<int>(bits));
}

// Subtracting first brings the value into the signed range, so neither the cast nor the sum can
// overflow: 0xFFFFFFFF becomes 0x7FFFFFFF + INT32_MIN = -1.
std::int32_t AsSigned32(std::uint32_t bits) {
    return bits >= 0x80000000u ? static_cast<std::int32_t>(bits - 0x80000000u) + INT32_MIN
                               : static_cast<std::int32_t>(bits);
}

MsfTime ReadMsf(const TrackBytes& bytes, std::size_t at) {
    // Filled by position, frame first, so this depends on the order of MsfTime's members.
    return MsfTime{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

}  // namespace

TrackRecord DecodeTrackRecord(const TrackBytes& bytes) {
    TrackRecord record{};
    std::memcpy(record.riffTag, bytes + kRiffTag, 4);
    record.riffSize = ReadLe32(bytes, kRiffSize);
    std::memcpy(record.formType, bytes + kFormType, 4);
    std::memcpy(record.fmtChunkId, bytes + kFmtChunkId, 4);
    record.fmtChunkSize = ReadLe32(bytes, kFmtChunkSize);
    record.formatVersion = AsSigned16(ReadLe16(bytes, kFormatVersion));
    record.trackNumber = AsSigned16(ReadLe16(bytes, kTrackNumber));
    record.discSerial = ReadLe32(bytes, kDiscSerial);
    record.startSector = AsSigned32(ReadLe32(bytes, kStartSector));
    record.lengthSectors = AsSigned32(ReadLe32(bytes, kLengthSectors));
    record.startMsf = ReadMsf(bytes, kStartMsf);
    record.lengthMsf = ReadMsf(bytes, kLengthMsf);
    return record;
}

bool HasTrackSignature(const TrackBytes& bytes) {
    // The form type and the chunk ID are adjacent, so one comparison of 8 bytes covers both; the
    // size in bytes 4-7 is passed over.
    return std::memcmp(bytes + kRiffTag, "RIFF", 4) == 0 &&
           std::memcmp(bytes + kFormType, "CDDAfmt ", 8) == 0;
}

}  // namespace cdafields
