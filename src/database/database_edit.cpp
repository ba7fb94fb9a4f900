#include "database/database_edit.h"

#include "profile/profile_reader.h"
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
std::string FirstLineEnd(const std::string& text, const std::string& fallback) {
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string::npos) {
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
std::size_t EndOfContent(const std::string& text, std::size_t begin, std::size_t end) {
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
bool OpenLastLine(const std::string& text) {
    return !text.empty() && !IsLineBreak(text.back());
}

}  // namespace

Edit EditDatabase(const std::optional<std::string>& old, const DiscSection& section,
                  const EditRules& rules) {
    Edit edit;
    const std::string bytes = old.value_or(std::string());
    const bool fresh = !old.has_value();
    edit.encoding = fresh ? rules.fresh : DetectEncoding(bytes, rules.unmarked);
    const std::string text = ScanText(bytes, edit.encoding);

    ProfileSectionPlace place;
    const bool found = FindProfileSection(reinterpret_cast<const unsigned char*>(text.data()),
                                          text.size(), section.serial.c_str(), place);
    if (found && !rules.replace) {
        edit.outcome = Edit::Outcome::kExists;
        return edit;
    }
    const std::string lineEnd = FirstLineEnd(text, rules.lineEnd);
    std::string sectionText = SectionText(section, lineEnd);
    std::size_t begin = text.size();
    std::size_t end = text.size();
    if (found) {
        begin = static_cast<std::size_t>(place.begin);
        end = EndOfContent(text, begin, static_cast<std::size_t>(place.end));
    } else if (OpenLastLine(text)) {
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
    const std::size_t mark = fresh ? 0 : MarkLength(edit.encoding);
    const std::size_t unit = UnitSize(edit.encoding);
    edit.bytes = (fresh ? MarkBytes(edit.encoding) : bytes.substr(0, mark + begin * unit)) +
                 encoded + bytes.substr(std::min(bytes.size(), mark + end * unit));
    edit.outcome = found ? Edit::Outcome::kReplaced : Edit::Outcome::kAdded;
    return edit;
}

}  // namespace cdafields::database
