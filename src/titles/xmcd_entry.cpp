/*
 * Turns the text of an xmcd entry into one release with one medium. A single pass over the lines
 * feeds the comments to HeaderTimings, lists the DISCID values and joins the values of every other
 * key. Titles are unescaped and tracks built only after the last line, because a value may run
 * over several lines. Track lengths come last, since they need both the finished tracks and the
 * offsets.
 */
#include <cstdlib>
#include <map>

#include "disc/disc_track.h"
#include "text/number_text.h"
#include "titles/text_encoding.h"
#include "titles/title_source.h"

namespace cdafields::titles {

namespace {

constexpr char kMagic[] = "# xmcd";

// Works left to right and takes an escape as a pair, so an escaped backslash followed by n stays a
// backslash and an n. An unknown escape, or a lone backslash at the end, is kept as written.
std::string Unescape(const std::string& value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[i + 1];
            if (next == 'n' || next == 't' || next == '\\') {
                text += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        text += value[i];
    }
    return text;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // For blank or empty text there is no position to cut from, and substr would throw on npos.
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The track index of a TTITLEn key, or -1 for any other key.
int TrackIndex(const std::string& key) {
    constexpr char kPrefix[] = "TTITLE";
    constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
    // One or two digits are taken, so an index is 0 to 99. This bounds both the atoi below and the
    // number of tracks a key can make the parser allocate.
    if (key.compare(0, kPrefixLength, kPrefix) != 0 || key.size() == kPrefixLength ||
        key.size() > kPrefixLength + 2) {
        return -1;
    }
    for (std::size_t i = kPrefixLength; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') {
            return -1;
        }
    }
    return std::atoi(key.c_str() + kPrefixLength);
}

// The timings the header comments state: "# Track frame offsets:", then one comment line per
// offset, and "# Disc length: N seconds" (or "secs"). Numbers past the longest disc are not
// taken, so that no arithmetic on them overflows.
class HeaderTimings {
  public:
    // Takes what `comment` (a line after its '#') says of the timings.
    void Read(const std::string& comment) {
        const std::string said = Trimmed(comment);
        std::uint64_t number = 0;
        // The first comment that is not a number in range ends the list. It then falls through to
        // the tests below, so a length line directly after the offsets still counts.
        if (inOffsets_) {
            if (ReadWholeNumber(said, 0, disc::kLongestLeadOut, number)) {
                offsets.push_back(static_cast<std::int64_t>(number));
                return;
            }
            inOffsets_ = false;
        }
        // Once offsets have been taken a second heading is ignored, so two lists never run
        // together.
        if (said == "Track frame offsets:" && offsets.empty()) {
            inOffsets_ = true;
            return;
        }
        constexpr char kLength[] = "Disc length:";
        if (said.compare(0, sizeof kLength - 1, kLength) != 0) {
            return;
        }
        const std::string rest = Trimmed(said.substr(sizeof kLength - 1));
        const std::size_t digits = rest.find_first_not_of("0123456789");
        // With nothing after the digits the unit is empty and the length is not taken. For "3000
        // seconds" digits is 4, the unit is "seconds" and the number is "3000".
        const std::string unit = digits == std::string::npos ? "" : Trimmed(rest.substr(digits));
        if ((unit == "seconds" || unit == "secs") &&
            ReadWholeNumber(rest.substr(0, digits), 0,
                            disc::kLongestLeadOut / disc::kFramesPerSecond, number)) {
            lengthSeconds = static_cast<std::int64_t>(number);
        }
    }

    // In frames, in the order the comments give them; nothing here checks that they rise.
    std::vector<std::int64_t> offsets;
    std::optional<std::int64_t> lengthSeconds;

  private:
    // True from the heading until the first comment that is not an offset.
    bool inOffsets_ = false;
};

// Each track's length from where the next starts, the last's from the disc's length; unknown
// where the entry does not say, or says a track ends before it starts.
void SetTrackLengths(Medium& medium) {
    const auto& offsets = medium.frameOffsets;
    for (std::size_t i = 0; i < medium.tracks.size() && i < offsets.size(); ++i) {
        // Stands for an unknown end. Offsets are never negative, so the comparison below fails and
        // the length stays unset.
        std::int64_t end = -1;
        if (i + 1 < offsets.size()) {
            end = offsets[i + 1];
        } else if (medium.lengthSeconds) {
            end = *medium.lengthSeconds * disc::kFramesPerSecond;
        }
        if (end > offsets[i]) {
            // Multiplying first keeps the milliseconds that whole seconds would lose. Offsets 150
            // and 15190 are 15040 frames apart, which at 75 frames a second gives 200533 ms.
            medium.tracks[i].lengthMs = (end - offsets[i]) * 1000 / disc::kFramesPerSecond;
        }
    }
}

}  // namespace

TitleSourceResult ParseXmcdEntry(const std::string& bytes) {
    TitleSourceResult result;
    std::string text = Utf8FromUtf8OrLatin1(bytes);
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.erase(0, 3);
    }
    if (text.compare(0, sizeof kMagic - 1, kMagic) != 0) {
        result.error = "not an xmcd entry: the first line is not \"# xmcd\"";
        return result;
    }
    // Values as written, escapes still in them: a split may fall inside one.
    std::map<std::string, std::string> values;
    std::vector<std::string> discIds;
    HeaderTimings timings;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line[0] == '#') {
            timings.Read(line.substr(1));
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = Trimmed(line.substr(0, equals));
        // Not trimmed, unlike the key: a blank at either end may belong to a title continued on
        // the next line.
        const std::string value = line.substr(equals + 1);
        if (key != "DISCID") {
            // Lines of one key are joined with nothing between them: "DTITLE=Some Art" and
            // "DTITLE=ist / Name" give "Some Artist / Name".
            values[key] += value;
            continue;
        }
        std::size_t from = 0;
        // The equality lets an empty last piece through, which the test for an empty ID drops.
        // After the last piece, from is one past the size and the loop ends.
        while (from <= value.size()) {
            std::size_t comma = value.find(',', from);
            if (comma == std::string::npos) {
                comma = value.size();
            }
            std::string id = Trimmed(value.substr(from, comma - from));
            for (char& c : id) {
                // Hexadecimal letters become lower case, so an ID reads the same whichever case
                // the entry uses.
                c = (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
            }
            if (!id.empty()) {
                discIds.push_back(id);
            }
            from = comma + 1;
        }
    }
    // A DISCID line that holds only blanks or commas ends here too.
    if (discIds.empty()) {
        result.error = "the xmcd entry has no DISCID line";
        return result;
    }
    Release release;
    release.freedbIds = discIds;
    const std::string disc = Unescape(values["DTITLE"]);
    const std::size_t slash = disc.find(" / ");
    // Only the first separator splits: "A / B / C" gives the artist "A" and the title "B / C".
    release.title = slash == std::string::npos ? disc : disc.substr(slash + 3);
    release.artist.push_back({slash == std::string::npos ? disc : disc.substr(0, slash), ""});
    release.date = Trimmed(Unescape(values["DYEAR"]));
    Medium medium;
    medium.position = 1;
    for (const auto& [key, value] : values) {
        const int index = TrackIndex(key);
        if (index < 0) {
            continue;
        }
        // The map sorts keys as text, so TTITLE10 comes before TTITLE2. The list therefore grows
        // only when the index lies past its end, and an index no key names keeps an empty title.
        if (static_cast<int>(medium.tracks.size()) <= index) {
            medium.tracks.resize(index + 1);
        }
        medium.tracks[index].title = Unescape(value);
    }
    // Numbered in a pass of its own so that tracks without a TTITLE key get a position as well.
    for (std::size_t i = 0; i < medium.tracks.size(); ++i) {
        medium.tracks[i].position = static_cast<int>(i + 1);
        medium.tracks[i].number = std::to_string(i + 1);
    }
    medium.trackCount = static_cast<int>(medium.tracks.size());
    medium.frameOffsets = std::move(timings.offsets);
    medium.lengthSeconds = timings.lengthSeconds;
    SetTrackLengths(medium);
    release.media.push_back(medium);
    result.source.kind = SourceKind::kXmcdEntry;
    result.source.releases.push_back(release);
    return result;
}

}  // namespace cdafields::titles
