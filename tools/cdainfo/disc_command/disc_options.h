// The options of `cdainfo --disc` as the command line gives them: cdainfo's Options is made
// of these, so that the disc command and the fill read them as they were parsed.
#pragma once

#include <string>

namespace cdainfo {

// The fill's: where and how --fill writes.
struct FillOptions {
    std::string database;  // --db PATH; empty: where the plugin reads
    bool replace = false;  // --replace: replace the disc's section if it has one
    bool dryRun = false;   // --dry-run: show the section and its file, write nothing
};

struct DiscOptions : FillOptions {
    bool json = false;
    bool tsv = false;            // the releases and the outcome as lines for a script
    bool enhanced = false;       // an enhanced CD: its audio session's lead-out
    std::string from;            // --from FILE: the titles of the one disc the files make
    std::string release;         // --release ID: the release (or CDDB entry) to take
    bool force = false;          // take titles that do not match the disc
    bool fill = false;           // write the titles into the CD player database
    bool musicBrainz = false;    // the titles from the MusicBrainz web service
    std::string serviceAddress;  // --musicbrainz-url; empty when not given
    bool cddb = false;           // the titles from the CDDB service (after MusicBrainz)
    std::string cddbAddress;     // --cddb-url; empty when not given
    std::string contact;         // --contact; empty when not given
    long timeoutSeconds = 15;    // --timeout
    std::string saveAnswer;      // --save-answer FILE; empty when not given
};

}  // namespace cdainfo
