/*
 * Times two commands as child processes in alternating order, collects wall and CPU nanoseconds
 * for each separately, and reduces each list to its median.
 */
#include "startup_cost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "child_process.h"

namespace bench {

namespace {

// Takes its own copy to sort, so the caller's samples keep their order; needs at least one value,
// hence `runs` of 1 or more.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // For 1, 2, 4, 9 `middle` is 2, giving (2 + 4) / 2 = 3.
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

StartupCost MeasureStartup(const std::vector<std::string>& cdainfo,
                           const std::vector<std::string>& bareHost, int runs) {
    std::vector<double> cdainfoWall, cdainfoCpu, bareWall, bareCpu;
    for (int run = 0; run < runs; ++run) {
        // Each goes first every other time: neither always finds the other's work just done.
        const bool cdainfoFirst = run % 2 == 0;
        // Pointers, not copies: the address later tells whose samples these are.
        for (const auto* command :
             {cdainfoFirst ? &cdainfo : &bareHost, cdainfoFirst ? &bareHost : &cdainfo}) {
            const ChildRun child = RunChild(*command);
            if (child.status != 0) {
                std::fprintf(stderr, "%s exited %d\n", command->front().c_str(), child.status);
                std::exit(1);
            }
            (command == &cdainfo ? cdainfoWall : bareWall).push_back(child.wallNs);
            (command == &cdainfo ? cdainfoCpu : bareCpu).push_back(child.cpuNs);
        }
    }
    return {runs, Median(cdainfoWall), Median(cdainfoCpu), Median(bareWall), Median(bareCpu)};
}

}  // namespace bench
