// Small profile files and what one lookup in each answers: the reading rules of a profile file
// as cases, the one statement of those rules. Plain data without OS dependencies, so that the
// same rows can be run through our own reader and through the platform's
// GetPrivateProfileStringA.
//
// How a profile file is read, by our reader (src/profile/profile_reader.h) and by the
// platform's service alike:
// - Lines end at LF, at CR, or at the end of the file; a CR LF pair ends one line. A NUL byte
//   does not end a line.
// - White space is the ASCII blank, tab, LF, vertical tab, form feed, CR, and Ctrl-Z (0x1A).
// - A line of nothing but white space counts for nothing: it is neither a header nor a key
//   line, not even of a key with the empty name.
// - A line whose first character after white space is "[" and which holds a "]" after it is a
//   section header; the section's name is the text between the "[" and the line's last "]".
//   A line starting with "[" but without "]" is an ordinary line of the current section. Lines
//   before the first header form a section whose name is empty.
// - Any other line is a key line: its key is the text before the first "=", and its value the
//   text after it. A line without "=" is all key, and has no value.
// - Names (of sections and keys, in the file and as asked for) and values are trimmed of white
//   space, then end at their first NUL. Names are equal when they are equal after folding the
//   ASCII letters to one case; other bytes must be the same.
// - Only the first section of the name asked for is searched, and in it the first line whose
//   key is the one asked for is read. The search stops there, or at the end of that section.
// - A value of two or more characters that starts and ends with the same quote character,
//   double or single, loses those two quotes. The platform cuts the text after the opening
//   quote to the destination first and then drops its last character as the closing quote; so
//   a quoted value whose text without the opening quote is exactly as long as the destination
//   loses its last real character, and a longer one keeps the text cut.
// - The text of a key found with a value is its value; for a key not found, or found without a
//   value, it is the default text, with its trailing blanks (spaces only) removed and the quote
//   rule applied to it as to a value.
// - The text is cut to destinationSize - 1 bytes; a cut may fall inside a multi-byte character.
// - Encodings: see ProfileDecoder (a UTF-8 byte-order mark is skipped, a UTF-16 file comes back
//   as UTF-8, the bytes of any other file pass untouched).
//
// A lookup passes the row's default text and destination size: "" and
// kProfileCaseDestinationSize bytes, as the CD player field passes them, unless the row says
// otherwise. `count` is the result (characters copied, without the NUL) and `text` what the
// destination then holds.
//
// Texts come back in the ANSI code page. This build's is UTF-8, and the rows say so where it
// matters: `anyCodePage` is false where the expected text was converted from a UTF-8 or UTF-16
// file, or holds bytes that are not UTF-8; a platform with another code page answers those
// rows in its own character set.
#pragma once

#include <cstddef>

namespace testing_support {

inline constexpr int kProfileCaseDestinationSize = 260;

struct ProfileCase {
    const char* name;
    const char* file;  // the file's bytes; may hold NULs
    std::size_t fileSize;
    const char* section;
    const char* key;
    int count;
    const char* text;
    bool anyCodePage;
    // False where our reader departs from the platform on purpose: the platform cuts text it
    // converted from UTF-16 at the limit even inside a character; ours keeps whole characters.
    bool platformAgrees = true;
    const char* defaultText = "";
    int destinationSize = kProfileCaseDestinationSize;  // at least 1
};

// A string literal as bytes and size, NULs included.
#define PROFILE_BYTES(literal) literal, sizeof(literal) - 1
// 10, 50 and 250 characters, to build long values.
#define PROFILE_TEXT10 "0123456789"
#define PROFILE_TEXT50 PROFILE_TEXT10 PROFILE_TEXT10 PROFILE_TEXT10 PROFILE_TEXT10 PROFILE_TEXT10
#define PROFILE_TEXT250 PROFILE_TEXT50 PROFILE_TEXT50 PROFILE_TEXT50 PROFILE_TEXT50 PROFILE_TEXT50
// A UTF-16LE file up to the value of key "k" in section "A", and 10, 50 and 250 characters in
// UTF-16LE code units.
#define PROFILE_WIDE_KEY "\xff\xfe[\0A\0]\0\n\0k\0=\0"
#define PROFILE_WIDE10 "0\0001\0002\0003\0004\0005\0006\0007\0008\0009\000"
#define PROFILE_WIDE50 PROFILE_WIDE10 PROFILE_WIDE10 PROFILE_WIDE10 PROFILE_WIDE10 PROFILE_WIDE10
#define PROFILE_WIDE250 PROFILE_WIDE50 PROFILE_WIDE50 PROFILE_WIDE50 PROFILE_WIDE50 PROFILE_WIDE50

inline constexpr ProfileCase kProfileCases[] = {
    // The database as written: one section per disc, LF or CRLF line ends.
    {"a key of a section", PROFILE_BYTES("[8A0F2C1D]\nartist=The Lanterns\n0=Harbour Lights\n"),
     "8A0F2C1D", "0", 14, "Harbour Lights", true},
    {"CRLF line ends", PROFILE_BYTES("[8A0F2C1D]\r\nartist=The Lanterns\r\ntitle=Tides\r\n"),
     "8A0F2C1D", "artist", 12, "The Lanterns", true},
    {"the key of another section is not read", PROFILE_BYTES("[A]\nk=a\n[B]\nj=b\n"), "B", "k", 0,
     "", true},
    {"a missing section", PROFILE_BYTES("[A]\nk=a\n"), "B", "k", 0, "", true},
    {"a missing key", PROFILE_BYTES("[A]\nk=a\n"), "A", "j", 0, "", true},
    {"an empty file", PROFILE_BYTES(""), "A", "k", 0, "", true},
    {"a key is no prefix of a longer one", PROFILE_BYTES("[A]\nkk=a\n"), "A", "k", 0, "", true},
    {"a section is no prefix of a longer one", PROFILE_BYTES("[A1]\nk=a\n"), "A", "k", 0, "", true},
    {"keys before the first header belong to no disc", PROFILE_BYTES("k=a\n[A]\nj=b\n"), "A", "k",
     0, "", true},

    {"the empty section name asks for the lines before the first header",
     PROFILE_BYTES("k=a\n[A]\nk=b\n"), " \t", "k", 1, "a", true},
    {"the lines before the first header end at it", PROFILE_BYTES("k=a\n[A]\nj=b\n"), "", "j", 0,
     "", true},
    {"a header with an empty name is a second section of that name", PROFILE_BYTES("[]\nj=b\n"), "",
     "j", 0, "", true},
    {"a key with the empty name", PROFILE_BYTES("[A]\n \t = x\n"), "A", " ", 1, "x", true},
    {"a blank line is no key with the empty name", PROFILE_BYTES("[A]\n \t\n=x\n"), "A", "", 1, "x",
     true},

    // Letter case and white space around names and values.
    {"section names match in any letter case", PROFILE_BYTES("[8a0f2c1d]\n0=x\n"), "8A0F2C1D", "0",
     1, "x", true},
    {"key names match in any letter case", PROFILE_BYTES("[A]\nArtist=x\n"), "a", "ARTIST", 1, "x",
     true},
    {"blanks and tabs around a key and its value",
     PROFILE_BYTES("[A]\n \t k \t = \t two words \t \n"), "A", "k", 9, "two words", true},
    {"blanks around a header and inside its brackets", PROFILE_BYTES(" \t[ \tA\t ] \t\nk=x\n"), "A",
     "k", 1, "x", true},
    {"vertical tab and form feed are white space",
     PROFILE_BYTES("[\v\fA\f\v]\n\v\fk\v\f=\v\fx\v\f\n"), "A", "k", 1, "x", true},
    {"Ctrl-Z is white space",
     PROFILE_BYTES("\x1a[\x1a"
                   "A\x1a]\nk\x1a=\x1ax\x1a\n"),
     "A", "k", 1, "x", true},
    {"the names asked for are trimmed too", PROFILE_BYTES("[A]\nk=x\n"), " \t\vA\f ", "\x1a k\t", 1,
     "x", true},
    {"white space inside a name counts", PROFILE_BYTES("[A B]\nk  x = y\n"), "A B", "k  x", 1, "y",
     true},
    {"a value of white space is empty", PROFILE_BYTES("[A]\nk= \t \nj=y\n"), "A", "k", 0, "", true},
    {"an empty value", PROFILE_BYTES("[A]\nk=\nj=y\n"), "A", "k", 0, "", true},
    {"a value may hold '='", PROFILE_BYTES("[A]\nk = a=b \n"), "A", "k", 3, "a=b", true},
    {"a no-break space is no white space", PROFILE_BYTES("[A]\nk=\xa0x\xa0\n"), "A", "k", 3,
     "\xa0x\xa0", false},

    // Section headers.
    {"a header runs to the last ']' of its line", PROFILE_BYTES("[A]B]\nk=x\n"), "A]B", "k", 1, "x",
     true},
    {"a header is not cut at its first ']'", PROFILE_BYTES("[A]B]\nk=x\n"), "A", "k", 0, "", true},
    {"text after a header's ']' is no key", PROFILE_BYTES("[A] k=x\nj=y\n"), "A", "k", 0, "", true},
    {"the line after a header with trailing text", PROFILE_BYTES("[A] k=x\nj=y\n"), "A", "j", 1,
     "y", true},
    {"'[' without ']' is an ordinary line of the section", PROFILE_BYTES("[A]\n[B\nk=x\n"), "A",
     "k", 1, "x", true},
    {"'[' without ']' opens no section", PROFILE_BYTES("[A]\n[B\nk=x\n"), "B", "k", 0, "", true},
    {"'[' without ']' is read as a key", PROFILE_BYTES("[A]\n[B=x\n"), "A", "[B", 1, "x", true},
    {"a ']' on the next line does not close a header", PROFILE_BYTES("[A\n]\nk=x\n"), "A", "k", 0,
     "", true},
    {"'[' after other text opens no section", PROFILE_BYTES("[A]\nk [B]=x\n[C]\n"), "A", "k [B]", 1,
     "x", true},
    {"a '[' line with '=' and ']' is a header", PROFILE_BYTES("[A]\n[k=v]\nk=x\n"), "A", "[k", 0,
     "", true},
    {"a ']' after a NUL still makes a header", PROFILE_BYTES("[A]\n[k=v\0]\n"), "A", "[k", 0, "",
     true},
    {"a '[' inside a header opens no section", PROFILE_BYTES("[B [A]\nk=x\n"), "A", "k", 0, "",
     true},
    {"a header's name may hold a '['", PROFILE_BYTES("[B [A]\nk=x\n"), "B [A", "k", 1, "x", true},
    {"';' starts no comment", PROFILE_BYTES("[A]\n;k=x\nk=y\n"), "A", ";k", 1, "x", true},
    {"a line starting with ';' is not the key after it", PROFILE_BYTES("[A]\n;k=x\nk=y\n"), "A",
     "k", 1, "y", true},

    // Repeated sections and keys.
    {"only the first section of a name is searched",
     PROFILE_BYTES("[A]\nj=1\n[B]\nk=b\n[a]\nk=2\n"), "A", "k", 0, "", true},
    {"the first section of a name wins", PROFILE_BYTES("[A]\nk=1\n[A]\nk=2\n"), "A", "k", 1, "1",
     true},
    {"the first line of a key wins", PROFILE_BYTES("[A]\nk=1\nK=2\n"), "A", "k", 1, "1", true},
    {"a line without '=' is the key with no value", PROFILE_BYTES("[A]\nk\nk=x\n"), "A", "k", 0, "",
     true},
    {"a line without '=' is trimmed", PROFILE_BYTES("[A]\n  k  \nk=x\n"), "A", "k", 0, "", true},
    {"a line without '=' is no other key", PROFILE_BYTES("[A]\nk\nj=x\n"), "A", "j", 1, "x", true},

    // Quotes.
    {"double quotes around a value go", PROFILE_BYTES("[A]\nk=\"x y\"\n"), "A", "k", 3, "x y",
     true},
    {"single quotes around a value go", PROFILE_BYTES("[A]\nk='x y'\n"), "A", "k", 3, "x y", true},
    {"quotes go after trimming, blanks inside stay", PROFILE_BYTES("[A]\nk= \" x \" \n"), "A", "k",
     3, " x ", true},
    {"inner quotes stay", PROFILE_BYTES("[A]\nk=\"a\"b\"\n"), "A", "k", 3, "a\"b", true},
    {"a quote at one end stays", PROFILE_BYTES("[A]\nk=\"ab\n"), "A", "k", 3, "\"ab", true},
    {"a quote at the other end stays", PROFILE_BYTES("[A]\nk=ab'\n"), "A", "k", 3, "ab'", true},
    {"different quotes stay", PROFILE_BYTES("[A]\nk='ab\"\n"), "A", "k", 4, "'ab\"", true},
    {"a lone quote stays", PROFILE_BYTES("[A]\nk= \" \n"), "A", "k", 1, "\"", true},
    {"two quotes are an empty value", PROFILE_BYTES("[A]\nk=''\n"), "A", "k", 0, "", true},
    {"three quotes leave one", PROFILE_BYTES("[A]\nk=\"\"\"\n"), "A", "k", 1, "\"", true},

    // Line ends.
    {"a lone CR ends a line", PROFILE_BYTES("[A]\rk=x\rj=y"), "A", "j", 1, "y", true},
    {"a header after a lone CR", PROFILE_BYTES("j=x\r \t[A]\rj=y"), "A", "j", 1, "y", true},
    {"LF CR is two line ends", PROFILE_BYTES("[A]\n\rk=x\n\r"), "A", "k", 1, "x", true},
    {"mixed line ends and empty lines", PROFILE_BYTES("\r\n[A]\r\r\n\n\rk=x\r\n"), "A", "k", 1, "x",
     true},
    {"the last line may lack its line end", PROFILE_BYTES("[A]\nk=x"), "A", "k", 1, "x", true},
    {"a header as the last line", PROFILE_BYTES("k=x\n[A]"), "A", "k", 0, "", true},
    {"a CR inside brackets ends the header's line", PROFILE_BYTES("[A\r]\nk=x\n"), "A", "k", 0, "",
     true},

    // NUL bytes.
    {"a NUL ends a value", PROFILE_BYTES("[A]\nk=ab\0cd\n"), "A", "k", 2, "ab", true},
    {"blanks before a NUL stay in the value", PROFILE_BYTES("[A]\nk=ab  \0cd  \n"), "A", "k", 4,
     "ab  ", true},
    {"blanks before a NUL keep a value's quotes", PROFILE_BYTES("[A]\nk=\"ab\" \0x\n"), "A", "k", 5,
     "\"ab\" ", true},
    {"a NUL right after '=' leaves an empty value", PROFILE_BYTES("[A]\nk= \0cd\nk=x\n"), "A", "k",
     0, "", true},
    {"quotes before a NUL go", PROFILE_BYTES("[A]\nk=\"ab\"\0cd\"\n"), "A", "k", 2, "ab", true},
    {"a quote after a NUL does not count", PROFILE_BYTES("[A]\nk=\"ab\0cd\"\n"), "A", "k", 3,
     "\"ab", true},
    {"a NUL ends a key name", PROFILE_BYTES("[A]\nk\0j=x\n"), "A", "k", 1, "x", true},
    {"a blank before a NUL stays in a key name", PROFILE_BYTES("[A]\nk \0=x\n"), "A", "k", 0, "",
     true},
    {"a NUL ends a section name", PROFILE_BYTES("[A\0B]\nk=x\n"), "A", "k", 1, "x", true},
    {"a blank before a NUL stays in a section name", PROFILE_BYTES("[A \0]\nk=x\n"), "A", "k", 0,
     "", true},
    {"a NUL is not white space", PROFILE_BYTES("[A]\n\0k=x\n"), "A", "k", 0, "", true},
    {"a NUL does not end a line", PROFILE_BYTES("[A]\nj=\0k=x\n"), "A", "k", 0, "", true},
    {"a file of NULs", PROFILE_BYTES("\0\0\0\0"), "A", "k", 0, "", true},

    // The cut at 259 characters.
    {"259 characters arrive whole", PROFILE_BYTES("[A]\nk=" PROFILE_TEXT250 "012345678\n"), "A",
     "k", 259, PROFILE_TEXT250 "012345678", true},
    {"260 characters are cut to 259", PROFILE_BYTES("[A]\nk=" PROFILE_TEXT250 "0123456789\n"), "A",
     "k", 259, PROFILE_TEXT250 "012345678", true},
    {"300 characters are cut to 259", PROFILE_BYTES("[A]\nk=" PROFILE_TEXT250 PROFILE_TEXT50 "\n"),
     "A", "k", 259, PROFILE_TEXT250 "012345678", true},
    {"258 quoted characters arrive whole",
     PROFILE_BYTES("[A]\nk=\"" PROFILE_TEXT250 "01234567\"\n"), "A", "k", 258,
     PROFILE_TEXT250 "01234567", true},
    // The platform cuts the text after the opening quote and then drops its last character as
    // the closing quote, which here is the 259th character itself.
    {"259 quoted characters lose the last one",
     PROFILE_BYTES("[A]\nk=\"" PROFILE_TEXT250 "012345678\"\n"), "A", "k", 258,
     PROFILE_TEXT250 "01234567", true},
    {"260 quoted characters are cut to 259",
     PROFILE_BYTES("[A]\nk=\"" PROFILE_TEXT250 "0123456789\"\n"), "A", "k", 259,
     PROFILE_TEXT250 "012345678", true},

    // Byte-order marks and UTF-16.
    {"a UTF-8 byte-order mark is skipped", PROFILE_BYTES("\xef\xbb\xbf[A]\nk=x\n"), "A", "k", 1,
     "x", true},
    {"a UTF-8 file's text", PROFILE_BYTES("\xef\xbb\xbf[A]\nk=caf\xc3\xa9\n"), "A", "k", 5,
     "caf\xc3\xa9", false},
    {"a UTF-8 byte-order mark after the start is text", PROFILE_BYTES("[A]\n\xef\xbb\xbfk=x\n"),
     "A", "k", 0, "", true},
    {"a second UTF-8 byte-order mark is text", PROFILE_BYTES("\xef\xbb\xbf\xef\xbb\xbf[A]\nk=x\n"),
     "A", "k", 0, "", true},
    {"a plain file's bytes pass untouched", PROFILE_BYTES("[A]\nk=caf\xc3\xa9\n"), "A", "k", 5,
     "caf\xc3\xa9", true},
    {"a plain file's bytes that are not UTF-8", PROFILE_BYTES("[A]\nk=\x81\x8d\xe9\xff\n"), "A",
     "k", 4, "\x81\x8d\xe9\xff", false},
    {"UTF-16LE", PROFILE_BYTES("\xff\xfe[\0A\0]\0\r\0\n\0k\0=\0x\0\r\0\n\0"), "A", "k", 1, "x",
     true},
    {"UTF-16LE without a final line end", PROFILE_BYTES("\xff\xfe[\0A\0]\0\n\0k\0=\0x\0y\0"), "A",
     "k", 2, "xy", true},
    {"UTF-16LE trimmed and in any case",
     PROFILE_BYTES("\xff\xfe \0[\0a\0]\0\r\0K\0 \0=\0\t\0x\0 \0"), "A", "k", 1, "x", true},
    {"UTF-16LE quotes", PROFILE_BYTES("\xff\xfe[\0A\0]\0\n\0k\0=\0\"\0x\0\"\0"), "A", "k", 1, "x",
     true},
    {"a UTF-16 NUL ends a value", PROFILE_BYTES("\xff\xfe[\0A\0]\0\n\0k\0=\0x\0\0\0y\0"), "A", "k",
     1, "x", true},
    {"UTF-16LE text comes back converted",
     PROFILE_BYTES("\xff\xfe[\0A\0]\0\n\0k\0=\0c\0\xe9\0\xac\x20"), "A", "k", 6,
     "c\xc3\xa9\xe2\x82\xac", false},
    {"UTF-16LE beyond the first plane",
     PROFILE_BYTES("\xff\xfe[\0A\0]\0\n\0k\0=\0\x3c\xd8\xb5\xdf"), "A", "k", 4, "\xf0\x9f\x8e\xb5",
     false},
    {"UTF-16BE", PROFILE_BYTES("\xfe\xff\0[\0A\0]\0\n\0k\0=\0x"), "A", "k", 1, "x", true},
    {"a UTF-16 byte-order mark alone", PROFILE_BYTES("\xff\xfe"), "A", "k", 0, "", true},
    {"a UTF-16LE byte-order mark after the start is text",
     PROFILE_BYTES("\xef\xbb\xbf\xff\xfe[\0A\0]\0\n\0k\0=\0x\0"), "A", "k", 0, "", true},
    // Converted text is cut at 259 bytes too, but never inside a character.
    {"converted text that fits 259 bytes arrives whole",
     PROFILE_BYTES(PROFILE_WIDE_KEY PROFILE_WIDE250 "0\0001\0002\0003\0004\0005\0006\000"
                                                    "\xe9\0"),
     "A", "k", 259, PROFILE_TEXT250 "0123456\xc3\xa9", false, false},
    {"converted text is not cut inside a character",
     PROFILE_BYTES(PROFILE_WIDE_KEY PROFILE_WIDE250 "0\0001\0002\0003\0004\0005\0006\0007\000"
                                                    "\xe9\0"),
     "A", "k", 258, PROFILE_TEXT250 "01234567", false, false},
    {"converted text is not cut inside a character beyond the first plane",
     PROFILE_BYTES(PROFILE_WIDE_KEY PROFILE_WIDE250 "0\0001\0002\0003\0004\0005\0006\000"
                                                    "\x3c\xd8\xb5\xdf"),
     "A", "k", 257, PROFILE_TEXT250 "0123456", false, false},

    // The default text, for a key not found or found without a value.
    {"a missing key gives the default", PROFILE_BYTES("[A]\n"), "A", "k", 4, "none", true, true,
     "none"},
    {"a key without a value gives the default", PROFILE_BYTES("[A]\nk\n"), "A", "k", 4, "none",
     true, true, "none"},
    {"an empty value is no missing one", PROFILE_BYTES("[A]\nk=\n"), "A", "k", 0, "", true, true,
     "none"},
    {"the default's trailing spaces go", PROFILE_BYTES("[A]\n"), "A", "k", 5, " none", true, true,
     " none  "},
    {"only spaces go from the default, not tabs", PROFILE_BYTES("[A]\n"), "A", "k", 5, "none\t",
     true, true, "none\t "},
    {"only trailing spaces leave the default", PROFILE_BYTES("[A]\n"), "A", "k", 6, " none\t", true,
     true, " none\t  "},
    {"the default loses its quotes", PROFILE_BYTES("[A]\n"), "A", "k", 4, "none", true, true,
     "'none'"},
    {"the default loses its quotes after its spaces", PROFILE_BYTES("[A]\n"), "A", "k", 4, "none",
     true, true, "\"none\"  "},
    {"the default loses its single quotes after its spaces", PROFILE_BYTES("[A]\n"), "A", "k", 4,
     "none", true, true, "'none'  "},
    {"a default of a lone quote keeps it", PROFILE_BYTES("[A]\n"), "A", "k", 1, "\"", true, true,
     "\""},

    // The cut to small destinations, and the quote rule at the cut.
    {"a value cut to nothing", PROFILE_BYTES("[A]\nk=abc"), "A", "k", 0, "", true, true, "", 1},
    {"a cut value", PROFILE_BYTES("[A]\nk=abc"), "A", "k", 2, "ab", true, true, "", 3},
    {"a value that just fits", PROFILE_BYTES("[A]\nk=abc"), "A", "k", 3, "abc", true, true, "", 4},
    {"a quoted value cut to nothing", PROFILE_BYTES("[A]\nk=\"abc\""), "A", "k", 0, "", true, true,
     "", 1},
    {"a quoted value cut to one character", PROFILE_BYTES("[A]\nk=\"abc\""), "A", "k", 1, "a", true,
     true, "", 2},
    {"a quoted value cut to two characters", PROFILE_BYTES("[A]\nk=\"abc\""), "A", "k", 2, "ab",
     true, true, "", 3},
    // The text after the opening quote fits 4 bytes exactly; the platform then drops its last
    // real character as if it were the closing quote.
    {"a quoted value as long as the destination loses a character", PROFILE_BYTES("[A]\nk=\"abc\""),
     "A", "k", 2, "ab", true, true, "", 4},
    {"a quoted value that fits loses its quotes", PROFILE_BYTES("[A]\nk=\"abc\""), "A", "k", 3,
     "abc", true, true, "", 5},
    {"a quoted value one longer than the destination keeps the cut",
     PROFILE_BYTES("[A]\nk=\"abcd\""), "A", "k", 3, "abc", true, true, "", 4},
    {"two quotes into one byte", PROFILE_BYTES("[A]\nk=''"), "A", "k", 0, "", true, true, "", 1},
    {"two quotes into two bytes", PROFILE_BYTES("[A]\nk=''"), "A", "k", 0, "", true, true, "", 2},
};

#undef PROFILE_BYTES
#undef PROFILE_TEXT10
#undef PROFILE_TEXT50
#undef PROFILE_WIDE_KEY
#undef PROFILE_WIDE10
#undef PROFILE_WIDE50
#undef PROFILE_WIDE250
#undef PROFILE_TEXT250

}  // namespace testing_support
