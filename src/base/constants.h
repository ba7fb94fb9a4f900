// The numbers the track format, the CD geometry and the host interface fix.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cdafields {

constexpr std::size_t kTrackRecordSize = 44;    // a track file's RIFF "CDDA" record, whole
constexpr std::int64_t kBytesPerSector = 2352;  // audio bytes one CD sector carries
constexpr unsigned kMinutesPerHour = 60;        // where a Red Book minute count splits off an hour

constexpr std::size_t kTextCapacity = 260;        // longest text handed over: 259 characters + NUL
constexpr std::size_t kFileNameCapacity = 260;    // LastFileName and ProfileFileName
constexpr std::size_t kProfileNameCapacity = 30;  // a database section or key name
constexpr std::size_t kProfileValueCapacity = 300;  // room for a database value
constexpr std::int32_t kProfileValueLimit = 260;    // what the profile service may write of it

constexpr std::int32_t kFieldCount = 9;  // fields 0 to 8

}  // namespace cdafields
