/*
 * Ties each field index to its name, unit names, value type and producer in one constant table,
 * and finds a row by its index. The first three producers stand here and copy a record field out;
 * the others are defined elsewhere. Producers that need nothing from the OS are wrapped in
 * Offline, which drops the services argument so that every row has the same function shape. Unit
 * counts are computed from the name lists, so a list and its count cannot disagree.
 */
#include "plugin/field_table.h"

#include "base/constants.h"
#include "cdplayer/cdplayer_entries_producer.h"
#include "host/copy_to_host.h"
#include "host/value_writers.h"
#include "text/number_text.h"
#include "values/audio_data_size_producer.h"
#include "values/msf_producers.h"

namespace cdafields {

namespace {

// Fields 0 to 2 show record fields exactly as stored.
std::int32_t SerialProducer(const TrackRecord& record, std::int32_t, std::int32_t maxlen,
                            void* fieldValue) {
    DeliverValueText(SerialText(record.discSerial).chars, fieldValue, maxlen);
    return String;
}

std::int32_t VersionProducer(const TrackRecord& record, std::int32_t, std::int32_t,
                             void* fieldValue) {
    WriteNumeric32(fieldValue, record.formatVersion);
    return Numeric32;
}

std::int32_t TrackNumberProducer(const TrackRecord& record, std::int32_t, std::int32_t,
                                 void* fieldValue) {
    WriteNumeric32(fieldValue, record.trackNumber);
    return Numeric32;
}

// A producer that needs nothing from the OS, in the table's shape.
template <std::int32_t (*Produce)(const TrackRecord&, std::int32_t, std::int32_t, void*)>
std::int32_t Offline(const TrackRecord& record, std::int32_t unitIndex, std::int32_t maxlen,
                     void* fieldValue, const SystemServices&) {
    return Produce(record, unitIndex, maxlen, fieldValue);
}

// The number of names in a "|"-joined list of unit names.
constexpr std::int32_t CountUnits(const char* units) {
    if (*units == '\0') {
        return 0;
    }
    // Bars stand between names, so there is one name more than there are bars: the two bars of
    // "bytes|kbytes|Mbytes" give 3.
    std::int32_t count = 1;
    for (; *units != '\0'; ++units) {
        count += *units == '|' ? 1 : 0;
    }
    return count;
}

// A name's place in the list is its unit index, 0 to 3 here, so the order must match what the
// producers make of that index.
constexpr char kMsfUnits[] =
    "Red-Book format (mm_ss_ff)|full format (h_mm_ss_ff)|short format (mm_ss)|"
    "HSG format (in frames)";
constexpr char kSizeUnits[] = "bytes|kbytes|Mbytes";
constexpr char kDatabaseUnits[] = "track title|artist|cd title|numtracks";

// A row's position is its field index. The assertion below checks the number of rows, not their
// order, so moving a row silently renumbers fields.
constexpr Field kFields[] = {
    {"CD Serial", "", String, 0, Offline<SerialProducer>},
    {"CDA Version", "", Numeric32, 0, Offline<VersionProducer>},
    {"Track Number", "", Numeric32, 0, Offline<TrackNumberProducer>},
    {"Start", kMsfUnits, String, CountUnits(kMsfUnits), Offline<StartTextProducer>},
    {"Start (as time)", "", Time, 0, Offline<StartTimeProducer>},
    {"Length", kMsfUnits, String, CountUnits(kMsfUnits), Offline<LengthTextProducer>},
    {"Length (as time)", "", Time, 0, Offline<LengthTimeProducer>},
    {"Audio Data Size", kSizeUnits, Numeric64, CountUnits(kSizeUnits),
     Offline<AudioDataSizeProducer>},
    {"cdplayer,ini entries", kDatabaseUnits, String, CountUnits(kDatabaseUnits),
     CdPlayerEntriesProducer},
};
static_assert(sizeof kFields / sizeof kFields[0] == kFieldCount, "one row for each field");

}  // namespace

const char kDetectString[] = "EXT=\"CDA\" & SIZE=44";

const Field* FindField(std::int32_t fieldIndex) {
    if (fieldIndex < 0 || fieldIndex >= kFieldCount) {
        return nullptr;
    }
    return &kFields[fieldIndex];
}

}  // namespace cdafields
