/*
 * Spells the table as fixed-width hex text, then hashes and encodes it through the caller's
 * DigestServices.
 */
#include "disc/musicbrainz_id.h"

#include <cstdio>

#include "disc/disc_track.h"

namespace cdafields::disc {

namespace {

void AppendHex(std::string& text, long long value, int digits) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%0*llX", digits, value);
    text += hex;
}

}  // namespace

std::string MusicBrainzIdText(const TableOfContents& toc) {
    std::string text;
    AppendHex(text, toc.firstTrack, 2);
    AppendHex(text, toc.lastTrack, 2);
    AppendHex(text, toc.leadOut, 8);
    // All 99 slots are written, with zeros for tracks the disc lacks, so the text is 804
    // characters whatever the track count; another length would change the hash.
    for (int track = 1; track <= kMaxTrackNumber; ++track) {
        const int index = track - toc.firstTrack;
        const bool held = index >= 0 && index < static_cast<int>(toc.offsets.size());
        AppendHex(text, held ? toc.offsets[index] : 0, 8);
    }
    return text;
}

bool MusicBrainzId(const TableOfContents& toc, const DigestServices& digest, std::string& id) {
    const std::string text = MusicBrainzIdText(toc);
    unsigned char sha1[kSha1Size];
    // The encoder runs only if the hash succeeded.
    if (!digest.sha1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), sha1) ||
        !digest.base64(sha1, sizeof sha1, id)) {
        return false;
    }
    // These three characters have meanings of their own in web addresses. A 20-byte hash encodes
    // to 28 characters ending in one "=", so the ID ends in "-".
    for (char& c : id) {
        c = c == '+' ? '.' : c == '/' ? '_' : c == '=' ? '-' : c;
    }
    return true;
}

}  // namespace cdafields::disc
