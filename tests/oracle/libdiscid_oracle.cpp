/*
 * Gives the tests reference disc IDs from libdiscid and random tables of contents to ask it about.
 * A table is laid out as libdiscid's offset array, put into a fresh handle, and the answers are
 * copied out. The random tables stay within the lead-out limit the header sets, so libdiscid
 * should accept them.
 */
#include "libdiscid_oracle.h"

#include <discid/discid.h>

#include <memory>

namespace testing_support {

bool OracleIdsOf(const cdafields::disc::TableOfContents& toc, OracleIds& ids) {
    int offsets[100] = {};
    // Slot 0 is the lead-out and slots 1 to 99 are the tracks by number, hence 100 entries.
    offsets[0] = static_cast<int>(toc.leadOut);
    for (std::size_t i = 0; i < toc.offsets.size(); ++i) {
        offsets[toc.firstTrack + i] = static_cast<int>(toc.offsets[i]);
    }
    // The handle owns the strings libdiscid returns, so they are copied into ids before it is
    // freed on return.
    const std::unique_ptr<DiscId, void (*)(DiscId*)> disc(discid_new(), discid_free);
    if (!discid_put(disc.get(), toc.firstTrack, toc.lastTrack, offsets)) {
        return false;
    }
    ids.musicBrainzId = discid_get_id(disc.get());
    ids.freedbId = discid_get_freedb_id(disc.get());
    std::string address = discid_get_submission_url(disc.get());
    const std::string plain = "http://";
    if (address.compare(0, plain.size(), plain) == 0) {
        address = "https://" + address.substr(plain.size());
    }
    ids.attachAddress = address;
    return true;
}

cdafields::disc::TableOfContents RandomToc(std::mt19937& random) {
    auto between = [&](long long low, long long high) {
        return std::uniform_int_distribution<long long>(low, high)(random);
    };
    cdafields::disc::TableOfContents toc;
    const int shape = static_cast<int>(between(0, 9));
    toc.lastTrack = shape == 0 ? 1 : shape == 1 ? 99 : static_cast<int>(between(1, 99));
    long long offset = 150 + (between(0, 1) == 0 ? 0 : between(1, 300));
    // The longest disc libdiscid takes, now and then; else any length that fits.
    const long long end =
        shape == 2 ? kOracleLongestLeadOut : between(offset + toc.lastTrack, kOracleLongestLeadOut);
    for (int track = 1; track <= toc.lastTrack; ++track) {
        toc.offsets.push_back(offset);
        const long long room = end - offset - (toc.lastTrack - track);
        const long long share = room / (toc.lastTrack - track + 1);
        // With end 1000, offset 150 and 3 tracks, room is 848 and share 282, so track 1 gets 1 to
        // 563 frames. The draw never exceeds room, which leaves each later track a frame; the last
        // takes all the room, so the lead-out lands exactly on end.
        offset += track == toc.lastTrack ? room : between(1, std::max(1LL, 2 * share - 1));
    }
    toc.leadOut = offset;
    return toc;
}

}  // namespace testing_support
