// Field 8: what the CD player database "cdplayer.ini" holds about a track's disc and track.
#pragma once

#include <cstdint>

#include "base/constants.h"
#include "base/system_services.h"
#include "track/track_record.h"

namespace cdafields {

// The database's name, handed to the profile service; empty until the first field-8 query.
extern char ProfileFileName[kFileNameCapacity];

// A field producer: looks the entry up through `system`'s profile service. The section is the
// disc serial in hex, the key by unit: 0 the track's (trackNumber - 1), 1 "artist", 2 "title",
// 3 "numtracks". FieldEmpty when the database has no text for it; the text as stored
// otherwise, cut to fit maxlen.
std::int32_t CdPlayerEntriesProducer(const TrackRecord& record, std::int32_t unitIndex,
                                     std::int32_t maxlen, void* fieldValue,
                                     const SystemServices& system);

}  // namespace cdafields
