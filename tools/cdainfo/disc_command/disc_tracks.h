// What a disc needs of its track files, asked of the loaded plugin field by field, as a host
// asks: the record itself is never decoded here.
#pragma once

#include <string>

#include "disc/disc_track.h"
#include "plugin_host/plugin_library.h"

namespace cdainfo {

// Serial (field 0), track number (field 2), start in HSG and Red-Book form (field 3), length in
// HSG form (field 5). False when the plugin does not answer each of them as its catalogue
// says (FileError for a file that is no track file).
bool ReadDiscTrack(const PluginLibrary& plugin, const std::string& file,
                   cdafields::disc::DiscTrack& track);

// What the CD player database holds for the disc of `file` (field 8): empty texts for what it
// does not hold.
struct DatabaseEntry {
    std::string title;
    std::string artist;
    bool Found() const { return !title.empty() || !artist.empty(); }
};
DatabaseEntry ReadDatabaseEntry(const PluginLibrary& plugin, const std::string& file);

}  // namespace cdainfo
