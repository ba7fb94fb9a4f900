// `cdainfo --disc --tsv`: what a run with titles found and did, as lines of tab-separated
// fields that a script reads without a JSON library. Every line starts with its kind; every
// field is UTF-8 and holds no TAB, CR or LF (a control character is written `\xHH`, as on a
// terminal), so that a line is a record and a TAB a separator.
#pragma once

#include <ostream>
#include <string>

#include "disc_command/disc_titles.h"

namespace cdainfo {

// The last line of a run: the exit status, one word for what happened, and what it concerns.
struct Outcome {
    int status = 0;
    std::string word;
    std::string detail;  // UTF-8
};

// One line for each release of the match, in its order:
//   release MBID TITLE ARTIST DATE COUNTRY MEDIUM/MEDIA TRACKS
// an unknown MBID, date or country as an empty field.
void PrintReleaseLines(std::ostream& out, const DiscTitles& titles);

//   outcome STATUS WORD DETAIL
void PrintOutcomeLine(std::ostream& out, const Outcome& outcome);

}  // namespace cdainfo
