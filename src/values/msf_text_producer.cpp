/*
 * Formats a track's start or length as text in the layout the unit index picks. The two field
 * producers only choose which MSF and sector count to pass on; the shared body builds the text in
 * a local buffer and delivers it at a single point, where maxlen first matters.
 */
#include "base/constants.h"
#include "host/copy_to_host.h"
#include "host/value_writers.h"
#include "text/bounded_text.h"
#include "values/msf_producers.h"

namespace cdafields {

std::int32_t MsfTextProducer(MsfTime msf, std::int32_t sectors, std::int32_t unitIndex,
                             std::int32_t maxlen, void* fieldValue) {
    BoundedText<kTextCapacity> text;
    switch (unitIndex) {
        case 0:  // Red Book, mm:ss.ff; the minute as stored, however large
            text.Append(DigitsText(msf.minute, 2)).Append(":").Append(DigitsText(msf.second, 2));
            text.Append(".").Append(DigitsText(msf.frame, 2));
            break;
        case 1: {  // full, h:mm:ss.ff
            // Minute 75, second 30, frame 12 reads 1:15:30.12 here but 75:30.12 in unit 0.
            const HourMinute split = HourSplit(msf.minute);
            text.Append(DigitsText(split.hour, 1)).Append(":").Append(DigitsText(split.minute, 2));
            text.Append(":").Append(DigitsText(msf.second, 2));
            text.Append(".").Append(DigitsText(msf.frame, 2));
            break;
        }
        case 2:  // short, mm:ss; frames dropped, never carried
            text.Append(DigitsText(msf.minute, 2)).Append(":").Append(DigitsText(msf.second, 2));
            break;
        case 3:  // HSG, the sector count as stored
            // The one unit that reads sectors; the MSF is not checked against it.
            text.Append(DecimalText(sectors));
            break;
        default:
            // Returns before the delivery, so fieldValue stays as the caller left it.
            return NoSuchField;
    }
    DeliverValueText(text.c_str(), fieldValue, maxlen);
    return String;
}

std::int32_t StartTextProducer(const TrackRecord& record, std::int32_t unitIndex,
                               std::int32_t maxlen, void* fieldValue) {
    return MsfTextProducer(record.startMsf, record.startSector, unitIndex, maxlen, fieldValue);
}

std::int32_t LengthTextProducer(const TrackRecord& record, std::int32_t unitIndex,
                                std::int32_t maxlen, void* fieldValue) {
    return MsfTextProducer(record.lengthMsf, record.lengthSectors, unitIndex, maxlen, fieldValue);
}

}  // namespace cdafields
