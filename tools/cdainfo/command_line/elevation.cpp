#include "command_line/elevation.h"

namespace cdainfo {

bool ShouldAskForElevation(const Options& options, bool folderDenied, bool canElevate,
                           bool elevated) {
    const bool forScript = options.tsv || options.json;
    return folderDenied && options.database.empty() && !forScript && canElevate && !elevated;
}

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
    // The release's ID comes from a document: only an ID of the shape MBIDs have goes on, so
    // that nothing in it can be read as a further argument of the elevated run. Without it,
    // the elevated run asks again.
    const bool mbidShaped = !release.empty() && release.find_first_not_of(
                                                    "0123456789abcdefABCDEF-") == std::string::npos;
    if (mbidShaped) {
        arguments += L" --release " + std::wstring(release.begin(), release.end());
    }
    return arguments;
}

}  // namespace cdainfo
