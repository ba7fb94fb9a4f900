// The nine fields the plugin offers, in the host's index order: what the catalogue lists and
// what answers each value, in one table.
#pragma once

#include <cstdint>

#include "base/system_services.h"
#include "cdafields/content_plugin.h"
#include "track/track_record.h"

namespace cdafields {

// Answers one field from the current TrackRecord (read only), a unit index already found in
// the field's range, the host's maxlen and the host's value buffer. A producer writes nothing
// whenever it answers a ResultCode, writes texts through DeliverValueText and never reads the
// track file; it reaches the OS only through `system`.
using FieldProducer = std::int32_t (*)(const TrackRecord& record, std::int32_t unitIndex,
                                       std::int32_t maxlen, void* fieldValue,
                                       const SystemServices& system);

struct Field {
    const char* name;
    const char* units;  // unit names joined by "|", in unit-index order; "" for none
    FieldType type;
    std::int32_t unitCount;  // 0: the field has no units and takes any unit index
    FieldProducer produce;
};

// The field at `fieldIndex`, or nullptr outside 0 to 8.
const Field* FindField(std::int32_t fieldIndex);

// EXT="CDA" & SIZE=44, in the host's expression syntax.
extern const char kDetectString[];

}  // namespace cdafields
