#include "reference_profile_reader.h"

#include <vector>

namespace fuzz_checks {

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1a';
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

std::string Trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsWhiteSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsWhiteSpace(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::string UpToFirstNul(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

// A name or a value from the file: trimmed, then ended at its first NUL.
std::string Cleaned(const std::string& text) {
    return UpToFirstNul(Trimmed(text));
}

char Folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Folded(a[i]) != Folded(b[i])) {
            return false;
        }
    }
    return true;
}

void AppendUtf8(unsigned codePoint, std::string& out) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | codePoint >> 6);
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | codePoint >> 12);
        out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | codePoint >> 18);
        out += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// UTF-16 from byte 2 on: code units of two bytes, an odd last byte a unit of its own value,
// pairs of surrogates joined, any other surrogate U+FFFD.
std::string FromUtf16(const std::string& bytes, bool littleEndian) {
    std::vector<unsigned> units;
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
        const unsigned first = static_cast<unsigned char>(bytes[i]);
        if (i + 1 == bytes.size()) {
            units.push_back(first);
            break;
        }
        const unsigned second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(littleEndian ? first | second << 8 : first << 8 | second);
    }
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const unsigned unit = units[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00), text);
            ++i;
        } else if (high || low) {
            AppendUtf8(0xFFFD, text);
        } else {
            AppendUtf8(unit, text);
        }
    }
    return text;
}

bool StartsWith(const std::string& bytes, const char* mark) {
    return bytes.compare(0, std::char_traits<char>::length(mark), mark) == 0;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += text[i];
        }
    }
    lines.push_back(line);  // the last line, with or without its line end
    return lines;
}

// One line of the file as the rules see it.
struct Line {
    bool header = false;
    std::string name;  // a header's section name, or a key line's key
    bool hasValue = false;
    std::string value;
};

Line Parse(const std::string& text) {
    Line line;
    const std::string trimmed = Trimmed(text);
    const std::size_t close = trimmed.rfind(']');
    if (!trimmed.empty() && trimmed[0] == '[' && close != std::string::npos && close > 0) {
        line.header = true;
        line.name = Cleaned(trimmed.substr(1, close - 1));
        return line;
    }
    const std::size_t equals = text.find('=');
    line.name = Cleaned(text.substr(0, equals));
    if (equals != std::string::npos) {
        line.hasValue = true;
        line.value = Cleaned(text.substr(equals + 1));
    }
    return line;
}

// `text` without a last UTF-8 character that is not whole, read from the front.
std::string WithoutBrokenEnd(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (at + length > text.size()) {
            return text.substr(0, at);
        }
        at += length;
    }
    return text;
}

// The text cut to the destination, with the quote rule as the platform applies it: the text
// after the opening quote is cut first, and then its last character dropped as the closing
// quote, unless the cut took the closing quote and a character more. Text converted from
// UTF-16 is never cut inside a character.
ProfileAnswer Deliver(const std::string& text, std::int32_t destinationSize, bool converted) {
    if (destinationSize <= 0) {
        return {0, ""};
    }
    const std::size_t room = static_cast<std::size_t>(destinationSize) - 1;
    std::string out;
    if (text.size() >= 2 && IsQuote(text[0]) && text.back() == text[0]) {
        const std::string afterOpening = text.substr(1);
        out = afterOpening.substr(0, room);
        if (afterOpening.size() <= static_cast<std::size_t>(destinationSize) && !out.empty()) {
            out.pop_back();
        }
    } else {
        out = text.substr(0, room);
    }
    if (converted) {
        out = WithoutBrokenEnd(out);
    }
    return {static_cast<std::int32_t>(out.size()), out};
}

std::string WithoutTrailingSpaces(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

}  // namespace

std::string ReferenceProfileText(const std::string& bytes) {
    if (StartsWith(bytes, "\xff\xfe")) {
        return FromUtf16(bytes, true);
    }
    if (StartsWith(bytes, "\xfe\xff")) {
        return FromUtf16(bytes, false);
    }
    if (StartsWith(bytes, "\xef\xbb\xbf")) {
        return bytes.substr(3);
    }
    return bytes;
}

ProfileAnswer ReferenceProfileString(const std::string& bytes, const std::string& section,
                                     const std::string& key, const std::string& defaultText,
                                     std::int32_t destinationSize) {
    const std::string wantedSection = Trimmed(section);
    const std::string wantedKey = Trimmed(key);

    // The sections in file order, each with its lines; the lines before the first header are
    // the section with the empty name.
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };
    std::vector<Section> sections(1);
    for (const std::string& text : Lines(ReferenceProfileText(bytes))) {
        if (Trimmed(text).empty()) {
            continue;  // a blank line is no line at all
        }
        const Line line = Parse(text);
        if (line.header) {
            sections.push_back({line.name, {}});
        } else {
            sections.back().lines.push_back(line);
        }
    }

    // Only the first section of the name is searched, and in it only the first line of the key.
    const Line* found = nullptr;
    for (const Section& candidate : sections) {
        if (SameName(candidate.name, wantedSection)) {
            for (const Line& line : candidate.lines) {
                if (SameName(line.name, wantedKey)) {
                    found = &line;
                    break;
                }
            }
            break;
        }
    }

    if (found != nullptr && found->hasValue) {
        const bool converted = StartsWith(bytes, "\xff\xfe") || StartsWith(bytes, "\xfe\xff");
        return Deliver(found->value, destinationSize, converted);
    }
    return Deliver(WithoutTrailingSpaces(defaultText), destinationSize, false);
}

ProfileAnswer ReferenceDefaultOnly(const std::string& defaultText, std::int32_t destinationSize) {
    if (destinationSize <= 0) {
        return {0, ""};
    }
    const std::string text =
        WithoutTrailingSpaces(defaultText).substr(0, static_cast<std::size_t>(destinationSize) - 1);
    return {static_cast<std::int32_t>(text.size()), text};
}

}  // namespace fuzz_checks
