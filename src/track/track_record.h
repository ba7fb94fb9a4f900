// The 44-byte record of a CD audio track file: RIFF, form "CDDA", one "fmt " chunk.
#pragma once

#include <cstdint>

#include "base/constants.h"

namespace cdafields {

// A Red Book position or duration. `spare` is never read.
struct MsfTime {
    std::uint8_t frame;
    std::uint8_t second;
    std::uint8_t minute;
    std::uint8_t spare;
};

// The record's fields as stored; nothing is range-tested.
struct TrackRecord {
    std::uint8_t riffTag[4];     // bytes 0-3, "RIFF"
    std::uint32_t riffSize;      // bytes 4-7
    std::uint8_t formType[4];    // bytes 8-11, "CDDA"
    std::uint8_t fmtChunkId[4];  // bytes 12-15, "fmt "
    std::uint32_t fmtChunkSize;  // bytes 16-19
    std::int16_t formatVersion;  // bytes 20-21
    std::int16_t trackNumber;    // bytes 22-23
    std::uint32_t discSerial;    // bytes 24-27
    std::int32_t startSector;    // bytes 28-31
    std::int32_t lengthSectors;  // bytes 32-35
    MsfTime startMsf;            // bytes 36-39
    MsfTime lengthMsf;           // bytes 40-43
};

using TrackBytes = std::uint8_t[kTrackRecordSize];

// Decodes the little-endian bytes of a track file into its fields, on any host byte order.
TrackRecord DecodeTrackRecord(const TrackBytes& bytes);

// True when bytes 0-3 are "RIFF" and bytes 8-15 "CDDAfmt ", exactly; nothing else is checked.
bool HasTrackSignature(const TrackBytes& bytes);

}  // namespace cdafields
