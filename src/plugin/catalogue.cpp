/*
 * Holds the constant table of fields offered to the host and the expression that picks its files.
 * A lookup by index hands out a pointer into that table, which callers must not free.
 */
#include "plugin/catalogue.h"

#include "constants.h"

namespace cdafields {

namespace {

// Shared by Start and Length. A unit's index is its place between the bars, so "short format
// (mm_ss)" is 2; reordering changes what an index means.
constexpr char kMsfUnits[] =
    "Red-Book format (mm_ss_ff)|full format (h_mm_ss_ff)|short format (mm_ss)|"
    "HSG format (in frames)";

// Indexes are the host's: ContentGetValue's dispatch uses the same numbering.
constexpr FieldDescription kFields[kFieldCount] = {
    {"CD Serial", "", String},
    {"CDA Version", "", Numeric32},
    {"Track Number", "", Numeric32},
    {"Start", kMsfUnits, String},
    {"Start (as time)", "", Time},
    {"Length", kMsfUnits, String},
    {"Length (as time)", "", Time},
    {"Audio Data Size", "bytes|kbytes|Mbytes", Numeric64},
    {"cdplayer,ini entries", "track title|artist|cd title|numtracks", String},
};

}  // namespace

const char kDetectString[] = "EXT=\"CDA\" & SIZE=44";

const FieldDescription* FindField(std::int32_t fieldIndex) {
    // Index 8 gives the last entry; -1 and 9 give null, which ContentGetSupportedField answers as
    // NoMoreFields.
    if (fieldIndex < 0 || fieldIndex >= kFieldCount) {
        return nullptr;
    }
    return &kFields[fieldIndex];
}

}  // namespace cdafields
