// `cdainfo --disc --fill`: the chosen titles written into the CD player database as the disc's
// section, or shown with --dry-run.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "database/disc_section.h"
#include "disc_command/disc_report.h"
#include "disc_command/disc_titles.h"
#include "output/json_document.h"

namespace cdainfo {

struct FillOptions {
    std::string database;  // --db PATH; empty: where the plugin reads
    bool replace = false;
    bool dryRun = false;
};

struct FillResult {
    int status = 0;        // 0 written (or shown), 2 not written, 5 the section exists or the lock
    std::string database;  // the file written, or that would be
    // "added" or "replaced" (with dryRun: would be); "exists"; "unfit"; "odd length"
    std::string outcome;
    std::string encoding;
    std::string section;           // the section's text, UTF-8
    std::vector<std::string> cut;  // keys whose values field 8 shows cut
    std::string why;               // when nothing was written: what was said, in UTF-8
    bool folderDenied = false;     // the system refused this user the database's folder
};

// Writes (or with dryRun only shows) the section into the database of `options`, or else the
// one of the plugin at `pluginPath`. Refusals go to standard error, one line each.
FillResult FillDatabase(const cdafields::database::DiscSection& section, const FillOptions& options,
                        const std::string& pluginPath);

// The database a fill of this run wrote; empty when none was.
const std::string& WrittenDatabase();

// The lines that report a fill below the disc's titles, and its JSON object.
void PrintFillTable(std::ostream& out, const FillResult& fill, bool dryRun);
Json FillObject(const FillResult& fill, bool dryRun);

}  // namespace cdainfo
