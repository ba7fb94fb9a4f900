// The files a run asks the plugin about, from the files and folders named on the command line.
#pragma once

#include <string>
#include <vector>

namespace cdainfo {

struct NamedFiles {
    std::vector<std::string> files;
    int passedOver = 0;  // files of the folders that a host would not ask about
};

// A named folder stands for its files, in name order, and one without any says so on standard
// error; anything else is passed on as named, so that a missing file is reported by the plugin
// like any other. With `onlyTracks` a folder stands only for the files a host would ask about
// (a name ending in ".cda" in any letter case, exactly 44 bytes, as the detection expression
// says), and the others are counted. A folder that cannot be listed is an error: false, with
// `error` saying which and why.
bool ExpandArguments(const std::vector<std::string>& names, bool onlyTracks, NamedFiles& named,
                     std::string& error);

}  // namespace cdainfo
