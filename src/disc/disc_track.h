// One track file as the plugin reports it, and the facts of a disc's frames that every rule
// below counts in.
#pragma once

#include <cstdint>
#include <string>

namespace cdafields::disc {

// A frame (sector) is 1/75 s; Red-Book addresses count the 150-frame pre-gap before track 1,
// and both disc databases count offsets the same way.
constexpr std::int64_t kFramesPerSecond = 75;
constexpr std::int64_t kPregapFrames = 150;
// On an enhanced CD the audio session ends this many frames before the data track starts
// (lead-out 6,750 + lead-in 4,500 + pre-gap 150).
constexpr std::int64_t kEnhancedGapFrames = 11400;
// No CD holds more than 100 minutes.
constexpr std::int64_t kLongestLeadOut = 100 * 60 * kFramesPerSecond;
constexpr int kMaxTrackNumber = 99;

struct RedBookTime {
    int minute = 0;
    int second = 0;
    int frame = 0;
};

struct DiscTrack {
    std::string file;
    std::uint32_t serial = 0;
    std::int32_t track = 0;
    std::int32_t sectorStart = 0;  // the HSG start: logical sector, pre-gap not counted
    RedBookTime redBookStart;      // pre-gap counted
    std::int32_t lengthFrames = 0;
};

// Where the track starts as both databases count it (its offset: the pre-gap counted), and the
// sector after its last one.
inline std::int64_t TrackOffset(const DiscTrack& track) {
    return static_cast<std::int64_t>(track.sectorStart) + kPregapFrames;
}
inline std::int64_t TrackEnd(const DiscTrack& track) {
    return static_cast<std::int64_t>(track.sectorStart) + track.lengthFrames;
}

// The frames of a Red-Book time; -1 when the time is not one a disc can hold (a second past
// 59 or a frame past 74), which would let two different times name one frame.
std::int64_t RedBookFrames(const RedBookTime& time);

// Minutes, seconds and frames of a count of frames, as "mm:ss.ff".
std::string FramesText(std::int64_t frames);

}  // namespace cdafields::disc
