/*
 * Builds the whole database in memory, one section per disc, and then writes it out in one go.
 * Discs are added until the text reaches `size`, so the file ends with a complete section and may
 * run past `size` by less than one section. A `size` of 0 gives an empty file and serial 0.
 */
#include "cdplayer_database.h"

#include <cstdio>

namespace testing_support {

std::uint32_t WriteCdPlayerDatabase(const std::string& path, std::size_t size,
                                    std::size_t sectionSize) {
    std::string text;
    std::uint32_t serial = 0;
    // Must not be zero: the shifts and XORs below would then yield zero for every disc.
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
        // What each title gets beyond its usual words, to make the section about sectionSize.
        const std::size_t sectionStart = text.size() - std::string(line).size();
        const std::size_t usual = 12 * 24 + (text.size() - sectionStart);
        // Spread over twelve titles and rounded up to whole 10-byte phrases: with sectionSize 1000
        // and an 82-byte head, `usual` is 370 and `extra` 52, so each title gets six phrases.
        const std::size_t extra = sectionSize > usual ? (sectionSize - usual) / 12 : 0;
        for (int track = 0; track < 12; ++track) {
            std::snprintf(line, sizeof line, "%d=Track %d of Disc %u", track, track + 1, disc);
            text += line;
            for (std::size_t added = 0; added < extra; added += 10) {
                text += ", part one";
            }
            text += "\r\n";
        }
    }
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    return serial;
}

}  // namespace testing_support
