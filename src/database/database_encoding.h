// The encodings a CD player database is kept in, told from its first bytes, and the section's
// text put into the one the file has.
#pragma once

#include <cstddef>
#include <string>

namespace cdafields::database {

enum class DatabaseEncoding {
    kUtf8,          // bytes as they stand, read as UTF-8 (Linux: a file without a mark)
    kUtf8WithMark,  // EF BB BF, then UTF-8
    kAnsi,          // Windows: a file without a mark, in the ANSI code page
    kUtf16Le,       // FF FE, then UTF-16LE
    kUtf16Be,       // FE FF, then UTF-16BE
};

// The encoding's name, for messages.
const char* EncodingName(DatabaseEncoding encoding);

// The encoding of a file starting with `bytes`: its byte-order mark as the reader's decoder
// takes it, or, without one, UTF-8 or the ANSI code page (`unmarked`), as the platform's
// reader takes it.
DatabaseEncoding DetectEncoding(const std::string& bytes, DatabaseEncoding unmarked);

// The length of the encoding's mark, and the bytes of one of its code units.
std::size_t MarkLength(DatabaseEncoding encoding);
std::string MarkBytes(DatabaseEncoding encoding);
std::size_t UnitSize(DatabaseEncoding encoding);

// The file's text after its mark as the scan of the reader takes it, one byte per code unit: a
// byte file as it stands, a UTF-16 file's units below 0x80 as themselves and every other unit
// as 0x80, which the scan takes as part of a name or value like any byte of a character beyond
// ASCII. An offset in it times UnitSize, plus MarkLength, is one in the file.
std::string ScanText(const std::string& bytes, DatabaseEncoding encoding);

// Converts UTF-8 into the ANSI code page. Implemented by the platform; null where none is.
class AnsiEncoder {
  public:
    // False, with `unfit` the first character the code page cannot hold, when one cannot.
    virtual bool Encode(const std::string& utf8, std::string& ansi, std::string& unfit) const = 0;

  protected:
    ~AnsiEncoder() = default;
};

// `utf8` in `encoding`, without a mark; false, with `unfit` set, when the ANSI code page cannot
// hold one of its characters (or no encoder is given for it). UTF-8 that is not well formed
// becomes U+FFFD in UTF-16.
bool EncodeText(const std::string& utf8, DatabaseEncoding encoding, const AnsiEncoder* ansi,
                std::string& out, std::string& unfit);

}  // namespace cdafields::database
