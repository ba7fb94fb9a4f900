/*
 * Flattens the names of the command line into one list. They are taken in the order given: a name
 * that is no folder is appended untouched, while a folder is listed one level deep, filtered,
 * sorted and appended as a block. Sorting is therefore per folder, never across the whole list.
 */
#include "plugin_host/named_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "output/say.h"

namespace cdainfo {

namespace {

bool LooksLikeTrackFile(const std::filesystem::directory_entry& entry) {
    constexpr std::uintmax_t kRecordSize = 44;
    std::string extension = entry.path().extension().string();
    // The parameter is unsigned char because tolower is undefined for negative values, which bytes
    // from 0x80 up have where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::error_code code;
    return extension == ".cda" && entry.file_size(code) == kRecordSize && !code;
}

}  // namespace

bool ExpandArguments(const std::vector<std::string>& names, bool onlyTracks, NamedFiles& named,
                     std::string& error) {
    namespace fs = std::filesystem;
    for (const std::string& name : names) {
        std::error_code code;
        // A failed lookup also answers false here, so a name that cannot be examined is kept as a
        // file.
        if (!fs::is_directory(name, code)) {
            named.files.push_back(name);
            continue;
        }
        std::vector<std::string> inside;
        bool subfolders = false;
        fs::directory_iterator entry(name, code);
        for (; !code && entry != fs::directory_iterator(); entry.increment(code)) {
            std::error_code ignored;  // an entry that cannot be looked at is no track file
            if (!entry->is_regular_file(ignored)) {
                subfolders = subfolders || entry->is_directory(ignored);
            } else if (onlyTracks && !LooksLikeTrackFile(*entry)) {
                ++named.passedOver;
            } else {
                inside.push_back(entry->path().string());
            }
        }
        // A listing error ends the loop just as the last entry does; `code` tells them apart.
        // Files from earlier names stay in `named`.
        if (code) {
            error = name + ": cannot list the folder (" + code.message() + ")";
            return false;
        }
        if (inside.empty() && !onlyTracks) {
            Say(name + ": no files in this folder (" +
                (subfolders ? "only subfolders, which cdainfo does not read" : "it is empty") +
                ")");
        }
        // Directory iteration has no specified order.
        std::sort(inside.begin(), inside.end());
        named.files.insert(named.files.end(), inside.begin(), inside.end());
    }
    return true;
}

}  // namespace cdainfo
