#include "plugin/value_query.h"

#include "cdplayer/cdplayer_entries_producer.h"
#include "constants.h"
#include "plugin/copy_to_host.h"
#include "plugin/field_producer.h"
#include "plugin/host_types.h"
#include "text/number_text.h"
#include "values/audio_data_size_producer.h"
#include "values/msf_producers.h"

namespace cdafields {

namespace {

// Fields 0 to 2 show record fields exactly as stored; the unit index plays no part.
std::int32_t SerialProducer(const TrackRecord& record, std::int32_t, std::int32_t maxlen,
                            void* fieldValue) {
    DeliverValueText(HexText(record.discSerial).chars, fieldValue, maxlen);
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

// Indexed like the catalogue.
constexpr FieldProducer kProducers[kFieldCount] = {
    SerialProducer,     VersionProducer,       TrackNumberProducer,
    StartTextProducer,  StartTimeProducer,     LengthTextProducer,
    LengthTimeProducer, AudioDataSizeProducer, CdPlayerEntriesProducer,
};

}  // namespace

std::int32_t QueryValue(RecordCache& cache, TrackFileReader read, const char* fileName,
                        std::int32_t fieldIndex, std::int32_t unitIndex, void* fieldValue,
                        std::int32_t maxlen) {
    if (fieldIndex < 0 || fieldIndex >= kFieldCount) {
        return NoSuchField;  // before the name is even looked at
    }
    if (EnsureTrackRecord(cache, fileName, read) != 0) {
        return FileError;
    }
    return kProducers[fieldIndex](cache.record, unitIndex, maxlen, fieldValue);
}

}  // namespace cdafields
