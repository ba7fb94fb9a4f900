// The database layer: titles as lines of the CD player database, and the disc's section put
// into a file's bytes with every other byte kept, in the file's own encoding.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "database/database_edit.h"
#include "database/database_value.h"
#include "profile/profile_reader.h"
#include "profile_bytes.h"

namespace cdafields::database {
namespace {

using Outcome = Edit::Outcome;

// The rows fix an order: control characters become blanks, then the ends are trimmed, and only
// then are the quotes looked at. That is why 'x' between blanks still gets its pair. The reader
// takes the added pair off again, and the read-back test below relies on it.
TEST(DatabaseValue, WritesWhatTheReaderGivesBack) {
    const struct {
        const char* name;
        std::string title;
        std::string value;
    } cases[] = {
        {"plain", "Harbour Lights", "Harbour Lights"},
        {"characters that mean something only at a line's start", "[a]=b;c#d", "[a]=b;c#d"},
        {"double quotes at both ends are kept by a pair around them", "\"Live\"", "\"\"Live\"\""},
        {"single quotes too", "'Live'", "\"'Live'\""},
        {"two quotes alone", "\"\"", "\"\"\"\""},
        {"a quote at one end is safe as it is", "\"Live", "\"Live"},
        {"different quotes at the ends are safe", "'Live\"", "'Live\""},
        {"blanks and tabs at the ends go", " \t Live \t ", "Live"},
        {"quotes inside blanks are seen after the blanks go", "  'x'  ", "\"'x'\""},
        {"CR LF, CR and LF become one blank each", "a\r\nb\rc\nd", "a b c d"},
        {"a NUL becomes a blank", std::string("a\0b", 3), "a b"},
        {"ESC and BEL become blanks", "a\033[2Jb\ac", "a [2Jb c"},
        {"a TAB inside becomes a blank", "a\tb", "a b"},
        {"DEL and the last C0 control become blanks", "a\177b\037c", "a b c"},
        {"CR LF next to another control stays one blank", "a\r\n\033b", "a  b"},
        {"the first printable character and the last stand", " a~ ", "a~"},
        {"bytes from 0x80 up stand, C1 positions of code pages too", "\x80\x9B\xFF",
         "\x80\x9B\xFF"},
        {"a line break at an end goes with the blanks", "\r\nLive\n", "Live"},
        {"empty", "", ""},
        {"only blanks", " \t\x1A ", ""},
        {"UTF-8 passes", "Caf\xC3\xA9 \xE6\x97\xA5", "Caf\xC3\xA9 \xE6\x97\xA5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value, DatabaseValue(c.title)) << c.name;
    }
}

// The section of the example disc with two tracks.
DiscSection Section(const std::string& artist = "The Lanterns") {
    return {"8A0F2C1D", artist, "Lights", {"One", "Two"}};
}

// The whole section as expected in a file with LF line ends; the CR LF and UTF-16 expectations are
// derived from it. Two titles give numtracks=2 and the keys 0 and 1.
const std::string kSectionLf =
    "[8A0F2C1D]\nartist=The Lanterns\ntitle=Lights\nnumtracks=2\n0=One\n1=Two\n";

std::string Crlf(std::string text) {
    std::string out;
    for (const char c : text) {
        // Expects bare LF: a CR already there would end up doubled.
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

Edit Apply(const std::optional<std::string>& old, bool replace = false,
           EditRules rules = EditRules{}) {
    // The argument wins over whatever the caller's rules say about replacing.
    rules.replace = replace;
    return EditDatabase(old, Section(), rules);
}

TEST(EditDatabase, KeepsEveryByteOutsideTheSection) {
    // Mixed line ends, a comment, a line without a key and a control byte, none of which an edit
    // may tidy up. Its first line ends in LF, and so does the section added to it.
    const std::string others = "; my discs\n\n[11111111]\r\nartist=Other\r\n  odd line \x01\n";
    const struct {
        const char* name;
        std::optional<std::string> old;
        bool replace;
        Outcome outcome;
        std::string bytes;
    } cases[] = {
        {"no file", std::nullopt, false, Outcome::kAdded, kSectionLf},
        {"an empty file", std::string(), false, Outcome::kAdded, kSectionLf},
        {"appended after the others", others, false, Outcome::kAdded, others + kSectionLf},
        {"a last line without a line end gets one first", "[A]\nk=v", false, Outcome::kAdded,
         "[A]\nk=v\n" + kSectionLf},
        {"the file's CR LF line ends", "[A]\r\nk=v", false, Outcome::kAdded,
         "[A]\r\nk=v\r\n" + Crlf(kSectionLf)},
        {"a UTF-8 mark stays", "\xEF\xBB\xBF[A]\n", false, Outcome::kAdded,
         "\xEF\xBB\xBF[A]\n" + kSectionLf},
        {"the disc's section there already is left", "[8a0f2c1d]\nartist=Old\n", false,
         Outcome::kExists, ""},
        {"replaced between others, their comments and blank lines kept",
         "[A]\nk=v\n[8A0F2C1D]\nartist=Old\n0=Gone\n; about B\n\n[B]\nk=w", true,
         Outcome::kReplaced, "[A]\nk=v\n" + kSectionLf + "; about B\n\n[B]\nk=w"},
        {"replaced as the last, without a line end, its header's indent kept",
         "[A]\n [8A0F2C1D] \nartist=Old", true, Outcome::kReplaced, "[A]\n " + kSectionLf},
        {"only the first of two of its name is replaced",
         "[8A0F2C1D]\nartist=First\n[8A0F2C1D]\nartist=Second\n", true, Outcome::kReplaced,
         kSectionLf + "[8A0F2C1D]\nartist=Second\n"},
        {"a section of a longer name is another disc's", "[8A0F2C1D0]\nartist=x\n", false,
         Outcome::kAdded, "[8A0F2C1D0]\nartist=x\n" + kSectionLf},
        {"replace adds when there is none", others, true, Outcome::kAdded, others + kSectionLf},
    };
    // kExists comes with no bytes, so an empty result there does not mean an empty file. The case
    // of the hex digits does not matter, as 8a0f2c1d counts as the same disc. In a replacement
    // only the header and the entries go, and the comment and blank lines before the next header
    // stay.
    for (const auto& c : cases) {
        const Edit edit = Apply(c.old, c.replace);
        EXPECT_EQ(c.outcome, edit.outcome) << c.name;
        EXPECT_EQ(c.bytes, edit.bytes) << c.name;
    }
}

std::string Utf16(const std::string& ascii, bool little) {
    std::string out;
    for (const char c : ascii) {
        // Braces make a string of two characters; with parentheses the first would be taken as a
        // count. One unit per character with a zero high byte is right for ASCII alone.
        out += little ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return out;
}

TEST(EditDatabase, KeepsAUtf16FileUtf16) {
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "UTF-16LE" : "UTF-16BE");
        // The mark has no zero byte and can be a plain literal, while the texts below need their
        // length of 6 spelled out, or they would end at the first NUL.
        const std::string mark = little ? "\xFF\xFE" : "\xFE\xFF";
        // U+00E9 and a surrogate pair in another section, which must stay as they are.
        const std::string nonAscii = little ? std::string("\xE9\x00\x3D\xD8\x00\xDE", 6)
                                            : std::string("\x00\xE9\xD8\x3D\xDE\x00", 6);
        const std::string before =
            mark + Utf16("[A]\r\nk=", little) + nonAscii + Utf16("\r\n", little);
        const std::string after = Utf16("[B]\r\nk=v\r\n", little);
        // The disc's section lies between two others, so the bytes on both sides have to come
        // through unchanged.
        const std::string old = before + Utf16("[8A0F2C1D]\r\nartist=Old\r\n", little) + after;

        const Edit edit = Apply(old, true);
        EXPECT_EQ(Outcome::kReplaced, edit.outcome);
        EXPECT_EQ(little ? DatabaseEncoding::kUtf16Le : DatabaseEncoding::kUtf16Be, edit.encoding);
        EXPECT_EQ(before + Utf16(Crlf(kSectionLf), little) + after, edit.bytes);

        // A title beyond ASCII and beyond the basic plane, in the file's own units.
        DiscSection section = Section("\xC3\xA9\xF0\x9F\x98\x80");
        const std::string added = EditDatabase(before, section, EditRules{}).bytes;
        const std::string artist = little ? std::string("\xE9\x00\x3D\xD8\x00\xDE", 6)
                                          : std::string("\x00\xE9\xD8\x3D\xDE\x00", 6);
        // The section's text ahead of the artist is 19 characters, 10 for the header, 2 for CR LF
        // and 7 for artist=, at two bytes each.
        EXPECT_EQ(before + Utf16("[8A0F2C1D]\r\nartist=", little) + artist,
                  added.substr(0, before.size() + 2 * 19 + artist.size()));
    }
}

// An ANSI code page that holds ASCII alone, standing in for the platform's.
class AsciiOnly final : public AnsiEncoder {
  public:
    bool Encode(const std::string& utf8, std::string& ansi, std::string& unfit) const override {
        for (const char c : utf8) {
            // Plain char may be signed, and then no byte would reach 0x80 without the cast.
            if (static_cast<unsigned char>(c) >= 0x80) {
                // Names what did not fit and leaves ansi alone; the test below expects these same
                // words in Edit::unfit.
                unfit = "a character beyond ASCII";
                return false;
            }
        }
        ansi = utf8;
        return true;
    }
};

TEST(EditDatabase, NeverWritesACharacterTheAnsiFileCannotHold) {
    const AsciiOnly ascii;
    // The rules name separate encodings for an existing file without a mark and for a new one.
    // They hold only a pointer to the encoder, which therefore has to outlive them.
    EditRules rules;
    rules.unmarked = DatabaseEncoding::kAnsi;
    rules.fresh = DatabaseEncoding::kAnsi;
    rules.lineEnd = "\r\n";
    rules.ansi = &ascii;

    const Edit fits = EditDatabase(std::string("[A]\r\n"), Section(), rules);
    EXPECT_EQ(Outcome::kAdded, fits.outcome);
    EXPECT_EQ("[A]\r\n" + Crlf(kSectionLf), fits.bytes);

    // An existing file keeps its encoding, so a title it cannot hold is refused whole, with no
    // bytes that a caller could write by mistake.
    const Edit unfit = EditDatabase(std::string("[A]\r\n"), Section("Caf\xC3\xA9"), rules);
    EXPECT_EQ(Outcome::kUnfit, unfit.outcome);
    EXPECT_EQ("a character beyond ASCII", unfit.unfit);
    EXPECT_TRUE(unfit.bytes.empty());

    // A new file takes UTF-16 with its mark instead, which the platform's reader reads too.
    const Edit fresh = EditDatabase(std::nullopt, Section("Caf\xC3\xA9"), rules);
    EXPECT_EQ(Outcome::kAdded, fresh.outcome);
    EXPECT_EQ(DatabaseEncoding::kUtf16Le, fresh.encoding);
    EXPECT_EQ(std::string("\xFF\xFE[\0", 4), fresh.bytes.substr(0, 4));

    // With a text that fits, the new file stays in the ANSI encoding asked for and gets no mark.
    const Edit plain = EditDatabase(std::nullopt, Section(), rules);
    EXPECT_EQ(DatabaseEncoding::kAnsi, plain.encoding);
    EXPECT_EQ(Crlf(kSectionLf), plain.bytes);
}

// What the reader gives back for a key of the disc's section in `bytes`.
std::string ReadBack(const std::string& bytes, const char* key) {
    testing_support::ProfileBytes source(bytes);
    std::vector<unsigned char> work(4096);
    char value[260] = {};
    // The default sets a missing key apart from an empty value: key 3 below must read as an empty
    // text and not as (none).
    const std::int32_t count = ReadProfileString(source, "8A0F2C1D", key, "(none)", value,
                                                 sizeof value, work.data(), work.size());
    return std::string(value, static_cast<std::size_t>(count));
}

TEST(EditDatabase, TheReaderFindsWhatWasWrittenInEveryEncoding) {
    // The texts are ones that writing or reading could damage: quotes, blanks at the ends, a line
    // break, a character beyond ASCII and an empty title. Four titles give the keys 0 to 3.
    const DiscSection section{
        "8A0F2C1D", "\"Quoted\"", "  a = [b] ; #c\t", {"'x'", "Caf\xC3\xA9", "line\r\nbreak", ""}};
    // This section's name only begins with the disc's, so a match by prefix would read the artist
    // as no.
    const std::string others = "[8A0F2C1D0]\nartist=no\n";
    for (const std::string& old :
         {others, "\xEF\xBB\xBF" + others, "\xFF\xFE" + Utf16(others, true),
          "\xFE\xFF" + Utf16(others, false)}) {
        const std::string bytes = EditDatabase(old, section, EditRules{}).bytes;
        SCOPED_TRACE(old.substr(0, 2));
        EXPECT_EQ("\"Quoted\"", ReadBack(bytes, "artist"));
        EXPECT_EQ("a = [b] ; #c", ReadBack(bytes, "title"));
        EXPECT_EQ("4", ReadBack(bytes, "numtracks"));
        EXPECT_EQ("'x'", ReadBack(bytes, "0"));
        EXPECT_EQ("Caf\xC3\xA9", ReadBack(bytes, "1"));
        EXPECT_EQ("line break", ReadBack(bytes, "2"));
        EXPECT_EQ("", ReadBack(bytes, "3"));
    }
}

// A UTF-16 file's last byte alone belongs to no character: a section after it would be read
// one byte out of step, so none is written.
TEST(EditDatabase, RefusesUtf16OfAnOddNumberOfBytes) {
    // Lengths are spelled out because of the NUL bytes: 2 for the mark, 8 for four units and the
    // stray X make 11. The unmarked row has five bytes and is accepted, as its text has no
    // two-byte units to break.
    const struct {
        const char* name;
        std::string old;
        Outcome outcome;
    } cases[] = {
        {"UTF-16LE, odd", std::string("\xFF\xFE[\0A\0]\0\n\0X", 11), Outcome::kOddLength},
        {"UTF-16BE, odd", std::string("\xFE\xFF\0[\0A\0]\0\nX", 11), Outcome::kOddLength},
        {"a mark alone and one byte", std::string("\xFF\xFEX", 3), Outcome::kOddLength},
        {"UTF-16LE, even", std::string("\xFF\xFE[\0A\0]\0\n\0", 10), Outcome::kAdded},
        {"bytes of an odd number, without a mark", "[A]\nX", Outcome::kAdded},
    };
    for (const auto& c : cases) {
        const Edit edit = Apply(c.old);
        EXPECT_EQ(c.outcome, edit.outcome) << c.name;
        // Only a refusal is held to giving no bytes; what an accepted edit writes is checked in
        // the tests above.
        if (c.outcome == Outcome::kOddLength) {
            EXPECT_TRUE(edit.bytes.empty()) << c.name;
        }
    }
}

}  // namespace
}  // namespace cdafields::database
