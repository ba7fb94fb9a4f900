/*
 * Tells which encoding a database file's bytes are in and turns UTF-8 section text into that
 * encoding, so that an edit can splice new bytes among the old. DetectEncoding picks the encoding
 * from the byte-order mark, and the other functions take that answer as their argument. ScanText
 * gives the reader's scan one char for each code unit, so a position found there, times UnitSize,
 * plus MarkLength, is a byte offset in the file. EncodeText produces the bytes to insert, without
 * a mark; MarkBytes supplies that for a new file.
 */
#include "database/database_encoding.h"

#include "profile/profile_decoder.h"
#include "text/utf8_sequence.h"

namespace cdafields::database {

namespace {

bool IsUtf16(DatabaseEncoding encoding) {
    return encoding == DatabaseEncoding::kUtf16Le || encoding == DatabaseEncoding::kUtf16Be;
}

void PutUnit(unsigned unit, bool little, std::string& out) {
    const auto high = static_cast<char>(unit >> 8 & 0xFF);
    const auto low = static_cast<char>(unit & 0xFF);
    out += little ? low : high;
    out += little ? high : low;
}

// The code point of a well-formed sequence of `length` bytes.
unsigned CodePoint(const unsigned char* p, std::size_t length) {
    // Indexed by sequence length, 1 to 4: each mask strips the length bits from the lead byte. For
    // E2 82 AC, 0xE2 & 0x0F is 2, and the two later bytes bring it to 0x82, then 0x20AC.
    static const unsigned kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    unsigned code = p[0] & kLeadMask[length];
    for (std::size_t i = 1; i < length; ++i) {
        code = code << 6 | (p[i] & 0x3F);
    }
    return code;
}

void EncodeUtf16(const std::string& utf8, bool little, std::string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p != end) {
        const Utf8Sequence sequence = NextUtf8Sequence(p, static_cast<std::size_t>(end - p));
        // Ill-formed input becomes U+FFFD instead of failing, so UTF-16 output has no unfit
        // character.
        const unsigned code = sequence.wellFormed ? CodePoint(p, sequence.length) : 0xFFFD;
        if (code >= 0x10000) {
            // Beyond 16 bits a surrogate pair is needed, high half first in either byte order:
            // U+1F600 leaves 0xF600, which gives D83D and DE00.
            PutUnit(0xD800 + ((code - 0x10000) >> 10), little, out);
            PutUnit(0xDC00 + ((code - 0x10000) & 0x3FF), little, out);
        } else {
            PutUnit(code, little, out);
        }
        p += sequence.length;
    }
}

}  // namespace

const char* EncodingName(DatabaseEncoding encoding) {
    switch (encoding) {
        case DatabaseEncoding::kUtf8:
            return "UTF-8";
        case DatabaseEncoding::kUtf8WithMark:
            return "UTF-8 with a byte-order mark";
        case DatabaseEncoding::kAnsi:
            return "the ANSI code page";
        case DatabaseEncoding::kUtf16Le:
            return "UTF-16LE";
        case DatabaseEncoding::kUtf16Be:
            break;
    }
    return "UTF-16BE";
}

// `unmarked` decides for a file without a mark, an empty one included; kAnsi can come only from
// there, as no mark stands for it.
DatabaseEncoding DetectEncoding(const std::string& bytes, DatabaseEncoding unmarked) {
    const auto* first = reinterpret_cast<const unsigned char*>(bytes.data());
    switch (ProfileMarkOf(first, bytes.size() < 3 ? bytes.size() : 3)) {
        case ProfileMark::kUtf16Le:
            return DatabaseEncoding::kUtf16Le;
        case ProfileMark::kUtf16Be:
            return DatabaseEncoding::kUtf16Be;
        case ProfileMark::kUtf8:
            return DatabaseEncoding::kUtf8WithMark;
        case ProfileMark::kNone:
            break;
    }
    return unmarked;
}

std::size_t MarkLength(DatabaseEncoding encoding) {
    return MarkBytes(encoding).size();
}

std::string MarkBytes(DatabaseEncoding encoding) {
    switch (encoding) {
        case DatabaseEncoding::kUtf8WithMark:
            return "\xEF\xBB\xBF";
        case DatabaseEncoding::kUtf16Le:
            return "\xFF\xFE";
        case DatabaseEncoding::kUtf16Be:
            return "\xFE\xFF";
        default:
            break;
    }
    return std::string();
}

std::size_t UnitSize(DatabaseEncoding encoding) {
    return IsUtf16(encoding) ? 2 : 1;
}

// `bytes` must start with the encoding's mark, whose length is skipped without a check.
std::string ScanText(const std::string& bytes, DatabaseEncoding encoding) {
    const std::size_t mark = MarkLength(encoding);
    if (!IsUtf16(encoding)) {
        return bytes.substr(mark);
    }
    // An odd last byte is a unit of its own, as the reader takes it.
    const bool little = encoding == DatabaseEncoding::kUtf16Le;
    std::string text;
    text.reserve((bytes.size() - mark + 1) / 2);
    for (std::size_t i = mark; i < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const unsigned second = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const unsigned unit =
            i + 1 < bytes.size() ? (little ? first | second << 8 : first << 8 | second) : first;
        text += unit < 0x80 ? static_cast<char>(unit) : '\x80';
    }
    return text;
}

bool EncodeText(const std::string& utf8, DatabaseEncoding encoding, const AnsiEncoder* ansi,
                std::string& out, std::string& unfit) {
    out.clear();
    switch (encoding) {
        case DatabaseEncoding::kUtf16Le:
        case DatabaseEncoding::kUtf16Be:
            EncodeUtf16(utf8, encoding == DatabaseEncoding::kUtf16Le, out);
            return true;
        case DatabaseEncoding::kAnsi:
            if (ansi == nullptr) {
                unfit = "(no ANSI code page here)";
                return false;
            }
            return ansi->Encode(utf8, out, unfit);
        default:
            break;
    }
    out = utf8;
    return true;
}

}  // namespace cdafields::database
