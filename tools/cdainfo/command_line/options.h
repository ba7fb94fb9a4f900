// cdainfo's command line, read in one place: each mode says here what it takes.
#pragma once

#include <string>
#include <vector>

namespace cdainfo {

enum class Mode {
    Report,   // every field of the files and folders named
    Version,  // the version, and the plugin a report would load
    Help,     // the usage text
};

struct Options {
    Mode mode = Mode::Report;
    std::string plugin;  // as given to --plugin; empty when none was named
    bool json = false;
    bool detect = false;
    bool disc = false;               // sort the files into discs and identify each
    bool enhanced = false;           // with disc: an enhanced CD, its audio session's lead-out
    std::string from;                // with disc: the file of the disc's titles; empty when none
    std::string release;             // with from: the MBID of the release to take
    bool force = false;              // with from: take titles that do not match the disc
    bool fill = false;               // with from: write the titles into the CD player database
    std::string database;            // with fill: the database to write; empty for the plugin's
    bool replace = false;            // with fill: replace the disc's section if it has one
    bool dryRun = false;             // with fill: show the section and its file, write nothing
    bool tsv = false;                // with from or musicBrainz: lines for a script, not a table
    bool musicBrainz = false;        // with disc: the titles from the MusicBrainz web service
    std::string serviceAddress;      // with musicBrainz: --musicbrainz-url, empty when not given
    std::string contact;             // with musicBrainz: --contact, empty when not given
    std::string timeout;             // with musicBrainz: --timeout as given, empty when not given
    long timeoutSeconds = 15;        // with musicBrainz: --timeout, checked
    std::string saveAnswer;          // with musicBrainz: --save-answer, empty when not given
    std::vector<std::string> names;  // files and folders, in the order given
};

// Reads argv[1..argc-1]. False, with `error` saying what is wrong in one line, on a usage
// error: an unknown option, --plugin without a path or given twice, a report without a file,
// folder or --detect, --enhanced without --disc, --from without --disc,
// --release or --force without --from or --musicbrainz, --fill without either, --from with
// --musicbrainz, --musicbrainz-url, --contact, --timeout or --save-answer without --musicbrainz, a
// --timeout that is not a whole number of seconds from 1 to 600, --db, --replace or --dry-run
// without
// --fill, --tsv without --from or --musicbrainz or with --json, or --help or --version with
// anything else
// (--version takes --plugin).
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// The text --help prints.
std::string UsageText();

}  // namespace cdainfo
