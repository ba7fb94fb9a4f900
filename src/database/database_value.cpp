#include "database/database_value.h"

#include "profile/profile_scan.h"

namespace cdafields::database {

namespace {

bool IsBlank(char c) {
    return IsProfileBlank(static_cast<unsigned char>(c));
}

// A C0 control character or DEL: no reader shows one as a character, and the ones a terminal
// acts on (ESC, BEL) would act on it wherever the database's lines are shown.
bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

}  // namespace

std::string DatabaseValue(const std::string& title) {
    std::string value;
    value.reserve(title.size() + 2);
    for (std::size_t i = 0; i < title.size(); ++i) {
        const char c = title[i];
        if (c == '\r' && i + 1 < title.size() && title[i + 1] == '\n') {
            continue;  // the LF of the pair gives its one blank
        }
        value += IsControl(c) ? ' ' : c;
    }
    std::size_t begin = 0;
    std::size_t end = value.size();
    while (begin < end && IsBlank(value[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(value[end - 1])) {
        --end;
    }
    value = value.substr(begin, end - begin);
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()) {
        return '"' + value + '"';
    }
    return value;
}

}  // namespace cdafields::database
