// `cdainfo --disc`: the track files named, sorted into discs, each checked and identified.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "disc/digest_services.h"
#include "disc_command/database_fill.h"
#include "plugin_host/plugin_library.h"

namespace cdainfo {

struct DiscOptions {
    bool json = false;
    bool tsv = false;  // --tsv: the releases and the outcome as lines (disc_lines.h)
    bool enhanced = false;
    std::string from;     // --from FILE: the titles of the one disc the files make
    std::string release;  // --release MBID
    bool force = false;   // --force: take titles that do not match the disc
    bool fill = false;    // --fill: write the titles into the CD player database
    FillOptions fillOptions;
    std::string pluginPath;      // the plugin loaded, whose database --fill writes by default
    bool musicBrainz = false;    // --musicbrainz: the titles from the web service
    std::string serviceAddress;  // its address up to /ws/2
    std::string userAgent;
    long timeoutSeconds = 15;
    std::string saveAnswer;   // --save-answer FILE: where the service's answer goes
    int passedOver = 0;       // files of the folders named that are no track files
    bool askRelease = false;  // ask at the terminal which release when several match
};

// What a run leaves for the command line to act on after it.
struct DiscRun {
    bool folderDenied = false;  // the fill was refused the database's folder
    std::string chosenRelease;  // the MBID chosen at the terminal; empty when none was
};

// Prints every disc of `files` and every file that is no track of one; answers the exit
// status: 0 when every file made part of a disc and every disc was identified, 1 otherwise
// (nothing named at all included), 2 when the hash library failed. With `from`: 2 also when
// FILE cannot be read or parsed or the files make more than one disc, and when the disc was
// identified 3 for several releases and none chosen, 4 for nothing in FILE for the disc. With
// `musicBrainz` the same, the service standing for FILE, and 2 also for a request that failed
// or an answer that could not be written to `saveAnswer`.
// With `fill`, once the titles are chosen: 2 when the database could not be written, 5 when
// it has the disc's section and `replace` was not given, or another fill kept it locked.
// With `askRelease` and several releases, the one chosen at the terminal goes on as if named.
// With `tsv`, the last line printed is the outcome line, with that status.
int RunDiscCommand(const PluginLibrary& plugin, const std::vector<std::string>& files,
                   const DiscOptions& options, const cdafields::disc::DigestServices& digest,
                   std::ostream& out, DiscRun& run);

}  // namespace cdainfo
