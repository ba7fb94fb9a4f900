// The section of one disc in the CD player database, as field 8 reads it.
#pragma once

#include <string>
#include <vector>

namespace cdafields::database {

struct DiscSection {
    std::string serial;  // the section's name: the disc serial in hex, as field 8 asks for it
    std::string artist;
    std::string title;
    // One title per track of the disc, track 1 first; numtracks is their number.
    std::vector<std::string> tracks;
};

// The section's lines in UTF-8, each ended by `lineEnd`: "[SERIAL]", then artist, title,
// numtracks and the track titles under keys 0 to N-1, every value as DatabaseValue writes it.
std::string SectionText(const DiscSection& section, const std::string& lineEnd);

}  // namespace cdafields::database
