// The web service's JSON, read into the release model. Every member is read through one of the
// few accessors below, which say which member was wrong; they throw, and
// ParseMusicBrainzDocument is the one place that catches.
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "titles/title_source.h"

namespace cdafields::titles {

namespace {

using nlohmann::json;

// Carries the finished message for the person; ParseMusicBrainzDocument catches it as a
// std::exception.
struct DocumentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `where` is the path to the object and ends in ": ", so a message reads like: release X: medium
// 1: track 3: "length" is not a whole number. Being noreturn, it lets callers use the value after
// their check without another branch.
[[noreturn]] void Fail(const std::string& where, const char* key, const char* what) {
    throw DocumentError(where + "\"" + key + "\" is not " + what);
}

// The member, or nullptr when it is missing or null.
const json* Member(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

// A missing or null member reads as an empty text, so callers cannot tell it from one that is
// present but empty. A member of another type is an error.
std::string Text(const json& object, const char* key, const std::string& where) {
    const json* value = Member(object, key);
    if (value == nullptr) {
        return {};
    }
    if (!value->is_string()) {
        Fail(where, key, "a text");
    }
    return value->get<std::string>();
}

std::optional<std::int64_t> Number(const json& object, const char* key, const std::string& where) {
    const json* value = Member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Only JSON integers pass: 3.0 and "3" in quotes are refused, not converted.
    if (!value->is_number_integer()) {
        Fail(where, key, "a whole number");
    }
    return value->get<std::int64_t>();
}

// The elements of an array member; none when it is missing or null.
const json& Array(const json& object, const char* key, const std::string& where) {
    // Static, because the function returns a reference, which must outlive the call for the
    // callers' loops.
    static const json kEmpty = json::array();
    const json* value = Member(object, key);
    if (value == nullptr) {
        return kEmpty;
    }
    if (!value->is_array()) {
        Fail(where, key, "an array");
    }
    return *value;
}

// Needed before members are read: `find` on a value that is not an object just finds nothing, so a
// number in a track's place would pass as a track with every member missing.
void RequireObject(const json& value, const std::string& where) {
    if (!value.is_object()) {
        throw DocumentError(where + "not an object");
    }
}

// A missing member counts as 0. The upper limit also makes the cast to int lossless.
int SmallNumber(const json& object, const char* key, const std::string& where) {
    const std::int64_t value = Number(object, key, where).value_or(0);
    if (value < 0 || value > 100000) {
        Fail(where, key, "a count or position");
    }
    return static_cast<int>(value);
}

// An empty result means that no credit was given, which for a track stands for the release's
// artist.
ArtistCredit ReadCredit(const json& object, const std::string& where) {
    ArtistCredit credit;
    for (const json& name : Array(object, "artist-credit", where)) {
        const std::string here = where + "artist credit: ";
        RequireObject(name, here);
        credit.push_back({Text(name, "name", here), Text(name, "joinphrase", here)});
    }
    return credit;
}

AttachedDisc ReadDisc(const json& object, const std::string& where) {
    RequireObject(object, where);
    AttachedDisc disc;
    disc.id = Text(object, "id", where);
    disc.sectors = Number(object, "sectors", where).value_or(0);
    for (const json& offset : Array(object, "offsets", where)) {
        // Array vouches for the container only, so each element is checked here; 150.5 is refused,
        // not cut to 150.
        if (!offset.is_number_integer()) {
            Fail(where, "offsets", "an array of whole numbers");
        }
        disc.offsets.push_back(offset.get<std::int64_t>());
    }
    return disc;
}

Track ReadTrack(const json& object, const std::string& where) {
    RequireObject(object, where);
    Track track;
    track.position = SmallNumber(object, "position", where);
    track.number = Text(object, "number", where);
    track.title = Text(object, "title", where);
    // Stays absent when the document gives no length, so that an unknown length is not taken for
    // one of 0 ms.
    track.lengthMs = Number(object, "length", where);
    if (track.lengthMs.has_value() && *track.lengthMs < 0) {
        Fail(where, "length", "a length");
    }
    track.artist = ReadCredit(object, where);
    return track;
}

Medium ReadMedium(const json& object, const std::string& where) {
    RequireObject(object, where);
    Medium medium;
    medium.position = SmallNumber(object, "position", where);
    medium.title = Text(object, "title", where);
    medium.trackCount = SmallNumber(object, "track-count", where);
    for (const json& disc : Array(object, "discs", where)) {
        medium.discs.push_back(ReadDisc(disc, where + "disc: "));
    }
    for (const json& track : Array(object, "tracks", where)) {
        // The size is read before the new track is added, so the third track, with two already
        // stored, is named "track 3" in messages.
        medium.tracks.push_back(
            ReadTrack(track, where + "track " + std::to_string(medium.tracks.size() + 1) + ": "));
    }
    // A count that is missing or 0 is taken from the tracks listed; a stated count is kept even
    // when it differs from them.
    if (medium.trackCount == 0) {
        medium.trackCount = static_cast<int>(medium.tracks.size());
    }
    return medium;
}

Release ReadRelease(const json& object, const std::string& where) {
    RequireObject(object, where);
    Release release;
    release.id = Text(object, "id", where);
    // The ID is read before the other members so that their error messages can name the release by
    // it.
    const std::string here = "release " + (release.id.empty() ? where : release.id + ": ");
    release.title = Text(object, "title", here);
    release.artist = ReadCredit(object, here);
    release.date = Text(object, "date", here);
    release.country = Text(object, "country", here);
    for (const json& medium : Array(object, "media", here)) {
        release.media.push_back(
            ReadMedium(medium, here + "medium " + std::to_string(release.media.size() + 1) + ": "));
    }
    return release;
}

TitleSource ReadDocument(const json& document) {
    // Worded to run on into RequireObject's text: "the document is not an object".
    RequireObject(document, "the document is ");
    TitleSource source;
    // The kind is told by which top-level members are present, and the order decides when there
    // are several: "media" wins over "releases", and "error" counts only when neither is there.
    if (document.contains("media")) {
        source.kind = SourceKind::kReleaseLookup;
        source.releases.push_back(ReadRelease(document, ""));
        return source;
    }
    if (document.contains("releases")) {
        // A top-level "offsets" marks the answer for a disc ID; a list of releases without it is
        // the answer for a table of contents.
        source.kind =
            document.contains("offsets") ? SourceKind::kDiscIdLookup : SourceKind::kTocLookup;
        source.discId = Text(document, "id", "");
        for (const json& release : Array(document, "releases", "")) {
            source.releases.push_back(ReadRelease(
                release, "release " + std::to_string(source.releases.size() + 1) + ": "));
        }
        return source;
    }
    if (document.contains("error")) {
        source.kind = SourceKind::kNotFound;
        return source;
    }
    throw DocumentError(
        "not a document of the MusicBrainz web service (a disc ID, TOC or release lookup)");
}

// Where the parser found the document broken, in words. `byte` counts from 1 and lies past
// the end when the document stops before it is complete.
std::string BrokenAt(const std::string& bytes, std::size_t byte) {
    if (byte > bytes.size()) {
        return "it ends before the document is complete";
    }
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i + 1 < byte; ++i) {
        column = bytes[i] == '\n' ? 1 : column + 1;
        line += bytes[i] == '\n' ? 1 : 0;
    }
    return "broken at line " + std::to_string(line) + ", column " + std::to_string(column) +
           " (byte " + std::to_string(byte) + ")";
}

}  // namespace

TitleSourceResult ParseMusicBrainzDocument(const std::string& bytes) {
    TitleSourceResult result;
    try {
        // The source is assigned only once the whole document was read, so an error midway leaves
        // none of its releases in the result.
        result.source = ReadDocument(json::parse(bytes));
    } catch (const json::parse_error& error) {
        // This handler must come before the one for std::exception, which parse_error derives
        // from; otherwise the position would not be put in words.
        result.error = "malformed JSON: " + BrokenAt(bytes, error.byte);
    } catch (const std::exception& error) {
        result.error = error.what();
    }
    return result;
}

}  // namespace cdafields::titles
