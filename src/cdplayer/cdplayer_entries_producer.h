// Field 8: what the CD player database "cdplayer.ini" holds about a track's disc and track.
#pragma once

#include <cstdint>

#include "constants.h"
#include "track/track_record.h"

namespace cdafields {

// The profile lookup the producer goes through: GetProfileString's contract.
using ProfileLookup = std::int32_t (*)(const char* section, const char* key,
                                       const char* defaultText, char* destination,
                                       std::int32_t destinationSize, const char* fileName);

// The database's name, handed to the profile service; empty until the first field-8 query.
extern char ProfileFileName[kFileNameCapacity];

// A FieldProducer: the section is the disc serial in hex, the key by unit: 0 the track's
// (trackNumber - 1), 1 "artist", 2 "title", 3 "numtracks". FieldEmpty when the database has no
// text for it; the text as stored otherwise, cut to fit maxlen.
std::int32_t CdPlayerEntriesProducer(const TrackRecord& record, std::int32_t unitIndex,
                                     std::int32_t maxlen, void* fieldValue);

// The same, through `lookup`: lets tests stand in for the profile service.
std::int32_t CdPlayerEntriesProducerWith(ProfileLookup lookup, const TrackRecord& record,
                                         std::int32_t unitIndex, std::int32_t maxlen,
                                         void* fieldValue);

}  // namespace cdafields
