/*
 * Compares the plugin's answers for a file with those of a small model that decodes the same bytes
 * itself. Head copies the record, Expected turns a query into the result code and bytes it must
 * give, and CheckTrackFile runs the queries in two passes, before and after the file is deleted.
 * The queries are drawn once, ahead of both passes, since the second compares its whole buffers
 * with the first one's. The first difference ends the check with a text that describes it.
 */
#include "track_file_checks.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "guarded_buffer.h"

namespace fuzz_checks {

namespace {

using testing_support::GuardedBuffer;

using namespace cdafields;

// The record as the format lays it out, read straight from the bytes.
struct Head {
    std::uint8_t bytes[44] = {};
    bool valid = false;

    Head(const std::uint8_t* data, std::size_t size) {
        if (size > 0) {  // an empty input may come with no data pointer at all
            // Bytes past the input's end stay zero, so a file of 16 to 43 bytes with the right
            // header is still valid and its absent fields read as 0.
            std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
        }
        valid = size >= 16 && std::memcmp(bytes, "RIFF", 4) == 0 &&
                std::memcmp(bytes + 8, "CDDAfmt ", 8) == 0;
    }
    std::uint32_t U32(int at) const {
        return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
               std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
    }
    std::int32_t S16(int at) const {
        // The cast brings in the sign before the value is widened: bytes FF FF give -1, not 65535.
        return static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8);
    }
    std::int32_t S32(int at) const { return static_cast<std::int32_t>(U32(at)); }
};

// What one query must answer: the result and exactly the bytes written at the buffer's start.
struct Answer {
    std::int32_t result;
    std::string written;
};

std::string Format(const char* format, unsigned a, unsigned b = 0, unsigned c = 0, unsigned d = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

std::string LittleEndian(std::uint64_t value, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    }
    return bytes;
}

// The text rule: at most min(260, maxlen) - 1 characters and a NUL, nothing for maxlen <= 0.
Answer Text(const std::string& text, std::int32_t maxlen) {
    // A maxlen of 5 cuts 00:02.00 to 00:0 and a NUL, and a maxlen of 1 leaves the NUL alone.
    const std::int64_t capacity = maxlen < 260 ? maxlen : 260;
    if (capacity <= 0) {
        return {String, ""};
    }
    return {String, text.substr(0, static_cast<std::size_t>(capacity - 1)) + '\0'};
}

// Rounds numerator / divisor to the nearest integer, ties to the even one, by floor division
// (the library works on magnitudes; two routes to one answer).
std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t divisor) {
    std::int64_t quotient = numerator / divisor;
    std::int64_t remainder = numerator % divisor;
    // C++ division cuts towards zero, so a negative remainder is moved to the floor first. For
    // -75264 / 1024 that turns -73 and -512 into -74 and 512, a tie that stays at the even -74.
    if (remainder < 0) {
        quotient -= 1;
        remainder += divisor;
    }
    if (2 * remainder > divisor || (2 * remainder == divisor && quotient % 2 != 0)) {
        quotient += 1;
    }
    return quotient;
}

// Unit 3 shows the record's own sector count and not one worked out from the time bytes, so the
// two may disagree in an input. In unit 1 a minute byte of 75 is shown as hour 1, minute 15.
Answer MsfText(const Head& head, int msfAt, int sectorsAt, std::int32_t unit, std::int32_t maxlen) {
    const unsigned frame = head.bytes[msfAt], second = head.bytes[msfAt + 1],
                   minute = head.bytes[msfAt + 2];
    switch (unit) {
        case 0:
            return Text(Format("%02u:%02u.%02u", minute, second, frame), maxlen);
        case 1:
            return Text(Format("%u:%02u:%02u.%02u", minute >= 60 ? 1 : 0,
                               minute >= 60 ? minute % 60 : minute, second, frame),
                        maxlen);
        case 2:
            return Text(Format("%02u:%02u", minute, second), maxlen);
        case 3:
            return Text(std::to_string(head.S32(sectorsAt)), maxlen);
        default:
            return {NoSuchField, ""};
    }
}

// Three 16-bit numbers, six bytes in all: hour, minute and second. The frame has no place here,
// and neither unit nor maxlen changes the answer.
Answer MsfTime(const Head& head, int msfAt) {
    const unsigned second = head.bytes[msfAt + 1], minute = head.bytes[msfAt + 2];
    const unsigned hour = minute >= 60 ? 1 : 0;
    return {Time, LittleEndian(hour, 2) + LittleEndian(minute >= 60 ? minute % 60 : minute, 2) +
                      LittleEndian(second, 2)};
}

Answer AudioSize(const Head& head, std::int32_t unit) {
    // Widened before the multiplication, as 32 bits would overflow from 913046 sectors on.
    const std::int64_t bytes = std::int64_t{head.S32(32)} * 2352;
    const std::int64_t divisors[] = {1, 1024, 1024 * 1024};
    if (unit < 0 || unit > 2) {
        return {NoSuchField, ""};
    }
    return {Numeric64,
            LittleEndian(static_cast<std::uint64_t>(RoundHalfEven(bytes, divisors[unit])), 8)};
}

// The model; field 8 is left to the caller, whose answer depends on the database.
Answer Expected(const Head& head, std::int32_t field, std::int32_t unit, std::int32_t maxlen) {
    // The order decides which error wins. An unknown field is NoSuchField even for a bad file,
    // while a bad file is FileError even for a unit the field lacks, because units are looked at
    // last.
    if (field < 0 || field > 8) {
        return {NoSuchField, ""};
    }
    if (!head.valid) {
        return {FileError, ""};
    }
    switch (field) {
        case 0:
            return Text(Format("%X", head.U32(24)), maxlen);
        case 1:
            return {Numeric32, LittleEndian(static_cast<std::uint32_t>(head.S16(20)), 4)};
        case 2:
            return {Numeric32, LittleEndian(static_cast<std::uint32_t>(head.S16(22)), 4)};
        case 3:
            return MsfText(head, 36, 28, unit, maxlen);
        case 4:
            return MsfTime(head, 36);
        case 5:
            return MsfText(head, 40, 32, unit, maxlen);
        case 6:
            return MsfTime(head, 40);
        case 7:
            return AudioSize(head, unit);
        default:
            return {unit < 0 || unit > 3 ? NoSuchField : FieldEmpty, ""};
    }
}

// A small deterministic generator, seeded from the input so a run can be replayed.
class Draw {
  public:
    Draw(const std::uint8_t* data, std::size_t size) : state_(14695981039346656037ull) {
        // Each byte is mixed into the state in turn, so equal inputs draw equal queries. With size
        // 0 the pointer is not read.
        for (std::size_t i = 0; i < size; ++i) {
            state_ = (state_ ^ data[i]) * 1099511628211ull;
        }
    }
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::int32_t Maxlen() {
        static constexpr std::int32_t kEdges[] = {INT_MIN, -1, 0,  1,  2,   3,   4,   5,
                                                  8,       9,  12, 13, 259, 260, 261, INT_MAX};
        const std::uint64_t r = Next();
        // The low bit chooses between the edge list and a plain value from 0 to 299, and the bits
        // above it pick within the choice, so one draw serves both.
        return (r & 1) != 0 ? kEdges[(r >> 1) % 16] : static_cast<std::int32_t>((r >> 1) % 300);
    }
    std::int32_t Flags() { return static_cast<std::int32_t>(Next()); }

  private:
    std::uint64_t state_;
};

struct Call {
    std::int32_t field, unit, maxlen, flags;
};

std::string Hex(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += Format(" %02X", bytes[i]);
    }
    return text;
}

std::string Describe(const char* pass, const Call& call, std::int32_t result,
                     const GuardedBuffer& buffer, const Answer& want) {
    return std::string(pass) + ": field " + std::to_string(call.field) + " unit " +
           std::to_string(call.unit) + " maxlen " + std::to_string(call.maxlen) + " answered " +
           std::to_string(result) + " with" + Hex(buffer.at(0), 16) + "...; expected " +
           std::to_string(want.result) + " with" +
           Hex(reinterpret_cast<const std::uint8_t*>(want.written.data()), want.written.size()) +
           " and nothing else written";
}

bool WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

}  // namespace

std::string CheckTrackFile(ContentGetValueFn getValue, const std::string& folder,
                           const std::uint8_t* data, std::size_t size) {
    const Head head(data, size);
    const std::string input = folder + "/input.cda";
    const std::string reset = folder + "/reset.cda";

    // Another valid file first, so that the input is read whatever the cache held before.
    if (access(reset.c_str(), F_OK) != 0) {
        // These 16 bytes are just enough to count as valid. The missing serial reads as zero,
        // hence the 0 awaited below. The file stays in the folder, and later calls use it again.
        static const std::uint8_t kReset[16] = {'R', 'I', 'F', 'F', 36,  0,   0,   0,
                                                'C', 'D', 'D', 'A', 'f', 'm', 't', ' '};
        if (!WriteFile(reset, kReset, sizeof kReset)) {
            return "cannot write " + reset;
        }
    }
    GuardedBuffer resetValue(300);
    // The input has the same path whenever the folder is the same, so a record cached from an
    // earlier input could otherwise answer for this one.
    if (getValue(reset.c_str(), 0, 0, resetValue.data(), 260, 0) != String ||
        resetValue.Text() != "0") {
        return "the reset file did not answer its serial";
    }
    if (!WriteFile(input, data, size)) {
        return "cannot write " + input;
    }

    Draw draw(data, size);
    std::vector<Call> calls;
    // Eleven fields by six units give 66 queries. maxlen and flags are stored with each, so both
    // passes ask exactly the same, and the braces fix the order of the two draws.
    for (std::int32_t field = -1; field <= 9; ++field) {
        for (std::int32_t unit = -1; unit <= 4; ++unit) {
            calls.push_back({field, unit, draw.Maxlen(), draw.Flags()});
        }
    }

    // Each answer of the first pass, as the whole buffer, for the second to match.
    std::vector<std::string> first;
    for (const char* pass : {"reading the file", "once the file is gone"}) {
        const bool again = !first.empty();
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const Call& call = calls[i];
            // A fresh buffer for each query keeps one answer's bytes from passing for the next
            // one's. At 300 bytes it is larger than the 260 a text may take, which leaves room to
            // see a longer write.
            GuardedBuffer buffer(300);
            const std::int32_t result = getValue(input.c_str(), call.field, call.unit,
                                                 buffer.data(), call.maxlen, call.flags);
            Answer want = Expected(head, call.field, call.unit, call.maxlen);
            // The model calls field 8 empty, yet the machine's database may hold this disc, so a
            // text is accepted too. The expected bytes are then taken from the buffer itself, up
            // to the first NUL within the allowed room. Without a NUL there the expected text is
            // empty, and whatever was written counts as a difference.
            if (head.valid && call.field == 8 && want.result == FieldEmpty && result == String) {
                // A database entry: any text, delivered by the text rule.
                const std::int64_t capacity = call.maxlen < 260 ? call.maxlen : 260;
                const std::size_t room = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
                const void* nul = std::memchr(buffer.at(0), 0, room);
                const std::size_t length =
                    nul != nullptr ? static_cast<const std::uint8_t*>(nul) - buffer.at(0) + 1 : 0;
                want = {String, std::string(reinterpret_cast<const char*>(buffer.at(0)), length)};
            }
            if (result != want.result ||
                std::memcmp(buffer.at(0), want.written.data(), want.written.size()) != 0 ||
                !buffer.OnlyWrote(want.written.size())) {
                return Describe(pass, call, result, buffer, want);
            }
            // Keeps the bytes past the answer as well, and holds a database text to its first
            // wording, which the model alone cannot do.
            const std::string seen = std::to_string(result) + ":" +
                                     std::string(reinterpret_cast<const char*>(buffer.at(0)),
                                                 static_cast<std::size_t>(buffer.size()));
            if (again && seen != first[i]) {
                return std::string(pass) + ": field " + std::to_string(call.field) + " unit " +
                       std::to_string(call.unit) + " answered otherwise than the first time";
            }
            if (!again) {
                first.push_back(seen);
            }
        }
        // With the file gone, a valid record can only be answered from memory in the second pass.
        // An early return above leaves the input in place, and the next call with this folder
        // overwrites it.
        if (!again && std::remove(input.c_str()) != 0) {
            return "cannot remove " + input;
        }
    }
    return "";
}

}  // namespace fuzz_checks
