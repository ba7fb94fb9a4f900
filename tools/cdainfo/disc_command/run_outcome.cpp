/*
 * Gives each outcome its word and exit status from one constant table, indexed directly by the
 * enum's value. A check at compile time keeps rows and enumerators in step, so the lookup needs no
 * search.
 */
#include "disc_command/run_outcome.h"

namespace cdainfo {

namespace {

struct OutcomeRow {
    RunOutcome outcome;
    const char* word;
    int status;
};

// In the enum's order.
constexpr OutcomeRow kOutcomes[] = {
    {RunOutcome::kAdded, "added", 0},        {RunOutcome::kReplaced, "replaced", 0},
    {RunOutcome::kWouldAdd, "would-add", 0}, {RunOutcome::kWouldReplace, "would-replace", 0},
    {RunOutcome::kExists, "exists", 5},      {RunOutcome::kBusy, "busy", 5},
    {RunOutcome::kChosen, "chosen", 0},      {RunOutcome::kSeveral, "several", 3},
    {RunOutcome::kNone, "none", 4},          {RunOutcome::kUnidentified, "unidentified", 1},
    {RunOutcome::kFailed, "failed", 2},
};

constexpr bool InEnumOrder() {
    for (unsigned i = 0; i < sizeof kOutcomes / sizeof kOutcomes[0]; ++i) {
        // kExists has the value 4 and so must stand in row 4. The loop walks only the rows there
        // are, so an enumerator added at the enum's end needs its row added by hand.
        if (static_cast<unsigned>(kOutcomes[i].outcome) != i) {
            return false;
        }
    }
    return true;
}
static_assert(InEnumOrder(), "one row for each outcome, in the enum's order");

const OutcomeRow& RowOf(RunOutcome outcome) {
    return kOutcomes[static_cast<unsigned>(outcome)];
}

}  // namespace

const char* OutcomeWord(RunOutcome outcome) {
    return RowOf(outcome).word;
}

int OutcomeStatus(RunOutcome outcome) {
    return RowOf(outcome).status;
}

}  // namespace cdainfo
