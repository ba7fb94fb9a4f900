// What a run of `cdainfo --disc` with titles came to: one table that gives each outcome its
// word on --tsv's outcome line (and in the JSON document) and its exit status.
#pragma once

#include <string>

namespace cdainfo {

enum class RunOutcome {
    kAdded,         // the disc's section written into the database
    kReplaced,      // the section it had replaced
    kWouldAdd,      // --dry-run: the section would be added
    kWouldReplace,  // --dry-run: the section would replace the one there
    kExists,        // the database has the disc's section, and --replace was not given
    kBusy,          // another fill kept the database locked
    kChosen,        // the titles of one release chosen, nothing asked of the database
    kSeveral,       // several releases match and none was chosen
    kNone,          // the titles have nothing for the disc
    kUnidentified,  // the files make no whole disc, or none at all
    kFailed,        // something the run needed failed: a file, a request, a library, a write
};

// The word --tsv's outcome line gives it.
const char* OutcomeWord(RunOutcome outcome);

// The exit status of a run that came to `outcome`. A run that only chose titles (0 here)
// answers the report's own status, 1 when a file named made no part of the disc.
int OutcomeStatus(RunOutcome outcome);

// The last line of a run: its exit status, its outcome and what it concerns.
struct RunEnd {
    RunOutcome outcome = RunOutcome::kFailed;
    int status = 2;
    std::string detail;  // UTF-8: the database, or why
};

}  // namespace cdainfo
