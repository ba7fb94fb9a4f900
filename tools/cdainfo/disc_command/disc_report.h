// What `cdainfo --disc` found, as a table for a person or as one JSON document.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "disc/disc_track.h"
#include "disc/table_of_contents.h"
#include "disc_command/disc_tracks.h"
#include "output/json_document.h"

namespace cdainfo {

struct DiscReport {
    std::uint32_t serial = 0;
    std::vector<cdafields::disc::DiscTrack> tracks;
    // One line saying why the disc has no ID; when it is set, nothing below is.
    std::string fault;
    std::string whole;  // the line saying how the serial proves the disc whole
    cdafields::disc::TableOfContents toc;
    bool enhanced = false;             // the lead-out is --enhanced's, and there is no freedb ID
    std::int64_t dataTrackOffset = 0;  // with `enhanced`: where the serial puts the data track
    std::string musicBrainzId;
    std::string freedbId;
    std::string attachAddress;
    DatabaseEntry database;
};

// A file named that is no track of any disc: unreadable, or a record no disc holds.
struct FileProblem {
    std::string file;
    std::string problem;
};

void PrintDiscTable(std::ostream& out, const std::vector<DiscReport>& discs,
                    const std::vector<FileProblem>& problems);
// {"discs": [...], "problems": [...]}, for the command to add its further members to.
Json DiscDocument(const std::vector<DiscReport>& discs, const std::vector<FileProblem>& problems);

}  // namespace cdainfo
