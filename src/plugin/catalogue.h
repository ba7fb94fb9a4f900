// The nine fields the plugin offers, and the expression that selects its files.
#pragma once

#include <cstdint>

#include "plugin/host_types.h"

namespace cdafields {

struct FieldDescription {
    const char* name;
    const char* units;  // unit names joined by "|", in unit-index order; "" for none
    FieldType type;
};

// The field at `fieldIndex`, or nullptr outside 0 to 8.
const FieldDescription* FindField(std::int32_t fieldIndex);

// EXT="CDA" & SIZE=44, in the host's expression syntax.
extern const char kDetectString[];

}  // namespace cdafields
