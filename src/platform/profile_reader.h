// Our own reader of profile (INI) files, for builds without the platform's profile service.
// It answers as that service does, so that a database written on Windows reads the same here.
// It touches no OS: the file's bytes come from a ProfileByteSource, which lets tests feed it
// bytes from memory in chunks of any size.
//
// How a file is read (the same rules as cases are tests/support/profile_cases.h, a table to be
// run through this reader and through the platform's GetPrivateProfileStringA alike):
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
#pragma once

#include <cstddef>
#include <cstdint>

namespace cdafields {

// Where the reader gets a profile file's bytes, from the first on.
class ProfileByteSource {
  public:
    // Copies the next bytes of the file into `into`, at most `capacity` of them, and answers
    // how many: 0 at the end of the file, a negative number when the file cannot be read.
    virtual std::ptrdiff_t Read(unsigned char* into, std::size_t capacity) = 0;

  protected:
    ~ProfileByteSource() = default;
};

// The smallest work buffer the reader accepts.
constexpr std::size_t kProfileWorkMinimum = 16;

// The value of `key` in `section` of the file `source` reads, by the rules above, copied into
// `destination` (at most destinationSize - 1 characters and a NUL); the default when the file
// has no such section or key. Answers the number of characters copied, without the NUL. A
// file that cannot be read answers as ProfileDefaultOnly. Writes nothing and answers 0 when
// destinationSize is 0 or less. `work` is the reader's buffer, of workSize bytes, at least
// kProfileWorkMinimum; a line may be longer than it. Reads from the start of the file up to
// where the answer is known, never further.
std::int32_t ReadProfileString(ProfileByteSource& source, const char* section, const char* key,
                               const char* defaultText, char* destination,
                               std::int32_t destinationSize, unsigned char* work,
                               std::size_t workSize);

// The answer when the file cannot be opened or read: the default text with its trailing
// blanks removed and cut to destinationSize - 1 characters; the quotes stay. Answers the
// number of characters copied.
std::int32_t ProfileDefaultOnly(const char* defaultText, char* destination,
                                std::int32_t destinationSize);

}  // namespace cdafields
