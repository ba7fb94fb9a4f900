// A disc's section put into the bytes of a CD player database, every other byte kept.
#pragma once

#include <optional>
#include <string>

#include "database/database_encoding.h"
#include "database/disc_section.h"

namespace cdafields::database {

struct EditRules {
    bool replace = false;  // replace a section the disc already has
    // A file without a byte-order mark: UTF-8 (Linux) or the ANSI code page (Windows).
    DatabaseEncoding unmarked = DatabaseEncoding::kUtf8;
    // A new file: its encoding (kAnsi falls back to UTF-16LE when a character does not fit)
    // and its line end. A file that has a line end keeps its first one.
    DatabaseEncoding fresh = DatabaseEncoding::kUtf8;
    std::string lineEnd = "\n";
    const AnsiEncoder* ansi = nullptr;  // for kAnsi
};

struct Edit {
    enum class Outcome {
        kAdded,      // the section was appended
        kReplaced,   // the disc's section (the first of its name) was replaced
        kExists,     // the disc has a section and the rules did not say replace: nothing changed
        kUnfit,      // a character the file's encoding cannot hold: nothing changed
        kOddLength,  // UTF-16 with an odd number of bytes, whose last belongs to no character
    };
    Outcome outcome = Outcome::kAdded;
    std::string bytes;  // the new file, for kAdded and kReplaced
    DatabaseEncoding encoding = DatabaseEncoding::kUtf8;
    std::string unfit;  // for kUnfit: the character
};

// The file `old` (nullopt when there is none) with `section` in it. The disc's section is
// found with the reader's own scan, so the one replaced is the one field 8 reads. A section
// replaced loses its lines up to its last line that is neither blank nor a comment; the blank
// lines and comments after it stay, as do all bytes before and after. A section added goes at
// the end, after a line end when the file's last line has none.
Edit EditDatabase(const std::optional<std::string>& old, const DiscSection& section,
                  const EditRules& rules);

}  // namespace cdafields::database
