// Where a disc's section is in the database's text, for the writer alone: the plugin only
// reads values, so this never ships in it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cdafields::database {

// Where `section` is in a file's text, in bytes from the text's start: from the "[" of its
// header (the first header that gives the name) to the "[" of the next header, or to the
// text's end. False when the text has no such section. Found by the reader's own pass and
// scan, so that the section replaced is the one field 8 reads. The text is the file's bytes
// after any UTF-8 mark; the writer hands UTF-16 files in as one byte per code unit, so that
// the offsets are the units'.
struct ProfileSectionPlace {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};
bool FindProfileSection(const unsigned char* text, std::size_t length, const char* section,
                        ProfileSectionPlace& place);

}  // namespace cdafields::database
