// One run of a program as a whole process, for the benchmarks that measure cdainfo.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct ChildRun {
    int status;     // the exit status, or -1 when it did not exit
    double wallNs;  // from the spawn to the end of the wait
    double cpuNs;   // the processor time it took, user and system, as wait4 reports it
};

// Runs `arguments` (the program's path first) with standard output thrown away; ends the
// benchmark with an abort when the program cannot be started.
ChildRun RunChild(const std::vector<std::string>& arguments);

}  // namespace bench
