/*
 * Chooses the parser of a titles file by its first significant byte and passes the bytes on whole.
 */
#include "titles/title_source.h"

namespace cdafields::titles {

TitleSourceResult ParseTitleSource(const std::string& bytes) {
    std::size_t first = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    first = bytes.find_first_not_of(" \t\r\n", first);
    // Empty or all-blank bytes give npos, which must not be used as an index.
    if (first != std::string::npos && bytes[first] == '{') {
        return ParseMusicBrainzDocument(bytes);
    }
    if (first != std::string::npos && bytes[first] == '#') {
        return ParseXmcdEntry(bytes);
    }
    TitleSourceResult result;
    result.error = "neither a MusicBrainz JSON document nor an xmcd entry";
    return result;
}

}  // namespace cdafields::titles
