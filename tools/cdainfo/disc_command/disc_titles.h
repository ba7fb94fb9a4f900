// `cdainfo --disc --from FILE`: the titles a file holds for the disc, and how they were found.
#pragma once

#include <ostream>
#include <string>

#include "plugin_host/json_document.h"
#include "titles/release.h"
#include "titles/release_matching.h"

namespace cdainfo {

struct DiscTitles {
    std::string file;
    cdafields::titles::TitleSource source;
    cdafields::titles::MatchResult match;
};

// Reads and parses FILE; false with `error` saying why when it cannot be read or is neither
// format.
bool LoadTitleFile(const std::string& file, cdafields::titles::TitleSource& source,
                   std::string& error);

// The exit status the titles call for: 0 chosen, 3 several releases, 4 nothing for the disc.
int TitlesStatus(const DiscTitles& titles);

// With several releases matching, shows them on `out` and asks at the terminal which to take;
// true with that one chosen, false when none was (an empty line, the end of input).
bool ChooseAtTerminal(std::ostream& out, DiscTitles& titles);

// Lines that go below the disc's report in the table.
void PrintTitlesTable(std::ostream& out, const DiscTitles& titles);
// The value of the document's "titles" member.
Json TitlesObject(const DiscTitles& titles);

}  // namespace cdainfo
