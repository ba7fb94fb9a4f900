#include "profile/profile_reader.h"

#include <cstring>

#include "profile/profile_answer.h"
#include "profile/profile_decoder.h"
#include "profile/profile_scan.h"

namespace cdafields {

namespace {

bool IsQuote(unsigned char c) {
    return c == '"' || c == '\'';
}

// The length of the default text without its trailing spaces.
std::size_t DefaultLength(const char* defaultText) {
    std::size_t length = std::strlen(defaultText);
    while (length > 0 && defaultText[length - 1] == ' ') {
        --length;
    }
    return length;
}

// Ends the text whose first min(length, capacity) bytes are at `destination` by the quote
// rule and the cut, and answers how many characters it keeps.
std::int32_t FinishText(unsigned char* destination, std::size_t capacity, std::uint64_t length,
                        unsigned char last) {
    const std::size_t room = capacity - 1;
    std::size_t count;
    if (length >= 2 && IsQuote(destination[0]) && last == destination[0]) {
        // The text after the opening quote, cut to the room, then without its last character,
        // which is the closing quote unless the cut took it.
        const std::uint64_t afterOpening = length - 1;
        count = afterOpening < room ? static_cast<std::size_t>(afterOpening) : room;
        std::memmove(destination, destination + 1, count);
        if (afterOpening <= capacity && count > 0) {
            --count;
        }
    } else {
        count = length < room ? static_cast<std::size_t>(length) : room;
    }
    destination[count] = '\0';
    return static_cast<std::int32_t>(count);
}

}  // namespace

std::int32_t ProfileDefaultOnly(const char* defaultText, char* destination,
                                std::int32_t destinationSize) {
    if (destinationSize <= 0) {
        return 0;
    }
    const std::size_t length = DefaultLength(defaultText);
    const auto room = static_cast<std::size_t>(destinationSize) - 1;
    const std::size_t count = length < room ? length : room;
    std::memcpy(destination, defaultText, count);
    destination[count] = '\0';
    return static_cast<std::int32_t>(count);
}

std::int32_t ReadProfileString(ProfileByteSource& source, const char* section, const char* key,
                               const char* defaultText, char* destination,
                               std::int32_t destinationSize, unsigned char* work,
                               std::size_t workSize) {
    if (destinationSize <= 0) {
        return 0;
    }
    if (workSize < kProfileWorkMinimum) {
        return ProfileDefaultOnly(defaultText, destination, destinationSize);
    }
    const auto capacity = static_cast<std::size_t>(destinationSize);
    const auto out = reinterpret_cast<unsigned char*>(destination);
    ProfileDecoder decoder(source, work, workSize);
    ProfileScan scan(TrimmedProfileName(section), TrimmedProfileName(key), out, capacity);
    for (bool reading = true; reading;) {
        TextSpan span{};
        switch (decoder.Next(span)) {
            case ProfileDecoder::Step::Failed:
                return ProfileDefaultOnly(defaultText, destination, destinationSize);
            case ProfileDecoder::Step::End:
                scan.Finish();
                reading = false;
                break;
            case ProfileDecoder::Step::Text:
                reading = scan.Scan(span.begin, span.end);
                break;
        }
    }
    return AnswerOfScan(scan, defaultText, out, capacity);
}

std::int32_t AnswerOfScan(const ProfileScan& scan, const char* defaultText,
                          unsigned char* destination, std::size_t capacity) {
    if (scan.outcome() == ProfileScan::Outcome::Value) {
        return FinishText(destination, capacity, scan.valueLength(), scan.valueLast());
    }
    return DefaultAnswer(defaultText, destination, capacity);
}

std::int32_t DefaultAnswer(const char* defaultText, unsigned char* destination,
                           std::size_t capacity) {
    const std::size_t length = DefaultLength(defaultText);
    std::memmove(destination, defaultText, length < capacity ? length : capacity);
    return FinishText(destination, capacity, length,
                      length > 0 ? static_cast<unsigned char>(defaultText[length - 1]) : 0);
}

}  // namespace cdafields
