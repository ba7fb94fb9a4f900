/*
 * Converts Red-Book times to frame counts and frame counts to text, at 75 frames a second.
 */
#include "disc/disc_track.h"

#include <cstdio>

namespace cdafields::disc {

std::int64_t RedBookFrames(const RedBookTime& time) {
    if (time.minute < 0 || time.second < 0 || time.second >= 60 || time.frame < 0 ||
        time.frame >= kFramesPerSecond) {
        return -1;
    }
    // Widened before multiplying, so that a large minute cannot overflow an int.
    return (static_cast<std::int64_t>(time.minute) * 60 + time.second) * kFramesPerSecond +
           time.frame;
}

// Minutes are not folded into hours: 450000 frames read "100:00.00".
std::string FramesText(std::int64_t frames) {
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld.%02lld",
                  static_cast<long long>(frames / kFramesPerSecond / 60),
                  static_cast<long long>(frames / kFramesPerSecond % 60),
                  static_cast<long long>(frames % kFramesPerSecond));
    return text;
}

}  // namespace cdafields::disc
