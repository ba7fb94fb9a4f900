#include "cdplayer_database.h"

#include <cstdio>

namespace testing_support {

std::uint32_t WriteCdPlayerDatabase(const std::string& path, std::size_t size) {
    std::string text;
    std::uint32_t serial = 0;
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    for (std::uint32_t disc = 1; text.size() < size; ++disc) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        serial = static_cast<std::uint32_t>(state >> 32);
        char line[128];
        std::snprintf(line, sizeof line,
                      "[%X]\r\nartist=The Artist of Disc %u\r\ntitle=The Title of Disc %u\r\n"
                      "numtracks=12\r\n",
                      serial, disc, disc);
        text += line;
        for (int track = 0; track < 12; ++track) {
            std::snprintf(line, sizeof line, "%d=Track %d of Disc %u\r\n", track, track + 1, disc);
            text += line;
        }
    }
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    return serial;
}

}  // namespace testing_support
