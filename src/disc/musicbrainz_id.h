// The MusicBrainz disc ID of a table of contents.
#pragma once

#include <string>

#include "disc/digest_services.h"
#include "disc/table_of_contents.h"

namespace cdafields::disc {

// The 804 ASCII bytes that are hashed: first and last track as 2 upper-case hex digits, then
// 100 values of 8: the lead-out, then the offsets of tracks 1 to 99 (0 where there is none).
std::string MusicBrainzIdText(const TableOfContents& toc);

// The 28-character ID: base64 of the SHA-1 of that text, with "+" "/" "=" as "." "_" "-".
// False when the digest services fail.
bool MusicBrainzId(const TableOfContents& toc, const DigestServices& digest, std::string& id);

}  // namespace cdafields::disc
