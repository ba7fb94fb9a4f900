// `cdainfo --disc --from FILE`: the titles a file holds for the disc, and how they were found.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "database/database_writer.h"
#include "disc_command/run_outcome.h"
#include "output/json_document.h"
#include "titles/release.h"
#include "titles/release_matching.h"

namespace cdainfo {

// Where titles came from: a file named, or a service asked.
enum class TitleOrigin { kFile, kMusicBrainz, kCddb };

// Its word in --tsv's release lines and the JSON document: "file", "musicbrainz", "cddb".
const char* OriginWord(TitleOrigin origin);

struct DiscTitles {
    std::string file;  // the file named, or the service's address asked last
    TitleOrigin origin = TitleOrigin::kFile;
    cdafields::titles::TitleSource source;
    std::vector<std::string> entries;  // the CDDB service's entries as they came, by release
    cdafields::titles::MatchResult match;
};

// The largest FILE read, the database's own cap: far above any file of titles (the web
// service's answers are capped at 4 MiB), while a parse costs several times the bytes, so
// that a file of any size could take all the memory there is.
constexpr std::uint64_t kLargestTitleFile = cdafields::database::kLargestDatabase;

// Reads and parses FILE; false with `error` saying why when it cannot be read, is larger than
// kLargestTitleFile (refused from its size, before a byte is read) or is neither format.
bool LoadTitleFile(const std::string& file, cdafields::titles::TitleSource& source,
                   std::string& error);

// What the titles come to: one release chosen, several and none chosen, nothing for the disc.
RunOutcome TitlesOutcome(const DiscTitles& titles);

// With several releases matching, shows them on `out` and asks at the terminal which to take,
// again, with the range said, after an answer that is none of them; true with that one chosen,
// false when none was (an empty line, the end of input).
bool ChooseAtTerminal(std::ostream& out, DiscTitles& titles);

// Lines that go below the disc's report in the table.
void PrintTitlesTable(std::ostream& out, const DiscTitles& titles);
// The value of the document's "titles" member.
Json TitlesObject(const DiscTitles& titles);

}  // namespace cdainfo
