#include "database/disc_section.h"

#include "database/database_value.h"

namespace cdafields::database {

std::string SectionText(const DiscSection& section, const std::string& lineEnd) {
    std::string text = "[" + section.serial + "]" + lineEnd;
    const auto line = [&](const std::string& key, const std::string& value) {
        text += key + "=" + value + lineEnd;
    };
    line("artist", DatabaseValue(section.artist));
    line("title", DatabaseValue(section.title));
    line("numtracks", std::to_string(section.tracks.size()));
    for (std::size_t i = 0; i < section.tracks.size(); ++i) {
        line(std::to_string(i), DatabaseValue(section.tracks[i]));
    }
    return text;
}

}  // namespace cdafields::database
