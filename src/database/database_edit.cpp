#include "database/database_edit.h"

#include <algorithm>
#include <string_view>

#include "database/section_place.h"
#include "profile/profile_scan.h"

namespace cdafields::database {

namespace {

bool IsBlank(char c) {
    return IsProfileBlank(static_cast<unsigned char>(c));
}

bool IsLineBreak(char c) {
    return IsProfileLineBreak(static_cast<unsigned char>(c));
}

// The file's first line end, or `fallback` when it has none.
std::string FirstLineEnd(std::string_view text, const std::string& fallback) {
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos) {
        return fallback;
    }
    if (text[at] == '\r') {
        return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
    }
    return "\n";
}

// Where the lines of the section in [begin, end) stop that a replacement takes: after the line
// end of its last line that is neither blank nor a comment (";" or "#" first), so that the
// blank lines and comments before the next section stay.
std::size_t EndOfContent(std::string_view text, std::size_t begin, std::size_t end) {
    std::size_t contentEnd = begin;
    std::size_t line = begin;
    while (line < end) {
        std::size_t next = line;
        while (next < end && !IsLineBreak(text[next])) {
            ++next;
        }
        std::size_t first = line;
        while (first < next && IsBlank(text[first])) {
            ++first;
        }
        // The line with its line end (CR LF counts as one).
        std::size_t after = next;
        if (after < end && text[after] == '\r' && after + 1 < end && text[after + 1] == '\n') {
            ++after;
        }
        after = after < end ? after + 1 : end;
        if (first < next && text[first] != ';' && text[first] != '#') {
            contentEnd = after;
        }
        line = after;
    }
    return contentEnd;
}

// Whether the text's last line has no line end.
bool OpenLastLine(std::string_view text) {
    return !text.empty() && !IsLineBreak(text.back());
}

}  // namespace

Edit EditDatabase(const std::optional<std::string>& old, const DiscSection& section,
                  const EditRules& rules) {
    Edit edit;
    static const std::string kNoFile;
    const std::string& bytes = old ? *old : kNoFile;
    const bool fresh = !old.has_value();
    edit.encoding = fresh ? rules.fresh : DetectEncoding(bytes, rules.unmarked);
    const std::size_t mark = fresh ? 0 : MarkLength(edit.encoding);
    const std::size_t unit = UnitSize(edit.encoding);
    // The section would go one byte out of step with every character after the odd one, and
    // no way of adding it keeps that byte and is read back.
    if ((bytes.size() - mark) % unit != 0) {
        edit.outcome = Edit::Outcome::kOddLength;
        return edit;
    }
    // A byte file is scanned where it lies; only UTF-16 needs a text of its own.
    std::string converted;
    if (unit != 1) {
        converted = ScanText(bytes, edit.encoding);
    }
    const char* const text = unit == 1 ? bytes.data() + mark : converted.data();
    const std::size_t length = unit == 1 ? bytes.size() - mark : converted.size();
    const std::string_view scanned(text, length);

    ProfileSectionPlace place;
    const bool found = FindProfileSection(reinterpret_cast<const unsigned char*>(text), length,
                                          section.serial.c_str(), place);
    if (found && !rules.replace) {
        edit.outcome = Edit::Outcome::kExists;
        return edit;
    }
    const std::string lineEnd = FirstLineEnd(scanned, rules.lineEnd);
    std::string sectionText = SectionText(section, lineEnd);
    std::size_t begin = length;
    std::size_t end = length;
    if (found) {
        begin = static_cast<std::size_t>(place.begin);
        end = EndOfContent(scanned, begin, static_cast<std::size_t>(place.end));
    } else if (OpenLastLine(scanned)) {
        sectionText = lineEnd + sectionText;
    }

    std::string encoded;
    if (!EncodeText(sectionText, edit.encoding, rules.ansi, encoded, edit.unfit)) {
        if (!fresh || edit.encoding != DatabaseEncoding::kAnsi) {
            edit.outcome = Edit::Outcome::kUnfit;
            return edit;
        }
        // A new file on Windows holds what the code page cannot in UTF-16, which the
        // platform's service reads as well.
        edit.encoding = DatabaseEncoding::kUtf16Le;
        edit.unfit.clear();
        EncodeText(sectionText, edit.encoding, rules.ansi, encoded, edit.unfit);
    }
    const std::size_t head = std::min(bytes.size(), mark + begin * unit);
    const std::size_t tail = std::min(bytes.size(), mark + end * unit);
    edit.bytes = fresh ? MarkBytes(edit.encoding) : std::string();
    edit.bytes.reserve(edit.bytes.size() + head + encoded.size() + (bytes.size() - tail));
    edit.bytes.append(bytes, 0, head).append(encoded).append(bytes, tail, std::string::npos);
    edit.outcome = found ? Edit::Outcome::kReplaced : Edit::Outcome::kAdded;
    return edit;
}

}  // namespace cdafields::database
