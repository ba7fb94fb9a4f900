// Reading a file of titles: a MusicBrainz web-service document in JSON or an xmcd entry,
// told apart by their first bytes.
#pragma once

#include <string>

#include "titles/release.h"

namespace cdafields::titles {

struct TitleSourceResult {
    std::string error;  // why the bytes are no title source; empty when `source` holds one
    TitleSource source;
};

// The JSON documents of the web service: a disc-ID lookup (an object with `id`, `offsets` and
// `releases`), a TOC-only match (`release-count` and `releases`), a release lookup (an object
// with `media`), or its error answer (`error`), which holds no release. Missing members and
// nulls read as empty text, no length, no media; a member of the wrong type, malformed JSON or
// another object is an error. Never throws.
TitleSourceResult ParseMusicBrainzDocument(const std::string& bytes);

// An xmcd entry: the first line is `# xmcd`; `KEY=value` lines; `#` comments; a key repeated
// continues its value, except DISCID, whose every line holds IDs separated by commas; `\n`,
// `\t` and `\\` are escapes in values. The bytes are UTF-8 when they are valid UTF-8, else
// Latin-1 (converted to UTF-8). `DTITLE=Artist / Title` splits at the first " / "; without one
// the artist and the title are the same text. TTITLEn (from 0) is track n+1's title, kept as
// written (a track of another artist is already `Artist / Title` there). The header comments
// give the medium's timings: `# Track frame offsets:` followed by one comment line per offset
// (a number between blanks), and `# Disc length: N seconds` (or `N secs`); each track's length
// is the frames to the next offset, the last's to the disc's length, and unknown where the
// entry does not say. One release, one medium of as many tracks as the highest TTITLE says,
// no MBID. Never throws.
TitleSourceResult ParseXmcdEntry(const std::string& bytes);

// Either of the above, by the first byte that is not a blank or a UTF-8 byte-order mark: `{`
// for JSON, `#` for xmcd.
TitleSourceResult ParseTitleSource(const std::string& bytes);

}  // namespace cdafields::titles
