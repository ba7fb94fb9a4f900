// `cdainfo --disc --fill`: the chosen titles written into the CD player database as the disc's
// section, or shown with --dry-run.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "database/disc_section.h"
#include "disc_command/disc_options.h"
#include "disc_command/disc_report.h"
#include "disc_command/disc_titles.h"
#include "disc_command/run_outcome.h"
#include "output/json_document.h"

namespace cdainfo {

struct FillResult {
    RunOutcome outcome = RunOutcome::kFailed;  // what the fill came to
    int status = 2;                            // the outcome's exit status
    std::string database;                      // the file written, or that would be
    // What the edit did (with dryRun: would do): "added" or "replaced"; "exists", "unfit" or
    // "odd length" when it changed nothing
    std::string change;
    std::string encoding;
    std::string section;           // the section's text, UTF-8
    std::vector<std::string> cut;  // keys whose values field 8 shows cut
    std::string why;               // when nothing was written: what was said, in UTF-8
    bool folderDenied = false;     // the system refused this user the database's folder
    bool written = false;          // the database was replaced
};

// Writes (or with dryRun only shows) the section into the database of `options`, or else the
// one of the plugin at `pluginPath`. Refusals go to standard error, one line each.
FillResult FillDatabase(const cdafields::database::DiscSection& section, const FillOptions& options,
                        const std::string& pluginPath);

// The lines that report a fill below the disc's titles, and its JSON object.
void PrintFillTable(std::ostream& out, const FillResult& fill, bool dryRun);
Json FillObject(const FillResult& fill, bool dryRun);

}  // namespace cdainfo
