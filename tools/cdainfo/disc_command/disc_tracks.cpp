/*
 * Asks the plugin for a track file's fields and turns its answers into numbers and texts. Text
 * fetches one value as a string, which Hsg hands to Number and RedBook takes apart itself.
 * ReadDiscTrack gives up at the first answer that does not fit, while ReadDatabaseEntry lets a
 * text the plugin does not give stand as empty.
 */
#include "disc_command/disc_tracks.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "plugin_host/report.h"

namespace cdainfo {

namespace {

using namespace cdafields;

// The catalogue's indexes of the fields and units read here.
constexpr std::int32_t kSerialField = 0;
constexpr std::int32_t kTrackNumberField = 2;
constexpr std::int32_t kStartField = 3;
constexpr std::int32_t kLengthField = 5;
constexpr std::int32_t kRedBookUnit = 0;
constexpr std::int32_t kHsgUnit = 3;
constexpr std::int32_t kDatabaseField = 8;
constexpr std::int32_t kArtistUnit = 1;
constexpr std::int32_t kCdTitleUnit = 2;

constexpr std::int32_t kValueSize = 1024;

bool Text(const PluginLibrary& plugin, const std::string& file, std::int32_t field,
          std::int32_t unit, std::string& text) {
    // Zeroed, so that the buffer already holds an empty terminated string before the plugin writes
    // to it.
    char value[kValueSize] = {};
    if (plugin.GetValue(file.c_str(), field, unit, value, kValueSize, 0) != String) {
        return false;
    }
    text = value;
    return true;
}

// A whole text of digits in `base`, within the range of a signed 32-bit integer (or of an
// unsigned one, for the serial).
bool Number(const std::string& text, int base, long long low, long long high, long long& value) {
    // strtoll would give 0 for an empty text with `end` at its terminator, which the test below
    // would take for a number.
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, base);
    // errno tells of a value too large for long long, and `*end` of anything left after the
    // digits: "12x" stops at the x and is refused.
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

bool Hsg(const PluginLibrary& plugin, const std::string& file, std::int32_t field,
         std::int32_t& frames) {
    std::string text;
    long long value = 0;
    if (!Text(plugin, file, field, kHsgUnit, text) ||
        !Number(text, 10, INT32_MIN, INT32_MAX, value)) {
        return false;
    }
    frames = static_cast<std::int32_t>(value);
    return true;
}

// "mm:ss.ff", each part one byte of the record shown with at least two digits.
bool RedBook(const PluginLibrary& plugin, const std::string& file, disc::RedBookTime& time) {
    std::string text;
    if (!Text(plugin, file, kStartField, kRedBookUnit, text)) {
        return false;
    }
    int used = 0;
    // %n is not counted among the three conversions; it stores how many characters were used.
    // "02:14.30" uses 8 of 8 and passes, while "02:14.30x" uses 8 of 9 and fails.
    return std::sscanf(text.c_str(), "%3d:%3d.%3d%n", &time.minute, &time.second, &time.frame,
                       &used) == 3 &&
           static_cast<std::size_t>(used) == text.size();
}

}  // namespace

bool ReadDiscTrack(const PluginLibrary& plugin, const std::string& file, disc::DiscTrack& track) {
    track.file = file;
    std::string serial;
    long long serialValue = 0;
    // long long holds the whole unsigned range, so "FFFFFFFF" arrives as 4294967295 and not as a
    // negative number before the cast.
    if (!Text(plugin, file, kSerialField, 0, serial) ||
        !Number(serial, 16, 0, UINT32_MAX, serialValue)) {
        return false;
    }
    track.serial = static_cast<std::uint32_t>(serialValue);
    unsigned char number[kValueSize] = {};
    // This field answers with a binary number, not text, so its first four bytes are put together
    // in little-endian order.
    if (plugin.GetValue(file.c_str(), kTrackNumberField, 0, number, kValueSize, 0) != Numeric32) {
        return false;
    }
    track.track = static_cast<std::int32_t>(LoadLe(number, 4));
    // The chain ends at the first failure, so after false `track` may be partly filled and is not
    // to be used.
    return Hsg(plugin, file, kStartField, track.sectorStart) &&
           RedBook(plugin, file, track.redBookStart) &&
           Hsg(plugin, file, kLengthField, track.lengthFrames);
}

DatabaseEntry ReadDatabaseEntry(const PluginLibrary& plugin, const std::string& file) {
    DatabaseEntry entry;
    // The results are not looked at: on failure Text leaves its string untouched, which here means
    // empty, as Found expects.
    Text(plugin, file, kDatabaseField, kCdTitleUnit, entry.title);
    Text(plugin, file, kDatabaseField, kArtistUnit, entry.artist);
    return entry;
}

}  // namespace cdainfo
