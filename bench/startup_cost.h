// What cdainfo costs to start: its plain report of one track file, as a whole process, beside
// the least host asking one field of the same file (bare_host.c). Both load the plugin; what
// cdainfo loads and does besides shows in the ratio.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct StartupCost {
    int runs = 0;  // of each command
    double cdainfoWallNs = 0, cdainfoCpuNs = 0;
    double bareHostWallNs = 0, bareHostCpuNs = 0;
};

// Runs the two commands `runs` times each, taking turns, so that a slow spell of the machine
// falls on both, and answers the medians. Ends the benchmark with a line when a run fails:
// the figures would be those of a refusal.
StartupCost MeasureStartup(const std::vector<std::string>& cdainfo,
                           const std::vector<std::string>& bareHost, int runs);

}  // namespace bench
