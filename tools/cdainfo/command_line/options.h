// cdainfo's command line, read in one place: each mode says here what it takes.
#pragma once

#include <string>
#include <vector>

#include "disc_command/disc_options.h"

namespace cdainfo {

enum class Mode {
    Report,   // every field of the files and folders named
    Version,  // the version, and the plugin a report would load
    Help,     // the usage text
};

// The command line as given: the disc command's options, as that command and the fill read
// them, and the rest.
struct Options : DiscOptions {
    Mode mode = Mode::Report;
    std::string plugin;  // as given to --plugin; empty when none was named
    bool detect = false;
    bool disc = false;               // sort the files into discs and identify each
    std::vector<std::string> names;  // files and folders, in the order given
};

// Reads argv[1..argc-1]. False, with `error` saying what is wrong in one line, on a usage
// error: an unknown option, an option's value missing, empty, given twice or out of its range,
// options that do not go together (the table in options.cpp says which), a report without a
// file, folder or --detect, or --help or --version with anything else (--version takes
// --plugin).
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// The text --help prints.
std::string UsageText();

}  // namespace cdainfo
