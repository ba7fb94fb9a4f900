// `cdainfo --disc --tsv`: what a run with titles found and did, as lines of tab-separated
// fields that a script reads without a JSON library. Every line starts with its kind; every
// field is UTF-8 and holds no TAB, CR or LF, so that a line is a record and a TAB a separator.
#pragma once

#include <ostream>
#include <string>

#include "disc_command/disc_titles.h"
#include "disc_command/run_outcome.h"

namespace cdainfo {

// `utf8` as a field, which a script decodes back to exactly the text (bytes that are not UTF-8
// as U+FFFD): a backslash as `\\`; each byte of a control character (C0, DEL, the C1 controls
// U+0080 to U+009F) and of the line and paragraph separators U+2028 and U+2029, which some
// readers take for line breaks, as `\xHH` in upper-case hex; every other byte as it is.
std::string LineField(const std::string& utf8);

// One line for each release of the match, in its order:
//   release ID TITLE ARTIST DATE COUNTRY MEDIUM/MEDIA TRACKS SOURCE
// ID the MBID, or a CDDB entry's CATEGORY/DISCID; an unknown ID, date or country as an empty
// field; SOURCE the word of where the titles came from (OriginWord).
void PrintReleaseLines(std::ostream& out, const DiscTitles& titles);

//   outcome STATUS WORD DETAIL
void PrintOutcomeLine(std::ostream& out, const RunEnd& end);

}  // namespace cdainfo
