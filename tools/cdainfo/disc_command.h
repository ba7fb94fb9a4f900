// `cdainfo --disc`: the track files named, sorted into discs, each checked and identified.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "disc/digest_services.h"
#include "plugin_library.h"

namespace cdainfo {

struct DiscOptions {
    bool json = false;
    bool enhanced = false;
};

// Prints every disc of `files` and every file that is no track of one; answers the exit
// status: 0 when every file made part of a disc and every disc was identified, 1 otherwise
// (nothing named at all included), 2 when the hash library failed.
int RunDiscCommand(const PluginLibrary& plugin, const std::vector<std::string>& files,
                   const DiscOptions& options, const cdafields::disc::DigestServices& digest,
                   std::ostream& out);

}  // namespace cdainfo
