#include "cdplayer/cdplayer_entries_producer.h"

#include <cstring>

#include "cdafields/content_plugin.h"
#include "host/copy_to_host.h"
#include "text/bounded_text.h"

namespace cdafields {

char ProfileFileName[kFileNameCapacity];

namespace {
constexpr char kDatabaseName[] = "cdplayer.ini";
}  // namespace

std::int32_t CdPlayerEntriesProducer(const TrackRecord& record, std::int32_t unitIndex,
                                     std::int32_t maxlen, void* fieldValue,
                                     const SystemServices& system) {
    BoundedText<kProfileNameCapacity> section;
    section.Append(SerialText(record.discSerial));
    // The database numbers tracks from 0; widened first so track -32768 gives -32769.
    BoundedText<kProfileNameCapacity> trackKey;
    trackKey.Append(DecimalText(std::int64_t{record.trackNumber} - 1));
    std::memcpy(ProfileFileName, kDatabaseName, sizeof kDatabaseName);

    const char* key = nullptr;
    switch (unitIndex) {
        case 0:
            key = trackKey.c_str();
            break;
        case 1:
            key = "artist";
            break;
        case 2:
            key = "title";
            break;
        case 3:
            key = "numtracks";
            break;
        default:
            return NoSuchField;
    }

    char value[kProfileValueCapacity] = {};
    if (system.lookupProfileString(section.c_str(), key, "", value, kProfileValueLimit,
                                   ProfileFileName) == 0) {
        return FieldEmpty;
    }
    // The value-text rule takes at most 259 characters, as many as the service may write, so it
    // alone cuts the text to maxlen and never reads past what the service wrote.
    DeliverValueText(value, fieldValue, maxlen);
    return String;
}

}  // namespace cdafields
