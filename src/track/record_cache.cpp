#include "track/record_cache.h"

#include <cstring>

#include "cdafields/content_plugin.h"

namespace cdafields {

namespace {

bool Hits(const RecordCache& cache, const char* name) {
    return !cache.nameWasCut && cache.LastFileName[0] != '\0' &&
           std::strcmp(cache.LastFileName, name) == 0;
}

}  // namespace

std::int32_t EnsureTrackRecord(RecordCache& cache, const char* fileName,
                               const SystemServices& system) {
    const char* name = fileName != nullptr ? fileName : "";
    if (Hits(cache, name)) {
        return 0;
    }

    // The platform gets the whole name: a cut one could name another, existing file. Wildcards
    // are refused anywhere in it, since they never name a single file.
    if (name[0] == '\0' || std::strpbrk(name, "*?") != nullptr) {
        return FileError;
    }

    TrackBytes head{};
    if (!system.readFileHead(name, head, sizeof head) || !HasTrackSignature(head)) {
        return FileError;
    }

    cache.record = DecodeTrackRecord(head);
    const std::size_t length = std::strlen(name);
    const std::size_t kept =
        length < sizeof cache.LastFileName ? length : sizeof cache.LastFileName - 1;
    std::memcpy(cache.LastFileName, name, kept);
    cache.LastFileName[kept] = '\0';
    cache.nameWasCut = kept != length;
    return 0;
}

}  // namespace cdafields
