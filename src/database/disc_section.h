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

// The keys ("artist", "title", "0" ...) whose values are longer than the 259 bytes field 8
// hands a host: the file keeps them whole, the column shows them cut.
std::vector<std::string> KeysShownCut(const DiscSection& section);

}  // namespace cdafields::database
