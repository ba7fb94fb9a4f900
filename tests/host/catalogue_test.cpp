// The catalogue and the detection text, through the exports as a host walks them.
#include <gtest/gtest.h>

#include <cstring>

#include <string>

#include "cdafields/content_plugin.h"
#include "guarded_buffer.h"
#include "host_plugin.h"

namespace {

using namespace cdafields;
using testing_support::GuardedBuffer;
using testing_support::Plugin;

// Adjacent literals join into one text, so the '|' that ends the first piece is what keeps the
// third and fourth units apart. Fields 3 and 5 share this list.
constexpr char kMsfUnits[] =
    "Red-Book format (mm_ss_ff)|full format (h_mm_ss_ff)|short format (mm_ss)|"
    "HSG format (in frames)";

// One expected catalogue entry. The index is also the row's place in kCatalogue, because later
// tests look rows up with kCatalogue[index]; a new row has to keep the two equal.
struct FieldRow {
    int index;
    const char* name;
    const char* units;
    cdafields::FieldType type;
};

const FieldRow kCatalogue[] = {
    {0, "CD Serial", "", String},
    {1, "CDA Version", "", Numeric32},
    {2, "Track Number", "", Numeric32},
    {3, "Start", kMsfUnits, String},
    {4, "Start (as time)", "", Time},
    {5, "Length", kMsfUnits, String},
    {6, "Length (as time)", "", Time},
    {7, "Audio Data Size", "bytes|kbytes|Mbytes", Numeric64},
    {8, "cdplayer,ini entries", "track title|artist|cd title|numtracks", String},
};

// Hosts compare results with these numbers, not with our names for them.
static_assert(NoMoreFields == 0 && Numeric32 == 1 && Numeric64 == 2 && Time == 5 && String == 8,
              "the host's field types");
static_assert(NoSuchField == -1 && FileError == -2 && FieldEmpty == -3, "the host's result codes");

// The capacity of 260 is ample for each text here, so nothing is cut. The write check allows the
// text and its NUL: "CD Serial" has 9 characters, so 10 bytes of the name buffer may change.
TEST(Catalogue, EveryFieldWithItsNameUnitsAndType) {
    for (const FieldRow& row : kCatalogue) {
        GuardedBuffer name(260), units(260);
        EXPECT_EQ(row.type, Plugin().GetSupportedField(row.index, name.chars(), units.chars(), 260))
            << row.index;
        EXPECT_EQ(row.name, name.Text());
        EXPECT_EQ(row.units, units.Text());
        EXPECT_TRUE(name.OnlyWrote(name.Text().size() + 1)) << row.index;
        EXPECT_TRUE(units.OnlyWrote(units.Text().size() + 1)) << row.index;
    }
}

// Both buffers start out as "old" with its NUL, 4 bytes put there by the test itself. The name
// must still read "old" afterwards, while the units become an empty string, so a host that ignores
// the result sees no stale units.
TEST(Catalogue, PastTheEndKeepsTheNameAndEmptiesTheUnits) {
    for (int index : {9, 100, -1, INT32_MIN, INT32_MAX}) {
        GuardedBuffer name(260), units(260);
        std::memcpy(name.chars(), "old", 4);
        std::memcpy(units.chars(), "old", 4);
        EXPECT_EQ(cdafields::NoMoreFields,
                  Plugin().GetSupportedField(index, name.chars(), units.chars(), 260))
            << index;
        EXPECT_EQ("old", name.Text());
        EXPECT_TRUE(name.OnlyWrote(4));
        EXPECT_EQ("", units.Text());
    }
}

// The capacity counts the NUL, so a text keeps at most maxlen - 1 characters.
// "bytes|kbytes|Mbytes" has 19: it fits whole in 20 and loses its last letter in 19. With a
// capacity of 1 just the NUL is left. Each of the two texts is cut on its own, and the type does
// not depend on the cut.
TEST(Catalogue, SmallBuffersGetCutTextsAndTheSameType) {
    struct Case {
        int index;
        int maxlen;
        const char* name;
        const char* units;
    };
    const Case cases[] = {
        {3, 6, "Start", "Red-B"},
        {4, 5, "Star", ""},
        {8, 9, "cdplayer", "track ti"},
        {7, 20, "Audio Data Size", "bytes|kbytes|Mbytes"},
        {7, 19, "Audio Data Size", "bytes|kbytes|Mbyte"},
        {0, 1, "", ""},
        {8, 1, "", ""},
    };
    for (const Case& c : cases) {
        GuardedBuffer name(260), units(260);
        EXPECT_EQ(kCatalogue[c.index].type,
                  Plugin().GetSupportedField(c.index, name.chars(), units.chars(), c.maxlen));
        EXPECT_EQ(c.name, name.Text()) << c.index << "/" << c.maxlen;
        EXPECT_EQ(c.units, units.Text()) << c.index << "/" << c.maxlen;
        EXPECT_TRUE(name.OnlyWrote(static_cast<std::size_t>(c.maxlen)));
        EXPECT_TRUE(units.OnlyWrote(static_cast<std::size_t>(c.maxlen)));
    }
}

// Without room for even a NUL both buffers stay as they were, also for the indexes past the end,
// which otherwise empty the units. The result is still the one a large buffer would get.
TEST(Catalogue, NoCapacityWritesNothing) {
    for (int maxlen : {0, -1, INT32_MIN}) {
        for (int index : {0, 3, 8, 9, -1}) {
            GuardedBuffer name(260), units(260);
            // The range test comes first because 9 and -1 have no row in kCatalogue.
            const int expected =
                index >= 0 && index <= 8 ? kCatalogue[index].type : cdafields::NoMoreFields;
            EXPECT_EQ(expected,
                      Plugin().GetSupportedField(index, name.chars(), units.chars(), maxlen));
            EXPECT_TRUE(name.Untouched());
            EXPECT_TRUE(units.Untouched());
        }
    }
}

// The whole expression has 19 characters and needs 20 bytes. At 19 it keeps 18 of them and ends in
// "SIZE=4", which is still terminated.
TEST(Detection, TheExpressionWholeOrCut) {
    struct Case {
        int maxlen;
        const char* text;
        std::size_t written;
    };
    const Case cases[] = {
        {260, "EXT=\"CDA\" & SIZE=44", 20},
        {20, "EXT=\"CDA\" & SIZE=44", 20},
        {19, "EXT=\"CDA\" & SIZE=4", 19},
        {1, "", 1},
        {0, nullptr, 0},
        {-5, nullptr, 0},
    };
    for (const Case& c : cases) {
        GuardedBuffer buffer(260);
        Plugin().GetDetectString(buffer.chars(), c.maxlen);
        // A null text marks the cases without capacity: no NUL is written there, so there is no
        // string to compare, just the check that zero bytes changed.
        if (c.text != nullptr) {
            EXPECT_EQ(c.text, buffer.Text()) << c.maxlen;
        }
        EXPECT_TRUE(buffer.OnlyWrote(c.written)) << c.maxlen;
    }
}

// The 0x5A fill makes a write to the block visible unless it stores that same value. The query at
// the end shows that the catalogue still answers after both calls, the null one included.
TEST(DefaultParams, AcceptsAnythingAndChangesNothing) {
    unsigned char params[64];
    std::memset(params, 0x5A, sizeof params);
    Plugin().SetDefaultParams(params);
    Plugin().SetDefaultParams(nullptr);
    for (unsigned char byte : params) {
        EXPECT_EQ(0x5A, byte);
    }
    GuardedBuffer name(260), units(260);
    EXPECT_EQ(cdafields::String, Plugin().GetSupportedField(0, name.chars(), units.chars(), 260));
}

}  // namespace
