/*
 * Writes what a run found as tab-separated records, one for each matched release and one for the
 * outcome. Free text passes through LineField, which replaces ill-formed UTF-8 before it escapes,
 * so EscapedLength can rely on whole characters. A candidate holds only indexes into the source's
 * releases and their media, so the match and the source must stay together.
 */
#include "disc_command/disc_lines.h"

#include <cstddef>

#include "output/json_document.h"

namespace cdainfo {

namespace {

namespace titles = cdafields::titles;

void AppendHexByte(std::string& out, unsigned char byte) {
    static const char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

// How many bytes from `at` of well-formed UTF-8 are written as `\xHH`: 1 for a C0 control or
// DEL, 2 for a C1 control (C2 80 to C2 9F), 3 for U+2028 and U+2029 (E2 80 A8, E2 80 A9); 0
// for a character that stands.
std::size_t EscapedLength(const std::string& text, std::size_t at) {
    // Past the end this gives 0, which fits none of the second and third byte ranges below, so
    // they need no length check. The cast keeps bytes from 0x80 up positive where char is signed.
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const unsigned char first = byte(at);
    if (first < 0x20 || first == 0x7F) {
        return 1;
    }
    if (first == 0xC2 && byte(at + 1) >= 0x80 && byte(at + 1) <= 0x9F) {
        return 2;
    }
    if (first == 0xE2 && byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9)) {
        return 3;
    }
    return 0;
}

}  // namespace

std::string LineField(const std::string& utf8) {
    const std::string text = Utf8OrReplacement(utf8);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t length = EscapedLength(text, i); length > 0) {
            // Each byte of the character gets its own escape: U+0085, stored as C2 85, becomes
            // \xC2\x85.
            for (std::size_t end = i + length; i < end; ++i) {
                AppendHexByte(out, static_cast<unsigned char>(text[i]));
            }
            continue;
        }
        // Doubling keeps a backslash typed in a title apart from an escape: the text \x09 becomes
        // \\x09, a real TAB \x09.
        if (text[i] == '\\') {
            out += '\\';
        }
        out += text[i++];
    }
    return out;
}

void PrintReleaseLines(std::ostream& out, const DiscTitles& found) {
    for (const titles::Candidate& c : found.match.candidates) {
        const titles::Release& release = found.source.releases[c.release];
        const titles::Medium& medium = release.media[c.medium];
        out << "release\t" << LineField(release.id) << '\t' << LineField(release.title) << '\t'
            << LineField(titles::CreditText(release.artist)) << '\t' << LineField(release.date)
            << '\t' << LineField(release.country) << '\t'
            << (medium.position > 0 ? medium.position : 1) << '/' << release.media.size() << '\t'
            << medium.trackCount << '\t' << OriginWord(found.origin) << '\n';
    }
}

void PrintOutcomeLine(std::ostream& out, const RunEnd& end) {
    out << "outcome\t" << end.status << '\t' << OutcomeWord(end.outcome) << '\t'
        << LineField(end.detail) << '\n';
}

}  // namespace cdainfo
