/*
 * Turns one disc's titles into the lines of its database section, and separately lists the keys
 * whose values outgrow what the reader hands on.
 */
#include "database/disc_section.h"

#include "base/constants.h"
#include "database/database_value.h"

namespace cdafields::database {

std::string SectionText(const DiscSection& section, const std::string& lineEnd) {
    std::string text = "[" + section.serial + "]" + lineEnd;
    const auto line = [&](const std::string& key, const std::string& value) {
        text += key + "=" + value + lineEnd;
    };
    line("artist", DatabaseValue(section.artist));
    line("title", DatabaseValue(section.title));
    // Three tracks give numtracks=3 and the keys 0, 1 and 2; with no tracks the section ends at
    // numtracks=0.
    line("numtracks", std::to_string(section.tracks.size()));
    for (std::size_t i = 0; i < section.tracks.size(); ++i) {
        line(std::to_string(i), DatabaseValue(section.tracks[i]));
    }
    return text;
}

std::vector<std::string> KeysShownCut(const DiscSection& section) {
    std::vector<std::string> cut;
    const auto check = [&](const std::string& key, const std::string& value) {
        // The size is in bytes, not characters; a value of exactly kTextCapacity - 1 bytes still
        // fits.
        if (value.size() > kTextCapacity - 1) {
            cut.push_back(key);
        }
    };
    check("artist", section.artist);
    check("title", section.title);
    for (std::size_t i = 0; i < section.tracks.size(); ++i) {
        check(std::to_string(i), section.tracks[i]);
    }
    return cut;
}

}  // namespace cdafields::database
