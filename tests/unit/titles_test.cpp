// The titles layer: xmcd entries and the web service's JSON read into one release model, and
// which release and medium of them is a disc's.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "titles/release_matching.h"
#include "titles/text_encoding.h"
#include "titles/title_source.h"

namespace cdafields::titles {
namespace {

// Checks how title documents are parsed into releases, media and tracks, and how one medium of
// them is then picked for a disc. The parsing tests write a document as text, run it through a
// parser and compare the fields read or a fragment of the error. The matching tests build
// documents with small helpers, pass them through Parsed, and hand the source to MatchDisc
// together with a three-track disc and options naming a release id and force. Release and medium
// numbers in a match are zero-based indexes into the parsed source. Tests share constants and
// helpers but no changing state, so their order does not matter.
std::vector<std::string> TrackTitles(const Medium& medium) {
    std::vector<std::string> titles;
    for (const Track& track : medium.tracks) {
        titles.push_back(track.title);
    }
    return titles;
}

// One row of the table below: the raw entry and what must be read from it. Rows are filled by
// position, so a field added or moved here shifts the meaning of each row.
struct XmcdCase {
    const char* name;
    // The entry byte for byte, line ends included, since some rows are about CRLF and a missing
    // last newline.
    std::string entry;
    std::string artist;
    std::string title;
    // Expected in lower case and in the order the entry gives them, over its DISCID lines
    // together.
    std::vector<std::string> discIds;
    // Expected in track order, with an empty string for a number that has no TTITLE line; its size
    // is also the expected track count.
    std::vector<std::string> tracks;
};

// Signature and DISCID for rows that are about something else. Rows wrap it in std::string because
// two character arrays cannot be joined with +. The rows on disc IDs and on CRLF write their own
// head instead.
constexpr char kHead[] = "# xmcd\nDISCID=0a0b0c03\n";

// Pins the order of the steps as well as their results. Lines of one key are joined before escapes
// are decoded: "one\" and "ntwo" become "one\ntwo", a line break, which decoding line by line
// would miss. Joining also comes before the split at " / ", so "The Lan", "terns / Li" and "ghts"
// give artist "The Lanterns" and title "Lights".
TEST(XmcdEntry, ReadsEachRuleOfTheFormat) {
    // In these literals "\\n" is a backslash and an n in the entry, while "\n" ends a line of it.
    // An unknown escape such as \x stays as written, both characters. The highest TTITLE number
    // sets the track count: TTITLE0 and TTITLE2 make three tracks with the middle one empty, and
    // TTITLEX, having no number, adds none.
    const std::vector<XmcdCase> cases = {
        {"plain",
         std::string(kHead) + "DTITLE=The Lanterns / Lights\nTTITLE0=One\nTTITLE1=Two\n",
         "The Lanterns",
         "Lights",
         {"0a0b0c03"},
         {"One", "Two"}},
        {"a repeated key continues its value",
         std::string(kHead) + "DTITLE=The Lan\nDTITLE=terns / Li\nDTITLE=ghts\n"
                              "TTITLE0=The Long Way \nTTITLE0=Round\n",
         "The Lanterns",
         "Lights",
         {"0a0b0c03"},
         {"The Long Way Round"}},
        {"escapes",
         std::string(kHead) + "DTITLE=A / B\nTTITLE0=a\\nb\\tc\\\\d\\x\n",
         "A",
         "B",
         {"0a0b0c03"},
         {"a\nb\tc\\d\\x"}},
        {"an escape split over two lines",
         std::string(kHead) + "DTITLE=A / B\nTTITLE0=one\\\nTTITLE0=ntwo\n",
         "A",
         "B",
         {"0a0b0c03"},
         {"one\ntwo"}},
        {"several DISCID lines, several IDs on one, any letter case",
         "# xmcd\nDISCID=1a2b3c4d\nDISCID=5E6F7A8B, 9e0c150c\nDTITLE=A / B\nTTITLE0=x\n",
         "A",
         "B",
         {"1a2b3c4d", "5e6f7a8b", "9e0c150c"},
         {"x"}},
        {"comments, also ones that look like keys",
         std::string(kHead) + "# TTITLE0=not a title\nDTITLE=A / B\n#\nTTITLE0=x\n",
         "A",
         "B",
         {"0a0b0c03"},
         {"x"}},
        {"DTITLE without \" / \": artist and title are the same text",
         std::string(kHead) + "DTITLE=Lights/Coast\nTTITLE0=x\n",
         "Lights/Coast",
         "Lights/Coast",
         {"0a0b0c03"},
         {"x"}},
        {"the first \" / \" separates",
         std::string(kHead) + "DTITLE=A / B / C\nTTITLE0=D / E\n",
         "A",
         "B / C",
         {"0a0b0c03"},
         {"D / E"}},
        {"Latin-1 made UTF-8",
         std::string(kHead) + "DTITLE=Bj\xF6rk / Caf\xE9\nTTITLE0=\xC6gir\n",
         "Bj\xC3\xB6rk",
         "Caf\xC3\xA9",
         {"0a0b0c03"},
         {"\xC3\x86gir"}},
        {"UTF-8 kept",
         std::string(kHead) + "DTITLE=Bj\xC3\xB6rk / \xE2\x82\xAC\nTTITLE0=x\n",
         "Bj\xC3\xB6rk",
         "\xE2\x82\xAC",
         {"0a0b0c03"},
         {"x"}},
        {"CRLF lines and a missing last newline",
         "# xmcd\r\nDISCID=0a0b0c03\r\nDTITLE=A / B\r\nTTITLE0=x\r\nTTITLE1=y",
         "A",
         "B",
         {"0a0b0c03"},
         {"x", "y"}},
        {"a missing TTITLE leaves its track untitled",
         std::string(kHead) + "DTITLE=A / B\nTTITLE0=x\nTTITLE2=z\nTTITLEX=no\n",
         "A",
         "B",
         {"0a0b0c03"},
         {"x", "", "z"}},
    };
    for (const XmcdCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes through the general parser, so each row also checks that the text is recognised as
        // an xmcd entry.
        const TitleSourceResult result = ParseTitleSource(c.entry);
        // ASSERT rather than EXPECT here and on the sizes: the lines after them call front(),
        // which is undefined on an empty vector.
        ASSERT_EQ(result.error, "");
        ASSERT_EQ(result.source.kind, SourceKind::kXmcdEntry);
        ASSERT_EQ(result.source.releases.size(), 1u);
        const Release& release = result.source.releases.front();
        EXPECT_EQ(CreditText(release.artist), c.artist);
        EXPECT_EQ(release.title, c.title);
        EXPECT_EQ(release.freedbIds, c.discIds);
        ASSERT_EQ(release.media.size(), 1u);
        EXPECT_EQ(TrackTitles(release.media.front()), c.tracks);
        // trackCount is a signed int and size() is unsigned; the cast keeps the comparison between
        // like types.
        EXPECT_EQ(release.media.front().trackCount, static_cast<int>(c.tracks.size()));
    }
}

// Two stages can refuse a text. One that opens with a comment line is judged as an entry and gets
// a message about its signature or its DISCID. An empty text, or one that starts straight at
// DTITLE, is not recognised as either kind of document and is told "neither".
TEST(XmcdEntry, RefusesWhatIsNoEntry) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"# not xmcd\nDISCID=0a0b0c03\n", "first line"},
        {"# xmcd\nDTITLE=A / B\nTTITLE0=x\n", "no DISCID"},
        {"", "neither"},
        {"DTITLE=A / B\n", "neither"},
    };
    for (const auto& [entry, error] : cases) {
        SCOPED_TRACE(entry);
        // A fragment is enough, so the wording around it may change without breaking the test; the
        // full message is printed when the fragment is absent.
        EXPECT_NE(ParseTitleSource(entry).error.find(error), std::string::npos)
            << ParseTitleSource(entry).error;
    }
}

// Offsets are in frames, 75 to the second. A track's length is the next offset minus its own, and
// the last track runs to the disc length: (15150 - 150) * 1000 / 75 = 200000 ms, and 602000 -
// 30150 * 1000 / 75 = 200000 ms. With 601 seconds the last one becomes 199000 ms.
TEST(XmcdEntry, ReadsTheTimingsOfItsHeader) {
    using Lengths = std::vector<std::optional<std::int64_t>>;
    // Three TTITLE lines fix the number of tracks at three whatever the header lists, so each row
    // expects three lengths. There is no DTITLE, which is not an error.
    const std::string titles = "DISCID=0a0b0c03\nTTITLE0=x\nTTITLE1=y\nTTITLE2=z\n";
    const struct {
        const char* name;
        std::string header;
        // What must be kept of the offset list, which can be shorter than the track list. Reading
        // stops at the first comment that is no usable number, so an offset after "# Submitted
        // via" is not picked up again.
        std::vector<std::int64_t> offsets;
        // Empty when the header has no length, when its unit is not seconds, or when the number is
        // too large to be a disc's.
        std::optional<std::int64_t> lengthSeconds;
        // A length is unknown when its end is missing or lies before its start. Offsets 15150 then
        // 9000 leave track 2 without one instead of giving a negative value. With two offsets for
        // three tracks, track 2 runs to the end of the disc and track 3 has no length.
        Lengths lengthsMs;
    } cases[] = {
        {"tabs and blanks around the numbers",
         "# Track frame offsets:\n#\t150\n#       15150  \n# \t30150\t\n#\n"
         "# Disc length: 602 seconds\n",
         {150, 15150, 30150},
         602,
         {200000, 200000, 200000}},
        {"\"secs\", and the last track cut at the length's whole seconds",
         "# Track frame offsets:\n#\t150\n#\t15150\n#\t30150\n# Disc length: 601 secs\n",
         {150, 15150, 30150},
         601,
         {200000, 200000, 199000}},
        {"no timings", "#\n", {}, std::nullopt, {std::nullopt, std::nullopt, std::nullopt}},
        {"offsets without a length: the last track's unknown",
         "# Track frame offsets:\n#\t150\n#\t15150\n#\t30150\n",
         {150, 15150, 30150},
         std::nullopt,
         {200000, 200000, std::nullopt}},
        {"the list ends at the first comment that is no number",
         "# Track frame offsets:\n#\t150\n#\t15150\n# Submitted via: x\n#\t30150\n"
         "# Disc length: 602 seconds\n",
         {150, 15150},
         602,
         {200000, 45150 * 1000 / 75 - 15150 * 1000 / 75, std::nullopt}},
        {"a length in no unit of seconds, and a track that ends before it starts",
         "# Track frame offsets:\n#\t150\n#\t15150\n#\t9000\n# Disc length: 602 minutes\n",
         {150, 15150, 9000},
         std::nullopt,
         {200000, std::nullopt, std::nullopt}},
        {"numbers past the longest disc are not read",
         "# Track frame offsets:\n#\t150\n#\t99999999999999999999\n"
         "# Disc length: 99999999999 seconds\n",
         {150},
         std::nullopt,
         {std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The header goes between the signature, which has to be the first line, and the DISCID
        // line that opens the titles.
        const TitleSourceResult result = ParseXmcdEntry("# xmcd\n" + c.header + titles);
        ASSERT_EQ(result.error, "");
        const Medium& medium = result.source.releases.front().media.front();
        EXPECT_EQ(medium.frameOffsets, c.offsets);
        EXPECT_EQ(medium.lengthSeconds, c.lengthSeconds);
        Lengths lengths;
        for (const Track& track : medium.tracks) {
            lengths.push_back(track.lengthMs);
        }
        EXPECT_EQ(lengths, c.lengthsMs);
    }
}

// The bad strings each break a different rule of UTF-8: a lead byte with nothing after it, an
// overlong form, a surrogate, a code point above U+10FFFF, a sequence cut short, and a
// continuation byte on its own.
TEST(TextEncoding, TellsUtf8FromLatin1) {
    EXPECT_TRUE(IsUtf8("plain \xC3\xA9 \xF0\x9F\x8E\xB5"));
    for (const std::string bad :
         {"\xE9", "\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80"}) {
        EXPECT_FALSE(IsUtf8(bad)) << bad;
    }
    // The choice is made for the whole text, not byte by byte: as it is not valid UTF-8, each byte
    // is taken as Latin-1 and those above 0x7F become two bytes, so E9 turns into C3 A9 and the
    // final C3 into C3 83.
    EXPECT_EQ(Utf8FromUtf8OrLatin1("\xFF\xE9 \xC3"), "\xC3\xBF\xC3\xA9 \xC3\x83");
}

// A release of the web service with its media, written compactly for the tables below.
std::string ReleaseJson(const std::string& id, const std::string& media,
                        const std::string& extra = "") {
    // The arguments are pasted in without escaping, so they must already be valid inside JSON. The
    // media text is one or more objects joined by commas, and extra must bring its own leading
    // comma because it follows the artist credit directly.
    return "{\"id\": \"" + id + "\", \"title\": \"Lights\", \"date\": \"2019\", " +
           "\"country\": \"GB\", \"artist-credit\": [{\"name\": \"The Lanterns\", " +
           "\"joinphrase\": \"\"}]" + extra + ", \"media\": [" + media + "]}";
}

// A medium of tracks of the given lengths (null for an unknown one), holding the disc IDs.
std::string MediumJson(int position, const std::vector<std::string>& lengths,
                       const std::string& discIds = "") {
    // Lengths are written without quotes, which lets a caller pass "null" for a JSON null as well
    // as digits. Titles carry medium and track, such as "T2.1" for the first track of medium 2.
    std::string tracks;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        tracks += std::string(i > 0 ? ", " : "") + "{\"position\": " + std::to_string(i + 1) +
                  ", \"number\": \"" + std::to_string(i + 1) + "\", \"title\": \"T" +
                  std::to_string(position) + "." + std::to_string(i + 1) +
                  "\", \"length\": " + lengths[i] + "}";
    }
    std::string discs;
    // Without an ID the "discs" array stays empty, so the medium can be matched by its timings
    // alone. Despite the plural name the text becomes the id of one disc.
    if (!discIds.empty()) {
        discs = "{\"id\": \"" + discIds + "\", \"sectors\": 45150, \"offsets\": [150]}";
    }
    return "{\"position\": " + std::to_string(position) +
           ", \"format\": \"CD\", \"title\": \"\", " +
           "\"track-count\": " + std::to_string(lengths.size()) + ", \"discs\": [" + discs +
           "], \"tracks\": [" + tracks + "]}";
}

// The kind is worked out from the members present, as nothing in the documents names it. Two of
// the lookups have a "releases" array; the one by disc ID also describes the disc itself, while
// the one by table of contents carries "release-count". A release on its own has "id" and "media"
// at the top level.
TEST(MusicBrainzDocument, ReadsTheThreeLookupsAndTheErrorAnswer) {
    const std::string release = ReleaseJson("r1", MediumJson(1, {"1000"}, "DISC-A"));
    // The last row starts with a UTF-8 byte order mark and white space, which must not hide the
    // JSON from the detection, and its empty list is still a valid lookup.
    struct Case {
        std::string document;
        SourceKind kind;
        std::size_t releases;
    } cases[] = {
        {"{\"id\": \"DISC-A\", \"sectors\": 45150, \"offset-count\": 1, \"offsets\": [150], "
         "\"releases\": [" +
             release + "]}",
         SourceKind::kDiscIdLookup, 1},
        {"{\"release-count\": 2, \"release-offset\": 0, \"releases\": [" + release + ", " +
             release + "]}",
         SourceKind::kTocLookup, 2},
        {release, SourceKind::kReleaseLookup, 1},
        {"{\"error\": \"Not Found\", \"help\": \"see the documentation\"}", SourceKind::kNotFound,
         0},
        {"\xEF\xBB\xBF \n{\"release-count\": 0, \"releases\": []}", SourceKind::kTocLookup, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        const TitleSourceResult result = ParseTitleSource(c.document);
        // Holds for the "Not Found" row too: the service's error answer is a document that was
        // read properly, reported by its kind and not as a parse error.
        ASSERT_EQ(result.error, "");
        EXPECT_EQ(result.source.kind, c.kind);
        EXPECT_EQ(result.source.releases.size(), c.releases);
    }
}

// Uses values that cannot be confused with defaults or with an index: the single medium has
// position 2, and the track numbers are "A1" and "A2" instead of plain digits.
TEST(MusicBrainzDocument, ReadsEveryPartOfARelease) {
    const std::string document = ReleaseJson(
        "r1",
        "{\"position\": 2, \"title\": \"Bonus\", \"track-count\": 2, \"discs\": [{\"id\": "
        "\"DISC-B\", \"sectors\": 900, \"offset-count\": 2, \"offsets\": [150, 450]}], "
        "\"tracks\": [{\"position\": 1, \"number\": \"A1\", \"title\": \"Caf\xC3\xA9\", "
        "\"length\": 4000, \"artist-credit\": [{\"name\": \"A\", \"joinphrase\": \" feat. \"}, "
        "{\"name\": \"B\", \"joinphrase\": \"\"}]}, {\"position\": 2, \"number\": \"A2\", "
        "\"title\": \"Two\", \"length\": null}]}");
    const TitleSourceResult result = ParseMusicBrainzDocument(document);
    ASSERT_EQ(result.error, "");
    const Release& release = result.source.releases.front();
    EXPECT_EQ(release.id, "r1");
    EXPECT_EQ(release.title, "Lights");
    EXPECT_EQ(CreditText(release.artist), "The Lanterns");
    EXPECT_EQ(release.date, "2019");
    EXPECT_EQ(release.country, "GB");
    ASSERT_EQ(release.media.size(), 1u);
    const Medium& medium = release.media.front();
    EXPECT_EQ(medium.position, 2);
    EXPECT_EQ(medium.title, "Bonus");
    EXPECT_EQ(medium.trackCount, 2);
    ASSERT_EQ(medium.discs.size(), 1u);
    EXPECT_EQ(medium.discs[0].id, "DISC-B");
    EXPECT_EQ(medium.discs[0].sectors, 900);
    EXPECT_EQ(medium.discs[0].offsets, (std::vector<std::int64_t>{150, 450}));
    ASSERT_EQ(medium.tracks.size(), 2u);
    EXPECT_EQ(medium.tracks[0].number, "A1");
    EXPECT_EQ(medium.tracks[0].title, "Caf\xC3\xA9");
    EXPECT_EQ(medium.tracks[0].lengthMs, 4000);
    // A credit's text is each name followed by its join phrase: "A" + " feat. " + "B" + "".
    EXPECT_EQ(CreditText(medium.tracks[0].artist), "A feat. B");
    // A track credited to someone other than the release's artist is shown with that artist in
    // front. The second track has no credit of its own, so its title stands alone.
    EXPECT_EQ(ShownTrackTitle(release, medium.tracks[0]), "A feat. B / Caf\xC3\xA9");
    EXPECT_FALSE(medium.tracks[1].lengthMs.has_value());
    EXPECT_EQ(ShownTrackTitle(release, medium.tracks[1]), "Two");
}

// A null and an absent member are treated alike: texts become empty, lists become empty and a
// length stays unknown. Even an empty object counts as a track or a medium, which keeps the later
// ones at their places.
TEST(MusicBrainzDocument, TakesNullsAndMissingMembersAsNothing) {
    const TitleSourceResult result = ParseMusicBrainzDocument(
        "{\"id\": \"r1\", \"title\": null, \"date\": null, \"artist-credit\": null, "
        "\"media\": [{\"discs\": null, \"tracks\": [{\"title\": \"x\", \"length\": null, "
        "\"artist-credit\": [{\"name\": \"The Lanterns\", \"joinphrase\": null}]}, {}]}, {}]}");
    ASSERT_EQ(result.error, "");
    const Release& release = result.source.releases.front();
    EXPECT_EQ(release.title, "");
    EXPECT_EQ(release.date, "");
    EXPECT_EQ(release.country, "");
    EXPECT_TRUE(release.artist.empty());
    ASSERT_EQ(release.media.size(), 2u);
    EXPECT_EQ(release.media[0].trackCount, 2);  // counted from the tracks listed
    EXPECT_EQ(TrackTitles(release.media[0]), (std::vector<std::string>{"x", ""}));
    // The release has no artist here, so the track's credit differs from it and is shown. The null
    // join phrase adds nothing to the name.
    EXPECT_EQ(ShownTrackTitle(release, release.media[0].tracks[0]), "The Lanterns / x");
    EXPECT_EQ(release.media[1].trackCount, 0);
}

// Errors lead to the place: release, medium and track are named in turn, counted from 1, and a
// release is called by its id when it has one. A wrong type is an error, unlike a null, and so is
// a number that is negative, fractional or too large for its field.
TEST(MusicBrainzDocument, ReportsWhatIsWrongAndNeverThrows) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"releases\": [", "malformed JSON"},
        {"{\"id\": \"r1\", \"media\": []} trailing", "malformed JSON"},
        {"[1, 2]", "not an object"},
        {"\"text\"", "not an object"},
        {"{\"name\": \"something else\"}", "not a document of the MusicBrainz web service"},
        {"{\"releases\": {}}", "\"releases\" is not an array"},
        {"{\"releases\": [7]}", "release 1: not an object"},
        {"{\"id\": \"r1\", \"title\": 5, \"media\": []}", "release r1: \"title\" is not a text"},
        {"{\"id\": \"r1\", \"media\": [{\"tracks\": [{\"length\": \"long\"}]}]}",
         "release r1: medium 1: track 1: \"length\" is not a whole number"},
        {"{\"id\": \"r1\", \"media\": [{\"tracks\": [{\"length\": -5}]}]}", "\"length\""},
        {"{\"id\": \"r1\", \"media\": [{\"tracks\": [{\"length\": 1.5}]}]}", "\"length\""},
        {"{\"id\": \"r1\", \"media\": [{\"position\": 1e30}]}", "\"position\""},
        {"{\"id\": \"r1\", \"artist-credit\": [\"A\"], \"media\": []}", "artist credit"},
        {"{\"id\": \"r1\", \"media\": [{\"discs\": [{\"offsets\": [\"150\"]}]}]}", "\"offsets\""},
        {"{\"id\": 12, \"media\": []}", "\"id\" is not a text"},
    };
    for (const auto& [document, error] : cases) {
        SCOPED_TRACE(document);
        // Declared outside the macro so that the message can still be examined after the call.
        // Were the parser to throw, the error would stay empty and the second check would fail
        // too.
        TitleSourceResult result;
        EXPECT_NO_THROW(result = ParseMusicBrainzDocument(document));
        EXPECT_NE(result.error.find(error), std::string::npos) << result.error;
    }
}

// The disc of the matching tests: three tracks of 15000 frames (200 s) each.
DiscIdentity ThreeTrackDisc(const std::string& freedbId = "0a0b0c03") {
    // The table of contents is first track, last track, lead-out and then the track starts, so the
    // last track is 45150 - 30150 = 15000 frames. Both IDs are given as they are and not worked
    // out from the offsets, which lets a test change the freedb ID alone; an empty one stands for
    // an enhanced CD.
    return {{1, 3, 45150, {150, 15150, 30150}}, "DISC-A", freedbId};
}

// Parses a document that is expected to be good. It uses EXPECT because GoogleTest's ASSERT macros
// work only in functions that return void; the document is printed on failure, as the caller's own
// checks would not show it.
TitleSource Parsed(const std::string& document) {
    TitleSourceResult result = ParseTitleSource(document);
    EXPECT_EQ(result.error, "") << document;
    return result.source;
}

// Wraps releases, already written as JSON, in the form of a lookup by table of contents. An empty
// vector gives a count of 0 and an empty list, the answer for a disc the service has nothing on.
std::string TocLookup(const std::vector<std::string>& releases) {
    std::string list;
    for (const std::string& release : releases) {
        list += (list.empty() ? "" : ", ") + release;
    }
    return "{\"release-count\": " + std::to_string(releases.size()) + ", \"releases\": [" + list +
           "]}";
}

// The shared disc's track lengths in milliseconds, 15000 * 1000 / 75 each, as strings because
// MediumJson pastes them into the text.
const std::vector<std::string> kExact = {"200000", "200000", "200000"};

// The tolerance is 3000 ms either way and includes its limit: 203000 and 197000 agree with 200000,
// while 203001 and 196999 do not. One track out of range is enough to refuse, an unknown length
// counts as disagreeing, and the number of tracks must be the same.
TEST(ReleaseMatching, TimingsAgreeWithinTheToleranceOnEveryTrack) {
    struct Case {
        std::vector<std::string> lengths;
        bool agree;
    } cases[] = {
        {kExact, true},
        {{"200000", "203000", "197000"}, true},
        {{"200000", "203001", "200000"}, false},
        {{"196999", "200000", "200000"}, false},
        {{"200000", "200000", "null"}, false},
        {{"200000", "200000"}, false},
        {{"200000", "200000", "200000", "200000"}, false},
    };
    for (const Case& c : cases) {
        const TitleSource source = Parsed(ReleaseJson("r1", MediumJson(1, c.lengths)));
        EXPECT_EQ(TimingsAgree(source.releases[0].media[0], ThreeTrackDisc().toc), c.agree)
            << testing::PrintToString(c.lengths);
    }
}

TEST(ReleaseMatching, TakesTheMediumOfASeveralDiscReleaseThatHoldsTheDisc) {
    // Medium 1 has the disc's timings too; the disc ID on medium 2 wins.
    const TitleSource source = Parsed(ReleaseJson(
        "r1", MediumJson(1, kExact, "DISC-OTHER") + ", " + MediumJson(2, kExact, "DISC-A")));
    const MatchResult match = MatchDisc(source, ThreeTrackDisc(), {});
    ASSERT_EQ(match.verdict, MatchVerdict::kChosen);
    // The index of the second medium, whose position in the document is 2.
    EXPECT_EQ(match.candidates[0].medium, 1u);
    EXPECT_EQ(match.candidates[0].by, MatchedBy::kDiscId);

    // Without IDs, the medium whose timings agree.
    const TitleSource byTimings = Parsed(
        ReleaseJson("r1", MediumJson(1, {"1000", "2000", "3000"}) + ", " + MediumJson(2, kExact)));
    const MatchResult timed = MatchDisc(byTimings, ThreeTrackDisc(), {});
    ASSERT_EQ(timed.verdict, MatchVerdict::kChosen);
    EXPECT_EQ(timed.candidates[0].medium, 1u);
    EXPECT_EQ(timed.candidates[0].by, MatchedBy::kTimings);
}

// The two releases fit equally well by timings, so neither is preferred and both are returned as
// candidates for the user to name one.
TEST(ReleaseMatching, SeveralReleasesAskForOneAndReleaseChoosesIt) {
    const TitleSource source = Parsed(TocLookup(
        {ReleaseJson("r1", MediumJson(1, kExact)), ReleaseJson("r2", MediumJson(1, kExact))}));
    const MatchResult several = MatchDisc(source, ThreeTrackDisc(), {});
    ASSERT_EQ(several.verdict, MatchVerdict::kSeveral);
    ASSERT_EQ(several.candidates.size(), 2u);
    EXPECT_EQ(several.candidates[1].release, 1u);

    // The options are the wanted release id and then force. Naming a release narrows the search to
    // it; it still has to match, since force is off.
    const MatchResult chosen = MatchDisc(source, ThreeTrackDisc(), {"r2", false});
    ASSERT_EQ(chosen.verdict, MatchVerdict::kChosen);
    EXPECT_EQ(chosen.candidates[0].release, 1u);

    // Force does not override a wrong name: an id that is not in the source gives no match, and
    // the reason repeats the id asked for.
    const MatchResult unknown = MatchDisc(source, ThreeTrackDisc(), {"r9", true});
    EXPECT_EQ(unknown.verdict, MatchVerdict::kNone);
    EXPECT_NE(unknown.reason.find("r9"), std::string::npos);
}

// Both releases have the right timings, but only the second lists the disc's ID. The stronger
// evidence removes the weaker candidate entirely, so the verdict is a choice and not kSeveral.
TEST(ReleaseMatching, AnIdMatchOutranksTimingsAcrossReleases) {
    const TitleSource source =
        Parsed(TocLookup({ReleaseJson("r1", MediumJson(1, kExact)),
                          ReleaseJson("r2", MediumJson(1, kExact, "DISC-A"))}));
    const MatchResult match = MatchDisc(source, ThreeTrackDisc(), {});
    ASSERT_EQ(match.verdict, MatchVerdict::kChosen);
    EXPECT_EQ(match.candidates[0].release, 1u);
}

// Force lifts the demand for evidence but not the other limits: the medium must still have the
// disc's number of tracks, and the release must still be unambiguous.
TEST(ReleaseMatching, NoMatchIsRefusedUnlessForced) {
    const std::string otherTimings = ReleaseJson(
        "r1", MediumJson(1, {"9000", "200000"}) + ", " + MediumJson(2, {"1", "2", "3"}));
    const TitleSource source = Parsed(otherTimings);
    const MatchResult refused = MatchDisc(source, ThreeTrackDisc(), {});
    EXPECT_EQ(refused.verdict, MatchVerdict::kNone);
    EXPECT_NE(refused.reason.find("DISC-A"), std::string::npos) << refused.reason;

    // Forced, the medium with the disc's number of tracks.
    const MatchResult forced = MatchDisc(source, ThreeTrackDisc(), {"", true});
    ASSERT_EQ(forced.verdict, MatchVerdict::kChosen);
    // Medium 1 has two tracks and is passed over, however far off the lengths of medium 2 are.
    EXPECT_EQ(forced.candidates[0].medium, 1u);
    EXPECT_EQ(forced.candidates[0].by, MatchedBy::kForced);

    // Forced over two releases, still one must be named.
    const TitleSource two = Parsed(TocLookup({ReleaseJson("r1", MediumJson(1, {"1", "2", "3"})),
                                              ReleaseJson("r2", MediumJson(1, {"1", "2", "3"}))}));
    EXPECT_EQ(MatchDisc(two, ThreeTrackDisc(), {"", true}).verdict, MatchVerdict::kSeveral);
    EXPECT_EQ(MatchDisc(two, ThreeTrackDisc(), {"r2", true}).verdict, MatchVerdict::kChosen);

    // Of several media with the disc's number of tracks, the nearest in length; a track
    // without a length adds nothing, and of equals the first is taken.
    const auto forcedMedium = [&](const std::string& media) {
        const MatchResult match =
            MatchDisc(Parsed(ReleaseJson("r1", media)), ThreeTrackDisc(), {"", true});
        return match.verdict == MatchVerdict::kChosen ? static_cast<int>(match.candidates[0].medium)
                                                      : -1;
    };
    // Nearness is the sum of the differences per track. Medium 1 is 199999 + 199998 + 199997 =
    // 599994 ms away and medium 2 is 3 * 100000 = 300000 ms, so the second is taken.
    EXPECT_EQ(1, forcedMedium(MediumJson(1, {"1", "2", "3"}) + ", " +
                              MediumJson(2, {"100000", "100000", "100000"})));
    EXPECT_EQ(0,
              forcedMedium(MediumJson(1, {"1", "2", "3"}) + ", " + MediumJson(2, {"1", "2", "3"})));
    // Three unknown lengths add up to a distance of 0, which beats the 599994 ms of the first
    // medium.
    EXPECT_EQ(1, forcedMedium(MediumJson(1, {"1", "2", "3"}) + ", " +
                              MediumJson(2, {"null", "null", "null"})));
    // Lengths no disc can have, up to the largest a document may write, never make a medium
    // seem nearer: their sum neither wraps nor overflows, and totals of 2^64 - 1 ms or more
    // are equals.
    const std::string past62 = "4611686018427587904";  // 2^62 ms past a track of 200 s
    const std::string largest = "9223372036854775807";
    const std::string plausible = MediumJson(2, {"100000", "100000", "100000"});
    // Two differences of 2^62 already make 2^63, one more than a signed 64-bit integer holds. A
    // sum that turned negative would seem nearer than the 300000 ms of the plausible medium.
    EXPECT_EQ(1, forcedMedium(MediumJson(1, {past62, past62, "3"}) + ", " + plausible));
    // Three differences of nearly 2^63 go past 2^64 as well, so an unsigned sum alone would not be
    // enough; it has to stop at its maximum.
    EXPECT_EQ(1, forcedMedium(MediumJson(1, {largest, largest, largest}) + ", " + plausible));
    // Both totals reach that maximum and count as equal, so the first medium is taken. Compared
    // exactly, or after wrapping round, the second would be the smaller and the result would be 1.
    EXPECT_EQ(0, forcedMedium(MediumJson(1, {largest, largest, largest}) + ", " +
                              MediumJson(2, {largest, largest, past62})));
    // No medium of the disc's number of tracks: nothing to force, and the refusal says so.
    const MatchResult fewer = MatchDisc(Parsed(ReleaseJson("r1", MediumJson(1, {"1", "2"}))),
                                        ThreeTrackDisc(), {"", true});
    EXPECT_EQ(fewer.verdict, MatchVerdict::kNone);
    // The advice depends on whether force would help. Here it was given and no medium has three
    // tracks, whereas the earlier refusal had such a medium and so offers force as the way on.
    EXPECT_NE(fewer.reason.find("--force takes nothing: no medium has the disc's 3 tracks"),
              std::string::npos)
        << fewer.reason;
    EXPECT_NE(refused.reason.find("refused (--force takes it anyway)"), std::string::npos)
        << refused.reason;

    // Nothing to force from an answer that holds no release.
    const TitleSource notFound = Parsed("{\"error\": \"Not Found\"}");
    const MatchResult nothing = MatchDisc(notFound, ThreeTrackDisc(), {"", true});
    EXPECT_EQ(nothing.verdict, MatchVerdict::kNone);
    EXPECT_NE(nothing.reason.find("no release"), std::string::npos) << nothing.reason;
}

// The advice to add the disc belongs only to answers of the web service that hold no release. A
// lookup that lists some other release, a lookup of a single release and an xmcd entry each get
// their refusal without it.
TEST(ReleaseMatching, ADiscTheServiceDoesNotKnowIsRefusedWithWhereToAddIt) {
    // The address carries the disc ID, the number of tracks and the table of contents in the order
    // first track, last track, lead-out, track starts, joined by plus signs.
    const std::string add =
        ". To add the disc to MusicBrainz, open its look-up address: "
        "https://musicbrainz.org/cdtoc/attach?id=DISC-A&tracks=3&toc=1+3+45150+150+15150+30150";
    const std::string otherTimings = MediumJson(1, {"1", "2", "3"});
    const struct {
        const char* what;
        std::string document;
        // Changes the ending of the message and not the verdict: with no release to take, force is
        // told so, but the advice still follows.
        bool force;
        std::string reason;  // whole
    } rows[] = {
        {"the service's error answer", "{\"error\": \"Not Found\"}", false,
         "the document is the web service's answer that it has no release for that disc; "
         "refused" +
             add},
        {"the same, forced", "{\"error\": \"Not Found\"}", true,
         "the document is the web service's answer that it has no release for that disc; "
         "--force has nothing to take" +
             add},
        {"a table-of-contents lookup that lists none", TocLookup({}), false,
         "the document holds no release; refused" + add},
        // The service knows releases, none of them this disc: adding the disc is not the step.
        {"a lookup that lists another release", TocLookup({ReleaseJson("r1", otherTimings)}), false,
         "no medium holds the disc ID DISC-A or has its 3 tracks with their lengths (within 3 s "
         "each); refused (--force takes it anyway)"},
        {"a release lookup", ReleaseJson("r1", otherTimings), false,
         "no medium holds the disc ID DISC-A or has its 3 tracks with their lengths (within 3 s "
         "each); refused (--force takes it anyway)"},
        {"an xmcd entry",
         "# xmcd\nDISCID=0a0b0c04\nDTITLE=A / B\nTTITLE0=x\nTTITLE1=y\nTTITLE2=z\n", false,
         "the entry's DISCID (0a0b0c04) does not name the disc's freedb ID 0a0b0c03; refused "
         "(--force takes it anyway)"},
    };
    for (const auto& row : rows) {
        const MatchResult match =
            MatchDisc(Parsed(row.document), ThreeTrackDisc(), {"", row.force});
        EXPECT_EQ(match.verdict, MatchVerdict::kNone) << row.what;
        // Compares the whole text, because what must not be said matters here as much as what
        // must; a search for a fragment would miss advice added in the wrong place.
        EXPECT_EQ(match.reason, row.reason) << row.what;
    }
}

// The three-track disc's timings as an entry's header states them.
const std::string kDiscTimings =
    "# Track frame offsets:\n#\t150\n#\t15150\n#\t30150\n#\n# Disc length: 602 seconds\n";

// A freedb ID match needs the ID among those listed, on whichever DISCID line it stands, and the
// right number of tracks. A disc without a freedb ID cannot be matched in this way, so its entry
// is refused unless forced. The row that matches unforced also carries the disc's timings, which
// such a match needs.
TEST(ReleaseMatching, AnXmcdEntryMatchesByItsDiscIdOnly) {
    const std::string titles = "DTITLE=A / B\nTTITLE0=x\nTTITLE1=y\nTTITLE2=z\n";
    struct Case {
        const char* name;
        std::string entry;
        std::string freedbId;  // the disc's; empty for an enhanced CD
        bool force;
        MatchVerdict verdict;
        // A fragment expected in the reason. For a chosen entry it is empty, and as an empty
        // string is found in any text, such a row checks the verdict alone.
        const char* reason;
    } cases[] = {
        {"its ID on a second line",
         "# xmcd\n" + kDiscTimings + "DISCID=11111111\nDISCID=22222222,0a0b0c03\n" + titles,
         "0a0b0c03", false, MatchVerdict::kChosen, ""},
        {"another ID", "# xmcd\nDISCID=0a0b0c04\n" + titles, "0a0b0c03", false, MatchVerdict::kNone,
         "0a0b0c04"},
        {"another ID, forced", "# xmcd\nDISCID=0a0b0c04\n" + titles, "0a0b0c03", true,
         MatchVerdict::kChosen, ""},
        {"its ID but another number of tracks", "# xmcd\nDISCID=0a0b0c03\nTTITLE0=x\n", "0a0b0c03",
         false, MatchVerdict::kNone, "3 tracks"},
        {"an enhanced CD", "# xmcd\nDISCID=0a0b0c03\n" + titles, "", false, MatchVerdict::kNone,
         "enhanced"},
        {"an enhanced CD, forced", "# xmcd\nDISCID=0a0b0c03\n" + titles, "", true,
         MatchVerdict::kChosen, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MatchResult match =
            MatchDisc(Parsed(c.entry), ThreeTrackDisc(c.freedbId), {"", c.force});
        EXPECT_EQ(match.verdict, c.verdict);
        EXPECT_NE(match.reason.find(c.reason), std::string::npos) << match.reason;
    }
}

// An entry of the three-track disc's ID with the header `timings`.
std::string EntryOfTheDisc(const std::string& timings, const std::string& id = "0a0b0c03",
                           const std::string& title = "B") {
    // The timings go in directly after the signature and must be whole comment lines, each ending
    // in a newline, or be empty. The id may be several, separated by commas. Three titles keep the
    // track count equal to the disc's, so a refusal comes from the ID or the timings.
    return "# xmcd\n" + timings + "DISCID=" + id + "\nDTITLE=A / " + title +
           "\nTTITLE0=x\nTTITLE1=y\nTTITLE2=z\n";
}

// Writes offsets and length as header comments. The bare "#" after the last offset is no number
// and so ends the list before the length line.
std::string Timings(const std::vector<std::int64_t>& offsets, std::int64_t seconds) {
    std::string header = "# Track frame offsets:\n";
    for (const std::int64_t offset : offsets) {
        header += "#\t" + std::to_string(offset) + "\n";
    }
    return header + "#\n# Disc length: " + std::to_string(seconds) + " seconds\n";
}

// A freedb ID is short enough for different discs to share it, so the ID alone is not accepted:
// offsets and length must be stated and must agree. Each offset is compared with the disc's own
// start for that track, and the first failing check supplies the reason.
TEST(ReleaseMatching, AnEntryIsTheDiscsOnlyWhenItsTimingsAreTheDiscsWithinTheTolerance) {
    // The rows use the constants for the inputs, but the expected messages spell out the results:
    // 76 frames is one past a tolerance of 75, and 599 s is 602 - 2 - 1. Changing either constant
    // means changing those texts as well.
    const std::int64_t off = kEntryOffsetToleranceFrames;
    const std::int64_t longer = kEntryLengthToleranceSeconds;
    const struct {
        const char* name;
        // In the row at the limits, track 2 starts 75 frames early and track 3 75 frames late.
        // That makes track 2 150 frames longer than the disc's, and it still matches, because
        // starts are compared and not track lengths.
        std::string timings;
        // Small distances are worded in frames and large ones in seconds: a start at 18150 instead
        // of 15150 is 3000 frames off, hence 3000 / 75 = 40 s.
        std::string refused;  // why, whole; empty for a match
    } cases[] = {
        {"the disc's own", Timings({150, 15150, 30150}, 602), ""},
        {"another pressing, a few frames off, as far as the tolerances go",
         Timings({150 + 32, 15150 - off, 30150 + off}, 602 + longer), ""},
        {"a frame past the tolerance", Timings({150, 15150, 30150 + off + 1}, 602),
         "track 3 starts 76 frames from where the disc's does"},
        {"a record whose ID collides, seconds off on a track", Timings({150, 18150, 30150}, 602),
         "track 2 starts 40 s from where the disc's does"},
        {"a length past the tolerance", Timings({150, 15150, 30150}, 602 - longer - 1),
         "the entry states a disc length of 599 s for the disc's 602 s"},
        {"no timings", "",
         "the entry states no track frame offsets, which alone tell the disc from "
         "another of its freedb ID"},
        {"offsets without a length", "# Track frame offsets:\n#\t150\n#\t15150\n#\t30150\n",
         "the entry states no disc length"},
        {"an offset too few", Timings({150, 15150}, 602),
         "the entry states 2 track frame offsets for the disc's 3 tracks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TitleSource entry = Parsed(EntryOfTheDisc(c.timings));
        const MatchResult match = MatchDisc(entry, ThreeTrackDisc(), {});
        if (c.refused.empty()) {
            ASSERT_EQ(match.verdict, MatchVerdict::kChosen) << match.reason;
            EXPECT_EQ(match.candidates[0].by, MatchedBy::kFreedbId);
            EXPECT_TRUE(match.refused.empty());
            // A row that matches ends here; what follows is for refused entries.
            continue;
        }
        EXPECT_EQ(match.verdict, MatchVerdict::kNone);
        // A refusal is also returned as data, with the release's index and the bare cause, apart
        // from the sentence in reason that is built around that cause.
        ASSERT_EQ(match.refused.size(), 1u);
        EXPECT_EQ(match.refused[0].release, 0u);
        EXPECT_EQ(match.refused[0].why, c.refused);
        EXPECT_EQ(match.reason, "the entry's DISCID names the disc's freedb ID 0a0b0c03, but " +
                                    c.refused + "; refused (--force takes it anyway)");
        // Forced, it is taken, and still listed as refused.
        const MatchResult forced = MatchDisc(entry, ThreeTrackDisc(), {"", true});
        // Force changes how the entry was matched, to kForced, but does not erase the refusal, so
        // a caller can still say what was wrong with the entry taken.
        ASSERT_EQ(forced.verdict, MatchVerdict::kChosen);
        EXPECT_EQ(forced.candidates[0].by, MatchedBy::kForced);
        EXPECT_EQ(forced.refused.size(), 1u);
    }
}

// A CDDB service's answer: its entries, each with the id the client gives it.
TitleSource CddbEntries(const std::vector<std::pair<std::string, std::string>>& entries) {
    TitleSource source;
    source.kind = SourceKind::kCddbLookup;
    for (const auto& [id, entry] : entries) {
        source.releases.push_back(Parsed(entry).releases.front());
        // Replaces whatever id the parser left with the category and ID the entry was asked for
        // by; this is the name a user gives to choose it, and it appears in the reasons.
        source.releases.back().id = id;
    }
    return source;
}

// Covers an answer with several entries: the disc's own is found wherever it stands in the list,
// and each other one is listed with the cause of its refusal, in the order of the answer.
TEST(ReleaseMatching, TakesTheCddbServicesEntryOfTheDiscAndListsTheOthers) {
    const std::string own = Timings({150, 15150, 30150}, 602);
    const std::string colliding = Timings({150, 18150, 30150}, 602);
    // Starts track 2 at 15000, 150 frames or 2 s early, which is also past the tolerance. The
    // entries using it have other freedb IDs, and the reason expected for them names the ID, so
    // that check comes before the timings.
    const std::string elsewhere = Timings({150, 15000, 30150}, 602);
    const TitleSource source = CddbEntries({
        {"rock/0a0b0c03", EntryOfTheDisc(colliding, "0a0b0c03", "Another")},
        {"misc/0a0b0c03", EntryOfTheDisc(own)},
        {"folk/1a0b0c03", EntryOfTheDisc(elsewhere, "1a0b0c03", "Inexact")},
        {"jazz/2a0b0c03", EntryOfTheDisc(elsewhere, "2a0b0c03,3a0b0c03", "Two IDs")},
    });
    // The causes in the order of the entries refused. The wording changes with the number of IDs
    // an entry has: one is named directly, several are put in brackets.
    const std::vector<std::string> why = {
        "track 2 starts 40 s from where the disc's does",
        "its freedb ID 1a0b0c03 is not the disc's 0a0b0c03",
        "none of its freedb IDs (2a0b0c03, 3a0b0c03) is the disc's 0a0b0c03",
    };
    // Turns the refusals into plain pairs of index and cause, which can be compared with one
    // EXPECT_EQ that checks number, order and text together.
    const auto refusals = [](const MatchResult& match) {
        std::vector<std::pair<std::size_t, std::string>> listed;
        for (const RefusedCandidate& refused : match.refused) {
            listed.emplace_back(refused.release, refused.why);
        }
        return listed;
    };

    const MatchResult match = MatchDisc(source, ThreeTrackDisc(), {});
    ASSERT_EQ(match.verdict, MatchVerdict::kChosen);
    EXPECT_EQ(match.candidates[0].release, 1u);
    EXPECT_EQ(match.candidates[0].by, MatchedBy::kFreedbId);
    EXPECT_EQ(refusals(match), (std::vector<std::pair<std::size_t, std::string>>{
                                   {0, why[0]}, {2, why[1]}, {3, why[2]}}));

    // Chosen by its id, and an id no entry has.
    const MatchResult chosen = MatchDisc(source, ThreeTrackDisc(), {"misc/0a0b0c03", false});
    ASSERT_EQ(chosen.verdict, MatchVerdict::kChosen);
    EXPECT_EQ(chosen.candidates[0].release, 1u);
    // Force is on, yet the unknown id is still refused: the entry named has to exist.
    const MatchResult unknown = MatchDisc(source, ThreeTrackDisc(), {"blues/0a0b0c03", true});
    EXPECT_EQ(unknown.verdict, MatchVerdict::kNone);
    EXPECT_EQ(unknown.reason, "no entry is blues/0a0b0c03");

    // Without the disc's own entry: each other one said, and none taken unless forced.
    const TitleSource others = CddbEntries({
        {"rock/0a0b0c03", EntryOfTheDisc(colliding, "0a0b0c03", "Another")},
        {"folk/1a0b0c03", EntryOfTheDisc(elsewhere, "1a0b0c03", "Inexact")},
    });
    const MatchResult none = MatchDisc(others, ThreeTrackDisc(), {});
    EXPECT_EQ(none.verdict, MatchVerdict::kNone);
    // The sentence joins each entry's id and cause with semicolons, using the same texts as the
    // list of refusals.
    EXPECT_EQ(none.reason, "no entry of the CDDB service is the disc's (rock/0a0b0c03: " + why[0] +
                               "; folk/1a0b0c03: " + why[1] +
                               "); refused (--force takes it anyway)");
    EXPECT_EQ(refusals(none),
              (std::vector<std::pair<std::size_t, std::string>>{{0, why[0]}, {1, why[1]}}));
    // Force makes both entries acceptable, which leaves two candidates, so one must still be
    // named, as the next call does.
    EXPECT_EQ(MatchDisc(others, ThreeTrackDisc(), {"", true}).verdict, MatchVerdict::kSeveral);
    const MatchResult forced = MatchDisc(others, ThreeTrackDisc(), {"rock/0a0b0c03", true});
    ASSERT_EQ(forced.verdict, MatchVerdict::kChosen);
    EXPECT_EQ(forced.candidates[0].release, 0u);
    EXPECT_EQ(forced.candidates[0].by, MatchedBy::kForced);

    // No entry at all: said so, with no word of adding the disc to MusicBrainz.
    TitleSource empty;
    empty.kind = SourceKind::kCddbLookup;
    // The verdict is the same with and without force; only the end of the sentence differs.
    for (const bool force : {false, true}) {
        const MatchResult nothing = MatchDisc(empty, ThreeTrackDisc(), {"", force});
        EXPECT_EQ(nothing.verdict, MatchVerdict::kNone);
        EXPECT_EQ(nothing.reason,
                  "the CDDB service has no entry for the disc's freedb ID 0a0b0c03; " +
                      std::string(force ? "--force has nothing to take" : "refused"));
    }
}

}  // namespace
}  // namespace cdafields::titles
