/*
 * Finds one phrase for a refused file through a chain of checks that stops at the first match: the
 * name itself, then the outcome of a single LookAtFile call, then the length and content of the
 * bytes it returned. The signature is compared only once the head is known to be long enough.
 */
#include "plugin_host/file_error_reason.h"

#include <cstring>

#include "system/system_file.h"

namespace cdainfo {

namespace {

// The track record's signature, as the plugin checks it: "RIFF" in bytes 0-3 and "CDDAfmt "
// in bytes 8-15 (bytes 4-7 are the RIFF size, which is not checked).
constexpr std::size_t kSignatureSize = 16;
// Both arrays end in a NUL that is not part of the signature, so the comparisons pass the lengths
// 4 and 8 themselves.
constexpr char kRiffTag[] = "RIFF";
constexpr char kFormAndChunk[] = "CDDAfmt ";

bool HasSignature(const std::vector<unsigned char>& head) {
    // The size test has to come first: the second comparison reads up to byte 15.
    return head.size() >= kSignatureSize && std::memcmp(head.data(), kRiffTag, 4) == 0 &&
           std::memcmp(head.data() + 8, kFormAndChunk, 8) == 0;
}

std::string Because(const char* what, const std::string& reason) {
    return std::string(what) + " (" + reason + ")";
}

}  // namespace

std::string FileErrorReason(const std::string& name) {
    if (name.empty()) {
        return "an empty name (it names no file)";
    }
    if (name.find_first_of("*?") != std::string::npos) {
        return "a name with a wildcard (* or ? never names one file, so the plugin reads none)";
    }
    const FileLook look = LookAtFile(name, kSignatureSize, Opening::AsTheTrackReader);
    switch (look.outcome) {
        case FileLook::Missing:
            return Because("no such file", look.systemReason);
        case FileLook::NotRegularFile:
            return Because("not a regular file", look.systemReason);
        case FileLook::Denied:
            return Because("permission denied", look.systemReason);
        case FileLook::Held:
            return Because("held by another program", look.systemReason);
        case FileLook::Unreadable:
            return Because("cannot be read", look.systemReason);
        case FileLook::Read:
            break;
    }
    // An empty file that could be read ends here with 0 bytes, and a 10-byte head is reported as
    // 10 against 16.
    if (look.head.size() < kSignatureSize) {
        return "too short to hold the record's signature (" + std::to_string(look.head.size()) +
               " bytes; the signature takes the first " + std::to_string(kSignatureSize) + ")";
    }
    if (!HasSignature(look.head)) {
        return "not a track record (it does not start with \"RIFF\", a size and \"CDDAfmt \")";
    }
    return "the plugin could not read it, but it reads as a track record now (it changed or "
           "was busy meanwhile)";
}

}  // namespace cdainfo
