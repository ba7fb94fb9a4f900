// The MusicBrainz page where a person looks a table of contents up or attaches it to a release.
#pragma once

#include <string>

#include "disc/table_of_contents.h"

namespace cdafields::disc {

// https://musicbrainz.org/cdtoc/attach?id=ID&tracks=N&toc=FIRST+LAST+LEADOUT+OFFSETS
std::string AttachAddress(const TableOfContents& toc, const std::string& musicBrainzId);

// FIRST+LAST+LEADOUT+OFFSET1+...: the table as the web service's `toc` parameter takes it.
std::string TocParameter(const TableOfContents& toc);

}  // namespace cdafields::disc
