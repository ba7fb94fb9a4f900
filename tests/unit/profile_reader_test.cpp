// Our profile reader, fed from memory: the table of reading rules, the same table through tiny
// pieces and buffers, long lines, huge files, defaults, cuts and read errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "database/section_place.h"
#include "profile/profile_lookup.h"
#include "profile/profile_reader.h"
#include "profile_bytes.h"
#include "profile_cases.h"

namespace cdafields {
namespace {

using testing_support::kProfileCaseDestinationSize;
using testing_support::kProfileCases;
using testing_support::ProfileBytes;
using testing_support::ProfileCase;

// What a lookup returns, together with what it left in the destination. The count leaves out the
// NUL, so "v" goes with 1 and an empty answer with 0. Comparing both at once catches a right text
// with a wrong count.
struct Answer {
    std::int32_t count;
    std::string text;
};

bool operator==(const Answer& a, const Answer& b) {
    return a.count == b.count && a.text == b.text;
}

// GoogleTest prints the two sides of a failed comparison through this operator, so a failure shows
// the count and the quoted text.
std::ostream& operator<<(std::ostream& out, const Answer& a) {
    return out << a.count << " \"" << a.text << '"';
}

// One question to the reader, with the sizes that must not change its answer. LookupOf and the
// short braces in the tests fill it by position, so the order of the first four fields matters.
struct Lookup {
    std::string section;
    std::string key;
    std::string defaultText = "";
    std::int32_t destinationSize = kProfileCaseDestinationSize;
    // Used where Read makes the source from a string. A test that passes its own source sets the
    // pieces on that source, and this value is then ignored.
    std::size_t chunk = 1 << 20;
    std::size_t workSize = 64 * 1024;
};

// Buffers of the exact sizes asked for, so that AddressSanitizer sees any step outside them.
Answer Read(ProfileByteSource& source, const Lookup& lookup) {
    std::vector<unsigned char> work(lookup.workSize);
    // At least one byte is allocated even for a size of 0 or less, so that there is a byte to look
    // at below. The fill value shows whether it was written.
    std::vector<char> destination(std::max(lookup.destinationSize, 1), '\x5A');
    const std::int32_t count = ReadProfileString(source, lookup.section.c_str(), lookup.key.c_str(),
                                                 lookup.defaultText.c_str(), destination.data(),
                                                 lookup.destinationSize, work.data(), work.size());
    if (lookup.destinationSize <= 0) {
        return {count, destination[0] == '\x5A' ? "<untouched>" : "<written>"};
    }
    const auto nul = std::find(destination.begin(), destination.end(), '\0');
    // The text is taken up to the first NUL and not by the count, so a count that disagrees with
    // the text is visible. A destination without a NUL gets a text of its own instead of being
    // read past its end.
    return {count, nul == destination.end() ? "<no NUL>" : std::string(destination.begin(), nul)};
}

Answer Read(const std::string& file, const Lookup& lookup) {
    ProfileBytes source(file);
    source.Pieces(lookup.chunk);
    return Read(source, lookup);
}

std::string FileOf(const ProfileCase& c) {
    // Built with the size given, because a NUL byte in the file would otherwise end the string
    // there.
    return std::string(c.file, c.fileSize);
}

Answer Expected(const ProfileCase& c) {
    return {c.count, c.text};
}

// The lookup a row of the table makes.
Lookup LookupOf(const ProfileCase& c) {
    // The piece and work sizes keep their defaults, so the plain run of the table reads in large
    // steps. The next test overrides both.
    return {c.section, c.key, c.defaultText, c.destinationSize};
}

TEST(ProfileReader, ReadsEachRuleAsTheTableSays) {
    for (const ProfileCase& c : kProfileCases) {
        EXPECT_EQ(Expected(c), Read(FileOf(c), LookupOf(c))) << c.name;
    }
}

TEST(ProfileReader, TinyPiecesAndBuffersGiveTheSameAnswers) {
    // With pieces this small, a line end, a header or a value falls across two reads at many
    // different points. The work sizes start at the least one the reader accepts, so that text
    // also has to be carried on when the buffer is full.
    for (const std::size_t chunk : {1, 2, 3, 7}) {
        for (const std::size_t workSize : {kProfileWorkMinimum, std::size_t{17}, std::size_t{64}}) {
            for (const ProfileCase& c : kProfileCases) {
                Lookup lookup = LookupOf(c);
                lookup.chunk = chunk;
                lookup.workSize = workSize;
                EXPECT_EQ(Expected(c), Read(FileOf(c), lookup))
                    << c.name << ", pieces of " << chunk << ", work buffer " << workSize;
            }
        }
    }
}

// Lines longer than any buffer, in every place a line can be.
TEST(ProfileReader, LongLinesAreReadThrough) {
    // One mebibyte is sixteen times the largest work buffer used below, so none of these lines can
    // be held whole and each must be judged while it streams past.
    const std::string mega(1 << 20, 'x');
    const std::string blanks(1 << 20, ' ');
    const std::string brackets(1 << 20, '[');
    // The longest value that fits the default destination beside its NUL.
    const std::string first259 = std::string(259, 'x');
    struct Case {
        const char* name;
        // Whether a long line is a header depends on its end. "[A]", the long text and then "]" is
        // a header of another name, so k lies outside A and the answer is empty. "[" and the long
        // text without "]" is no header, so A stays open and k is found. A CR alone ends a line
        // too.
        std::string file;
        Answer answer;
    } const cases[] = {
        {"a long line before the section", mega + "\n[A]\nk=v\n", {1, "v"}},
        {"a long line of '[' before the section", brackets + "\n[A]\nk=v\n", {1, "v"}},
        {"a long line that is no header", "[A]\n[" + mega + "\nk=v\n", {1, "v"}},
        {"a header after long white space", blanks + "[A]\nk=v\n", {1, "v"}},
        {"a long header", "[" + blanks + "A" + blanks + "]\nk=v\n", {1, "v"}},
        {"a long header ending in a ']' of another name", "[A]" + mega + "]\nk=v\n", {0, ""}},
        {"a header after a long line in the section", "[A]\n" + mega + "\r[B]\nk=v\n", {0, ""}},
        {"a key after a long line in the section", "[A]\nj=" + mega + "\rk=v\n", {1, "v"}},
        {"a key after a long line of ']'", "[A]\n" + std::string(1 << 20, ']') + "\nk=v", {1, "v"}},
        {"a long key name", "[A]\nk" + mega + "=v\nk=w\n", {1, "w"}},
        {"a long value", "[A]\nk=" + mega + "\n", {259, first259}},
        {"a long quoted value", "[A]\nk=\"" + mega + "\"\n", {259, first259}},
        {"a long value ending in blanks and a quote",
         "[A]\nk=\"" + mega + blanks + "\"" + blanks,
         {259, first259}},
        {"a long value cut by a NUL",
         "[A]\nk=" + mega + std::string(1, '\0') + "\"\n",
         {259, first259}},
        {"a long value on a line without a line end", "[A]\nk=" + mega, {259, first259}},
    };
    for (const Case& c : cases) {
        // The two ends of the range are enough here: pieces of 7 bytes or the whole mebibyte, each
        // with the smallest and the usual work buffer.
        for (const std::size_t chunk : {std::size_t{7}, std::size_t{1} << 20}) {
            for (const std::size_t workSize : {kProfileWorkMinimum, std::size_t{64 * 1024}}) {
                Lookup lookup{"A", "k"};
                lookup.chunk = chunk;
                lookup.workSize = workSize;
                EXPECT_EQ(c.answer, Read(c.file, lookup))
                    << c.name << ", pieces of " << chunk << ", work buffer " << workSize;
            }
        }
    }
}

// Headers of other sections are passed over by their first bytes; these are the ones that
// look like the section asked for ("AB") up to some point, in pieces of every size.
TEST(ProfileReader, HeadersOfOtherSectionsArePassedOver) {
    struct Case {
        const char* name;
        // In most rows k=1 stands under something that only resembles [AB], and k=2 under the real
        // header, so an answer of "1" there shows what was mistaken for it. The string with \x1a
        // is split in two because a hex escape takes all the hex digits after it, and "ab" would
        // be swallowed.
        std::string file;
        Answer answer;
    } const cases[] = {
        {"a longer name", "[ABC]\nk=1\n[AB]\nk=2\n", {1, "2"}},
        {"a shorter name", "[A]\nk=1\n[AB]\nk=2\n", {1, "2"}},
        {"the other letter case", "[ab]\nk=1\n[AB]\nk=2\n", {1, "1"}},
        {"white space before the name",
         "[ \t\v\f\x1a"
         "ab \t]\nk=1\n",
         {1, "1"}},
        {"a line end right after '['", "[\nAB]\nk=1\n[AB]\nk=2\n", {1, "2"}},
        {"a CR after blanks after '['", "[ \rAB]\nk=1\n[AB]\nk=2\n", {1, "2"}},
        {"a NUL inside the name", std::string("[A\0B]\nk=1\n[AB]\nk=2\n", 19), {1, "2"}},
        {"a '[' of another header's text", "[X [AB]\nk=1\n[AB]\nk=2\n", {1, "2"}},
        {"a header after a passed-over '[' on one line", "x=[AB]\n[AB]\nk=2\n", {1, "2"}},
        {"a '[' that opens no line", "j=1 [AB]\nk=1\n[AB]\nk=2\n", {1, "2"}},
        {"'[' as the last byte", "[AB]\nk=1\n[", {1, "1"}},
        {"the name as the last bytes", "[X]\nk=1\n[AB", {0, ""}},
    };
    for (const Case& c : cases) {
        // Small pieces split "[AB]" after its bracket, inside the name or before the closing
        // bracket, so a comparison begun in one piece has to go on in the next.
        for (const std::size_t chunk : {1, 2, 3, 5, 64}) {
            Lookup lookup{"AB", "k"};
            lookup.chunk = chunk;
            lookup.workSize = kProfileWorkMinimum;
            EXPECT_EQ(c.answer, Read(c.file, lookup)) << c.name << ", pieces of " << chunk;
        }
    }
}

TEST(ProfileReader, AHugeFileIsReadToTheSection) {
    constexpr std::uint64_t kHundredMegabytes = 100u << 20;
    struct Case {
        const char* name;
        std::string filler;
        Answer answer;
    } const cases[] = {
        {"sections of other discs", "[0B3E22A1]\r\n0=Some Title\r\nartist=Someone\r\n", {1, "v"}},
        {"NUL bytes", std::string(1, '\0'), {1, "v"}},
        {"one line of brackets", "[[]]", {1, "v"}},
    };
    for (const Case& c : cases) {
        // The tail begins with a line end to close whatever line the filler stops in. Without it,
        // "[A]" would stand in the middle of a line and open no section.
        ProfileBytes file("", c.filler, kHundredMegabytes, "\n[A]\nk=v\n");
        EXPECT_EQ(c.answer, Read(file, {"A", "k"})) << c.name;
        // The tail is 9 bytes: one line end, four for "[A]" with its line end and four for "k=v"
        // with its own. The sum is the whole file, so the reader passed through the filler and
        // took the value's line to its end.
        EXPECT_EQ(kHundredMegabytes + 9, file.consumed()) << c.name;
    }
}

TEST(ProfileReader, StopsReadingOnceTheAnswerIsKnown) {
    constexpr std::uint64_t kHundredMegabytes = 100u << 20;
    constexpr std::size_t kWork = 64 * 1024;
    struct Case {
        const char* name;
        // The filler is a long run of "k=late" lines, so reading on too far would find another k.
        // In the last row it continues the line after the NUL, and the value must still be "v".
        std::string head;
        Answer answer;
    } const cases[] = {
        {"the key found", "[A]\nk=v\n", {1, "v"}},
        {"the key found without a value", "[A]\nk\n", {0, ""}},
        {"the section over without the key", "[A]\nj=v\n[B]\n", {0, ""}},
        {"a value ended by a NUL", std::string("[A]\nk=v\0", 8), {1, "v"}},
    };
    for (const Case& c : cases) {
        ProfileBytes file(c.head, "k=late\n", kHundredMegabytes, "");
        Lookup lookup{"A", "k"};
        lookup.workSize = kWork;
        EXPECT_EQ(c.answer, Read(file, lookup)) << c.name;
        // The reader may fill its buffer once before it sees the answer, so up to one buffer is
        // allowed and a second one is not.
        EXPECT_LE(file.consumed(), kWork) << c.name;
    }
}

TEST(ProfileReader, AFileThatCannotBeReadGivesTheDefaultAsItStands) {
    // The error comes at the start, after a section without the key, or in the middle of the
    // value. In the last case "long" has already been seen but its line has not ended, so the
    // default is given and not the partial value.
    for (const std::string good : {"", "[A]\nj=1\n", "[A]\nk=long"}) {
        // The good bytes, then an error.
        ProfileBytes file(good);
        file.FailFrom(good.size());
        // The default keeps its quotes, unlike a value from the file, and loses its trailing
        // blanks: eight characters go in and six come out.
        Lookup lookup{"A", "k", "'none'  "};
        EXPECT_EQ((Answer{6, "'none'"}), Read(file, lookup)) << good;
    }
    std::vector<char> destination(3, 'x');
    // Three bytes take two characters and the NUL, so the count is 2. The comparison below covers
    // three bytes, which checks the NUL as well.
    EXPECT_EQ(2, ProfileDefaultOnly("'none'", destination.data(), 3));
    EXPECT_EQ(std::string("'n\0", 3), std::string(destination.data(), 3));
}

// The default and cut rows are in the table; a destination of no bytes is left untouched.
TEST(ProfileReader, NothingIsWrittenIntoADestinationOfNoBytes) {
    // The last value is the least 32-bit integer, written as a difference because its positive
    // part does not fit an int. A negative size turned into an unsigned one would look like a huge
    // destination, so it has to be caught before that.
    for (const std::int32_t size : {0, -1, -2147483647 - 1}) {
        Lookup lookup{"A", "k"};
        lookup.destinationSize = size;
        EXPECT_EQ((Answer{0, "<untouched>"}), Read("[A]\nk=v\n", lookup)) << size;
    }
}

TEST(ProfileReader, OddUtf16) {
    struct Case {
        const char* name;
        std::string file;
        // An unpaired surrogate becomes U+FFFD, which takes three bytes in UTF-8. One of them
        // before "v" counts 4, and two count 7, so the second high surrogate is not swallowed by
        // the first.
        Answer answer;
    } const cases[] = {
        {"an odd last byte is a unit of its own",
         std::string("\xff\xfe[\0A\0]\0\n\0k\0=\0v\0w", 17),
         {2, "vw"}},
        {"an odd last byte of UTF-16BE too",
         std::string("\xfe\xff\0[\0A\0]\0\n\0k\0=\0vw", 17),
         {2, "vw"}},
        {"a lone low surrogate",
         std::string("\xff\xfe[\0A\0]\0\n\0k\0=\0\x00\xdcv\0", 18),
         {4, "\xef\xbf\xbdv"}},
        {"a high surrogate without its low half",
         std::string("\xff\xfe[\0A\0]\0\n\0k\0=\0\x00\xd8v\0", 18),
         {4, "\xef\xbf\xbdv"}},
        {"a high surrogate at the end",
         std::string("\xff\xfe[\0A\0]\0\n\0k\0=\0\x00\xd8", 16),
         {3, "\xef\xbf\xbd"}},
        {"two high surrogates",
         std::string("\xff\xfe[\0A\0]\0\n\0k\0=\0\x00\xd8\x00\xd8v\0", 20),
         {7, "\xef\xbf\xbd\xef\xbf\xbdv"}},
    };
    for (const Case& c : cases) {
        // Odd pieces end in the middle of a two-byte unit, so its first half has to wait for the
        // next read. That half must not be taken for the odd last byte of the file.
        for (const std::size_t chunk : {1, 2, 3, 100}) {
            Lookup lookup{"A", "k"};
            lookup.chunk = chunk;
            lookup.workSize = kProfileWorkMinimum;
            EXPECT_EQ(c.answer, Read(c.file, lookup)) << c.name << ", pieces of " << chunk;
        }
    }
}

TEST(ProfileReader, TheCutMayFallInsideACharacter) {
    // 130 two-byte characters are 260 bytes; the cut keeps 259 of them.
    std::string value;
    for (int i = 0; i < 130; ++i) {
        value += "\xc3\xa9";
    }
    const Answer answer = Read("[A]\nk=" + value + "\n", {"A", "k"});
    // 129 characters fill 258 bytes, and the 259th is the first byte of the next one. The cut
    // counts bytes and leaves that half character in place.
    EXPECT_EQ(259, answer.count);
    EXPECT_EQ(value.substr(0, 259), answer.text);
}

// Where a section starts and ends in a file's text, found by the scan of the lookups.
TEST(ProfileReader, FindsWhereASectionStartsAndEndsInTheText) {
    const struct {
        const char* name;
        std::string text;
        const char* section;
        bool found;
        // Byte offsets, with end one past the last byte. In the first row "[A]\nk=1\n" fills bytes
        // 0 to 7, so B begins at 8 and ends at 16, where "[C]" starts. Begin is the '[' itself,
        // after any indent, while blanks before the next header still belong to the section: hence
        // 9 in one row and 10 in another.
        std::size_t begin, end;
    } cases[] = {
        {"between two others", "[A]\nk=1\n[B]\nk=2\n[C]\nk=3\n", "B", true, 8, 16},
        {"the last, to the text's end", "[A]\nk=1\n[B]\nk=2\n", "b", true, 8, 16},
        {"the last, its last line without a line end", "[A]\nk=1\n[B]\nk=2", "B", true, 8, 15},
        {"the first, after lines of no section", "; note\n  [A] \nk=1\n[B]\n", "A", true, 9, 18},
        {"the next header indented", "[A]\nk=1\n \t[B]\n", "A", true, 0, 10},
        {"a line starting with [ that is no header", "[A]\n[x\nk=1\n[B]\n", "A", true, 0, 11},
        {"CR LF line ends", "[A]\r\nk=1\r\n[B]\r\n", "A", true, 0, 10},
        {"the first of two of one name", "[A]\nk=1\n[A]\nk=2\n", "A", true, 0, 8},
        {"a header only", "[A]", "A", true, 0, 3},
        {"no such section", "[A]\nk=1\n", "B", false, 0, 0},
        {"a name that only starts the same", "[AB]\nk=1\n", "A", false, 0, 0},
        {"no name", "k=1\n[A]\n", "", false, 0, 0},
    };
    using database::FindProfileSection;
    using database::ProfileSectionPlace;
    for (const auto& c : cases) {
        ProfileSectionPlace place;
        const auto text = reinterpret_cast<const unsigned char*>(c.text.data());
        EXPECT_EQ(c.found, FindProfileSection(text, c.text.size(), c.section, place)) << c.name;
        // The offsets are compared only for a section that was found; the zeros in the other rows
        // are fillers.
        if (c.found) {
            EXPECT_EQ(c.begin, place.begin) << c.name;
            EXPECT_EQ(c.end, place.end) << c.name;
        }
    }
}

// A file in memory with the identities a test gives it, handed out in pieces of 64 bytes.
ProfileBytes KnownFile(const std::string& bytes, std::vector<ProfileFileIdentity> identities) {
    ProfileBytes file(bytes);
    file.Pieces(64).Identities(std::move(identities));
    return file;
}

// Two of these differ in the file number alone. The nanoseconds of the two times are unequal, so a
// limit measured from the modification time instead of the change time gives a wrong result in the
// settling test.
ProfileFileIdentity IdentityNumber(std::uint64_t inode) {
    ProfileFileIdentity identity;
    identity.device = 1;
    identity.inode = inode;
    identity.size = 100;
    identity.modifiedSeconds = 1700000000;
    identity.modifiedNanoseconds = 1;
    identity.changedSeconds = 1700000000;
    identity.changedNanoseconds = 2;
    return identity;
}

// A moment kProfileSettleSeconds and more after IdentityNumber's change time: what is read then
// may be kept.
constexpr ProfileTime kSettled{1700000000 + kProfileSettleSeconds + 1, 0};

// A file in memory as the lookup finds it: the identity its name reports, the stand-in clock.
class Opener final : public ProfileFileOpener {
  public:
    // The file is borrowed, not owned, and Open hands out its address, so it must outlive this
    // object. The identity is copied, so a later change to the caller's does not reach it.
    Opener(ProfileBytes& file, const ProfileFileIdentity& identity, const ProfileTime& now)
        : file_(file), identity_(identity), now_(now) {}
    // The identity by name is held apart from those the file itself was given, so a test can make
    // the two disagree.
    bool IdentityByName(ProfileFileIdentity& identity) override {
        identity = identity_;
        return true;
    }
    ProfileTime Now() override { return now_; }
    ProfileFile* Open() override { return &file_; }

  private:
    ProfileBytes& file_;
    ProfileFileIdentity identity_;
    ProfileTime now_;
};

// Lookups as the library makes them: from memory when it answers, else through the file, each
// read beginning at the stand-in clock's time.
class Remembering {
  public:
    explicit Remembering(std::size_t textLimit = 4096)
        : memory_(std::make_unique<ProfileMemory>(textLimit)) {}
    // Holds for the lookups that follow, until it is set again. Without a call the clock stands at
    // kSettled, so what is read may be kept.
    void SetClock(const ProfileTime& now) { now_ = now; }

    Answer Ask(ProfileBytes& file, const ProfileFileIdentity& identity, const char* section,
               const char* key, const char* defaultText = "",
               std::int32_t destinationSize = kProfileCaseDestinationSize) {
        // The size must not be negative here, since the cast would turn it into an enormous one.
        // Sizes of 0 or less are tested through Read.
        std::vector<char> destination(static_cast<std::size_t>(destinationSize));
        Opener opener(file, identity, now_);
        const std::int32_t count = LookUpProfileStringInFile(
            *memory_, opener, section, key, defaultText, destination.data(), destinationSize,
            work_.data(), work_.size());
        // The text is taken by the count, so a count that is too large or too small changes the
        // text as well.
        return {count, std::string(destination.data(), static_cast<std::size_t>(count))};
    }
    Answer Ask(const std::string& bytes, const ProfileFileIdentity& identity, const char* section,
               const char* key, const char* defaultText = "",
               std::int32_t destinationSize = kProfileCaseDestinationSize) {
        // The file is made anew for this one call. What passes from one call to the next is the
        // memory, the clock and the work buffer.
        ProfileBytes file = KnownFile(bytes, {identity});
        return Ask(file, identity, section, key, defaultText, destinationSize);
    }

  private:
    std::unique_ptr<ProfileMemory> memory_;
    ProfileTime now_ = kSettled;
    std::vector<unsigned char> work_ = std::vector<unsigned char>(64 * 1024);
};

TEST(ProfileMemory, ReadsEachRuleAsTheTableSaysFirstAndAgain) {
    // A limit of 0 leaves no room to keep any section's text, and 4096 leaves some. The answers
    // must be the same either way.
    for (const std::size_t textLimit : {std::size_t{0}, std::size_t{4096}}) {
        Remembering lookups(textLimit);
        std::uint64_t inode = 0;
        for (const ProfileCase& c : kProfileCases) {
            const std::string file = FileOf(c);
            // A new file number for each row keeps the memory of an earlier row from answering.
            // The second question repeats the identity, so it may be answered from what the first
            // one kept.
            const ProfileFileIdentity identity = IdentityNumber(++inode);
            EXPECT_EQ(Expected(c), lookups.Ask(file, identity, c.section, c.key, c.defaultText,
                                               c.destinationSize))
                << c.name;
            EXPECT_EQ(Expected(c), lookups.Ask(file, identity, c.section, c.key, c.defaultText,
                                               c.destinationSize))
                << c.name << ", asked again";
        }
    }
}

// What a lookup reads once the file has been read for its identity.
TEST(ProfileMemory, AnswersAgainWithoutReadingTheFile) {
    const std::string database =
        "[1111]\nartist=One\n0=first\n[2222]\nartist=Two\n0=second\n1=third\n[3333]\nartist="
        "Three\n";
    const struct {
        const char* name;
        // The first lookup asks for section 2222, so these questions concern that section again,
        // or names the file does not hold. "22" is the start of a real name and must count as
        // absent.
        const char* section;
        const char* key;
        Answer answer;
    } cases[] = {
        {"another key of the section read", "2222", "1", {5, "third"}},
        {"a missing key of the section read", "2222", "title", {0, ""}},
        {"the section read, in the other letter case", "2222", "ARTIST", {3, "Two"}},
        {"a disc never asked for", "4444", "artist", {0, ""}},
        {"a name that only starts like a section's", "22", "artist", {0, ""}},
    };
    for (const auto& c : cases) {
        Remembering lookups;
        const ProfileFileIdentity identity = IdentityNumber(7);
        ProfileBytes first = KnownFile(database, {identity});
        EXPECT_EQ((Answer{3, "Two"}), lookups.Ask(first, identity, "2222", "artist")) << c.name;
        // The first lookup reads the whole file although its answer stands in the middle. That is
        // how a disc never asked for can later be known as absent without a read.
        EXPECT_GE(first.read(), database.size()) << c.name;
        ProfileBytes again = KnownFile(database, {identity});
        EXPECT_EQ(c.answer, lookups.Ask(again, identity, c.section, c.key)) << c.name;
        EXPECT_EQ(0u, again.read()) << c.name;
    }
}

// A section larger than the text kept is searched for again, from the file's start, at each
// lookup; what else is kept still answers without a read.
TEST(ProfileMemory, ASectionLargerThanTheTextKeptIsSearchedForAgain) {
    const std::string database = "[1111]\nartist=One\n[2222]\n" + std::string(300, ';') +
                                 "\nartist=Two\n0=second\n[3333]\nartist=Three\n" +
                                 std::string(300, ';');
    // Section 2222 holds a line of 300 semicolons, far more than the 16 bytes that may be kept.
    Remembering lookups(16);
    const ProfileFileIdentity identity = IdentityNumber(7);
    ProfileBytes first = KnownFile(database, {identity});
    EXPECT_EQ((Answer{3, "Two"}), lookups.Ask(first, identity, "2222", "artist"));
    ProfileBytes again = KnownFile(database, {identity});
    EXPECT_EQ((Answer{6, "second"}), lookups.Ask(again, identity, "2222", "0"));
    // Offset 0 shows that the search began at the file's start and not at a remembered place.
    EXPECT_EQ(0u, again.lowestOffset());
    ProfileBytes absent = KnownFile(database, {identity});
    EXPECT_EQ((Answer{0, ""}), lookups.Ask(absent, identity, "4444", "artist"));
    // The absence of a section is known without its text, so the small limit does not force a read
    // here.
    EXPECT_EQ(0u, absent.read());
}

// Each part of the identity tells two versions apart; the bytes alone do not.
TEST(ProfileMemory, AnyChangeOfIdentityReadsTheFileAgain) {
    const std::string before = "[A]\nk=1\n";
    const std::string after = "[A]\nk=2\n[B]\n";
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each one moves a
        // single field by one, so a field left out of the comparison fails under its own name.
        void (*change)(ProfileFileIdentity&);
    } cases[] = {
        {"device", [](ProfileFileIdentity& i) { ++i.device; }},
        {"file number", [](ProfileFileIdentity& i) { ++i.inode; }},
        {"size", [](ProfileFileIdentity& i) { ++i.size; }},
        {"modification seconds", [](ProfileFileIdentity& i) { ++i.modifiedSeconds; }},
        {"modification nanoseconds", [](ProfileFileIdentity& i) { ++i.modifiedNanoseconds; }},
        {"status-change seconds", [](ProfileFileIdentity& i) { ++i.changedSeconds; }},
        {"status-change nanoseconds", [](ProfileFileIdentity& i) { ++i.changedNanoseconds; }},
    };
    for (const auto& c : cases) {
        // The section kept, and a disc kept as absent.
        for (const char* section : {"A", "B"}) {
            // A new memory for each pair, filled with the old bytes under the old identity. When B
            // was asked first, what is kept includes its absence, and that must not outlive the
            // change either.
            Remembering lookups;
            ProfileFileIdentity identity = IdentityNumber(7);
            lookups.Ask(before, identity, section, "k");
            c.change(identity);
            EXPECT_EQ((Answer{1, "2"}), lookups.Ask(after, identity, "A", "k"))
                << c.name << ", " << section << " asked first";
        }
    }
    // The limit: two versions the system reports alike are one.
    Remembering lookups;
    lookups.Ask(before, IdentityNumber(7), "A", "k");
    // The bytes now say 2, but the identity is the same, so the memory answers 1 without looking.
    EXPECT_EQ((Answer{1, "1"}), lookups.Ask(after, IdentityNumber(7), "A", "k"));
}

// Nothing is kept from a read that failed, or from a file that changed while it was read.
TEST(ProfileMemory, KeepsNothingFromAnUncertainRead) {
    const std::string database = "[A]\nk=1\n" + std::string(200, ';') + "\n";
    {
        Remembering lookups;
        const ProfileFileIdentity identity = IdentityNumber(7);
        // The second identity stands for a change during the read. The answer is still given, but
        // the bytes may come from two versions, so nothing may be kept.
        ProfileBytes changing = KnownFile(database, {identity, IdentityNumber(8)});
        EXPECT_EQ((Answer{1, "1"}), lookups.Ask(changing, identity, "A", "k"));
        ProfileBytes again = KnownFile(database, {identity});
        EXPECT_EQ((Answer{1, "1"}), lookups.Ask(again, identity, "A", "k"));
        // An equal answer alone would not show where it came from. The number of bytes read shows
        // that the file was gone through again.
        EXPECT_GE(again.read(), database.size());
    }
    {
        Remembering lookups;
        const ProfileFileIdentity identity = IdentityNumber(7);
        ProfileBytes failing = KnownFile(database, {identity});
        failing.FailFrom(0);
        EXPECT_EQ((Answer{0, ""}), lookups.Ask(failing, identity, "A", "k"));
        ProfileBytes again = KnownFile(database, {identity});
        // The default given after the failure was not kept as an answer: the same identity now
        // finds the value.
        EXPECT_EQ((Answer{1, "1"}), lookups.Ask(again, identity, "A", "k"));
    }
}

// A write's times are stamped when it begins, so bytes read up to kProfileSettleSeconds after
// the change time may be part of an unfinished write, or of one of two versions a coarse clock
// stamps alike: they are not kept, and the file is read afresh until it has settled.
TEST(ProfileMemory, KeepsNothingFromAFileThatChangedTooRecently) {
    const std::string before = "[A]\nk=1\n";
    const std::string after = "[A]\nk=2\n";  // same size, reported with the same identity
    const ProfileFileIdentity identity = IdentityNumber(7);
    const ProfileTime atTheLimit{identity.changedSeconds + kProfileSettleSeconds,
                                 identity.changedNanoseconds};
    const ProfileTime justPast{atTheLimit.seconds, atTheLimit.nanoseconds + 1};
    const struct {
        const char* name;
        // The limit is exclusive: at settle time and 2 nanoseconds nothing is kept, at 3 it is.
        // The last row has 0 nanoseconds but a later second, so the seconds must be compared
        // first.
        ProfileTime now;
        bool kept;
    } cases[] = {
        {"the change time in the future", {identity.changedSeconds - 1, 0}, false},
        {"at the change time", {identity.changedSeconds, identity.changedNanoseconds}, false},
        {"a nanosecond before the limit", {atTheLimit.seconds, atTheLimit.nanoseconds - 1}, false},
        {"at the limit", atTheLimit, false},
        {"a nanosecond past the limit", justPast, true},
        {"a second past the limit", {atTheLimit.seconds + 1, 0}, true},
    };
    for (const auto& c : cases) {
        Remembering lookups;
        lookups.SetClock(c.now);
        EXPECT_EQ((Answer{1, "1"}), lookups.Ask(before, identity, "A", "k")) << c.name;
        ProfileBytes rewritten = KnownFile(after, {identity});
        // Kept: the memory answers, without a read, what the file held (the stated limit of a
        // rewrite the system reports alike). Not kept: the file as it is now.
        EXPECT_EQ((Answer{1, c.kept ? "1" : "2"}), lookups.Ask(rewritten, identity, "A", "k"))
            << c.name;
        // The answer and the read are checked apart, so a right answer that came from the wrong
        // place still fails.
        EXPECT_EQ(c.kept, rewritten.read() == 0) << c.name;
    }
    // Once the file has settled, what is read is kept.
    Remembering lookups;
    lookups.SetClock(atTheLimit);
    lookups.Ask(before, identity, "A", "k");
    lookups.SetClock(justPast);
    // The read at the limit left nothing behind, so this one goes to the file and finds 2, and its
    // time is late enough to keep it. The file below says 1 again under the same identity, and the
    // answer 2 without a read proves what was kept.
    EXPECT_EQ((Answer{1, "2"}), lookups.Ask(after, identity, "A", "k"));
    ProfileBytes again = KnownFile(before, {identity});
    EXPECT_EQ((Answer{1, "2"}), lookups.Ask(again, identity, "A", "k"));
    EXPECT_EQ(0u, again.read());
}

// The guards are checked once, where a lookup comes in: a work buffer under the minimum reads
// nothing and answers the default as it stands, for the plain reader and for a lookup whose
// memory holds the answer alike.
TEST(ProfileMemory, AWorkBufferUnderTheMinimumReadsNothing) {
    // The value is quoted like the default, which tells the two apart: a value from the file loses
    // its quotes and counts 1, while the default keeps them and counts 6.
    const std::string bytes = "[A]\nk='v'\n";
    Lookup lookup{"A", "k", "'none' "};
    lookup.workSize = kProfileWorkMinimum - 1;
    ProfileBytes plain(bytes);
    EXPECT_EQ((Answer{6, "'none'"}), Read(plain, lookup));
    EXPECT_EQ(0u, plain.read());

    const auto memory = std::make_unique<ProfileMemory>();
    // The memory is shared between the calls, while the work buffer is made anew in the size asked
    // for, so the last call differs from the one before it in that size alone.
    const auto ask = [&](ProfileBytes& file, std::size_t workSize) {
        std::vector<unsigned char> work(workSize);
        std::vector<char> destination(16);
        Opener opener(file, IdentityNumber(1), kSettled);
        const std::int32_t count = LookUpProfileStringInFile(
            *memory, opener, "A", "k", "'none' ", destination.data(), 16, work.data(), work.size());
        return Answer{count, destination.data()};
    };
    ProfileBytes first = KnownFile(bytes, {IdentityNumber(1)});
    EXPECT_EQ((Answer{1, "v"}), ask(first, 64 * 1024));
    ProfileBytes again = KnownFile(bytes, {IdentityNumber(1)});
    EXPECT_EQ((Answer{1, "v"}), ask(again, 64 * 1024));
    EXPECT_EQ(0u, again.read());  // the memory holds the answer
    // The same file and identity as just before, yet the default comes back and not "v": the size
    // of the buffer is checked before the memory is asked.
    EXPECT_EQ((Answer{6, "'none'"}), ask(again, kProfileWorkMinimum - 1));
    EXPECT_EQ(0u, again.read());
}

}  // namespace
}  // namespace cdafields
