#include "profile/profile_answer.h"

#include <cstring>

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

// `count` backed off to the start of the UTF-8 character the text's first `count` bytes end
// inside, if they do. Only for text the decoder wrote, which is UTF-8 throughout.
std::size_t WholeCharacters(const unsigned char* text, std::size_t count) {
    std::size_t lead = count;
    while (lead > 0 && (text[lead - 1] & 0xC0) == 0x80) {
        --lead;
    }
    if (lead == 0) {
        return count;
    }
    --lead;
    const unsigned char c = text[lead];
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return count - lead < length ? lead : count;
}

// Ends the text whose first min(length, capacity) bytes are at `destination` by the quote
// rule and the cut, and answers how many characters it keeps. A cut never splits a character
// of text the reader converted itself (`converted`); other text is cut by bytes, as the
// platform cuts it.
std::int32_t FinishText(unsigned char* destination, std::size_t capacity, std::uint64_t length,
                        unsigned char last, bool converted) {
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
    if (converted) {
        count = WholeCharacters(destination, count);
    }
    destination[count] = '\0';
    return static_cast<std::int32_t>(count);
}

// The default text as it stands, without trailing blanks and cut by bytes: the answer of a
// file that could not be read.
std::int32_t DefaultAsItStands(const char* defaultText, unsigned char* destination,
                               std::size_t capacity) {
    const std::size_t length = DefaultLength(defaultText);
    const std::size_t room = capacity - 1;
    const std::size_t count = length < room ? length : room;
    std::memcpy(destination, defaultText, count);
    destination[count] = '\0';
    return static_cast<std::int32_t>(count);
}

// The default text as the answer for a file without the section or the key.
std::int32_t DefaultAnswer(const char* defaultText, unsigned char* destination,
                           std::size_t capacity) {
    const std::size_t length = DefaultLength(defaultText);
    std::memmove(destination, defaultText, length < capacity ? length : capacity);
    return FinishText(destination, capacity, length,
                      length > 0 ? static_cast<unsigned char>(defaultText[length - 1]) : 0, false);
}

}  // namespace

std::int32_t FinishProfileAnswer(const ProfileScan& scan, ProfileText text, const char* defaultText,
                                 unsigned char* destination, std::size_t capacity) {
    if (text == ProfileText::Unread) {
        return DefaultAsItStands(defaultText, destination, capacity);
    }
    if (scan.outcome() == ProfileScan::Outcome::Value) {
        return FinishText(destination, capacity, scan.valueLength(), scan.valueLast(),
                          text == ProfileText::Converted);
    }
    return DefaultAnswer(defaultText, destination, capacity);
}

std::int32_t ProfileDefaultOnly(const char* defaultText, char* destination,
                                std::int32_t destinationSize) {
    if (destinationSize <= 0) {
        return 0;
    }
    return DefaultAsItStands(defaultText, reinterpret_cast<unsigned char*>(destination),
                             static_cast<std::size_t>(destinationSize));
}

}  // namespace cdafields
