#include "command_line/elevation.h"

namespace cdainfo {

bool ShouldAskForElevation(const Options& options, bool folderDenied, bool canElevate,
                           bool elevated) {
    const bool forScript = options.tsv || options.json;
    return folderDenied && options.database.empty() && !forScript && canElevate && !elevated;
}

namespace {

bool OnlyOf(const std::string& text, const char* characters) {
    return !text.empty() && text.find_first_not_of(characters) == std::string::npos;
}

// An MBID (hex digits and hyphens), or a CDDB entry: a category of lower-case letters, a
// slash and a freedb ID of 8 hex digits.
bool IdShaped(const std::string& id) {
    const std::size_t slash = id.find('/');
    if (slash == std::string::npos) {
        return OnlyOf(id, "0123456789abcdefABCDEF-");
    }
    const std::string discId = id.substr(slash + 1);
    return OnlyOf(id.substr(0, slash), "abcdefghijklmnopqrstuvwxyz") && discId.size() == 8 &&
           OnlyOf(discId, "0123456789abcdef");
}

}  // namespace

std::wstring ElevatedArguments(const std::wstring& commandLine, const std::string& release) {
    std::size_t i = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        const std::size_t closing = commandLine.find(L'"', 1);
        i = closing == std::wstring::npos ? commandLine.size() : closing + 1;
    } else {
        while (i < commandLine.size() && commandLine[i] != L' ' && commandLine[i] != L'\t') {
            ++i;
        }
    }
    while (i < commandLine.size() && (commandLine[i] == L' ' || commandLine[i] == L'\t')) {
        ++i;
    }
    std::wstring arguments = commandLine.substr(i);
    // The release's ID comes from a service's answer: only an ID of the shape of an MBID or a
    // CDDB entry's CATEGORY/DISCID goes on, so that nothing in it can be read as a further
    // argument of the elevated run. Without it, the elevated run asks again.
    if (IdShaped(release)) {
        arguments += L" --release " + std::wstring(release.begin(), release.end());
    }
    return arguments;
}

}  // namespace cdainfo
