// `cdainfo --disc`: the track files named, sorted into discs, each checked and identified.
#pragma once

#include <ostream>
#include <string>

#include "disc_command/disc_options.h"
#include "disc_command/run_outcome.h"
#include "plugin_host/named_files.h"
#include "plugin_host/plugin_library.h"

namespace cdainfo {

// What a run leaves for the command line to act on after it, kept as the run goes: a fill's
// database is here once written, whatever ends the run after.
struct DiscRun {
    bool folderDenied = false;    // the fill was refused the database's folder
    std::string chosenRelease;    // the MBID chosen at the terminal; empty when none was
    std::string writtenDatabase;  // the database the fill replaced; empty when none was
};

// Prints every disc of `named` and every file that is no track of one; answers the exit
// status: 0 when every file made part of a disc and every disc was identified, 1 otherwise
// (nothing named at all included), 2 when the hash library failed or cannot be loaded. With
// `from`: 2 also when FILE cannot be read or parsed or the files make more than one disc, and
// when the disc was identified 3 for several releases and none chosen, 4 for nothing in FILE
// for the disc. With `musicBrainz` the same, the service standing for FILE, and 2 also for an
// unusable address or contact, a request that failed or an answer that could not be written
// to `saveAnswer`. With `fill`, once the titles are chosen, the status of the fill's outcome
// (run_outcome.h). At a terminal (neither `json` nor `tsv`), with several releases, the one
// chosen there goes on as if named. With `tsv`, the last line printed is the outcome line,
// with that status. `plugin` was loaded from `pluginPath`, whose database --fill writes by
// default.
int RunDiscCommand(const PluginLibrary& plugin, const std::string& pluginPath,
                   const NamedFiles& named, const DiscOptions& options, std::ostream& out,
                   DiscRun& run);

}  // namespace cdainfo
