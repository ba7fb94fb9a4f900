// Queries through the built library, loaded as a host loads it, side by side with the floor
// of what any reader must do: open, read 44 bytes, close. Ends with a table of ratios taken
// from the medians of one run, so the figures compare like with like on whatever machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "plugin_library.h"

namespace {

constexpr int kWalkFiles = 1000;

// One query as a host makes it: a field and one of its units.
struct FieldUnit {
    std::int32_t field, unit;
};

// A valid 44-byte track record with the given serial.
std::string TrackRecord(std::uint32_t serial) {
    unsigned char r[44] = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'C', 'D', 'D', 'A',
                           'f', 'm', 't', ' ', 24, 0, 0, 0, 1,   0,   1,   0};
    for (int i = 0; i < 4; ++i) {
        r[24 + i] = static_cast<unsigned char>(serial >> (8 * i));
    }
    r[32] = 0xCB;  // 16587 sectors
    r[33] = 0x40;
    r[37] = 2;   // start 00:02.00
    r[40] = 12;  // length 03:41.12
    r[41] = 41;
    r[42] = 3;
    return std::string(reinterpret_cast<const char*>(r), sizeof r);
}

// The files, the library and the host's list of queries, set up once for the whole run.
struct Setup {
    std::filesystem::path folder;
    std::string a, b;
    std::vector<std::string> walk;
    std::unique_ptr<cdainfo::PluginLibrary> plugin;
    std::vector<FieldUnit> queries;  // every field in every unit, in catalogue order

    Setup() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "cdafields-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        folder = pattern;
        a = Write("a.cda", 0xA);
        b = Write("b.cda", 0xB);
        std::filesystem::create_directory(folder / "walk");
        for (int i = 1; i <= kWalkFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "walk/track%04d.cda", i);
            walk.push_back(Write(name, 0xD15C0000u + static_cast<std::uint32_t>(i)));
        }

        std::string error;
        plugin = cdainfo::PluginLibrary::Load(CDAFIELDS_PLUGIN_PATH, error);
        if (!plugin) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        // The catalogue walk a host makes once: each field, and each unit of its units text.
        char name[260], units[260];
        for (std::int32_t field = 0;
             plugin->GetSupportedField(field, name, units, sizeof name) != 0; ++field) {
            std::int32_t count = 1;
            for (const char* c = units; *c != '\0'; ++c) {
                count += *c == '|';
            }
            for (std::int32_t unit = 0; unit < count; ++unit) {
                queries.push_back({field, unit});
            }
        }
    }
    ~Setup() {
        plugin.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string Write(const std::string& name, std::uint32_t serial) const {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << TrackRecord(serial);
        return path;
    }
    std::int32_t Ask(const std::string& file, const FieldUnit& q) const {
        alignas(8) char value[260];
        const std::int32_t result = plugin->GetValue(file.c_str(), q.field, q.unit, value, 260, 0);
        benchmark::DoNotOptimize(value);
        return result;
    }
};

Setup* gSetup = nullptr;

// The floor: the three calls no reader of a file can do without.
void BareRead(const std::string& file) {
    unsigned char head[44];
    const int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0 || pread(fd, head, sizeof head, 0) < 0) {
        std::abort();
    }
    close(fd);
    benchmark::DoNotOptimize(head);
}

// The floor with the two further calls the POSIX reader makes by design: fstat, to refuse
// what is not a regular file, and a shared flock, to respect an exclusive holder. Shows how
// much of a miss is the calls themselves and how much is the library.
void FloorWithChecks(const std::string& file) {
    unsigned char head[44];
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        flock(fd, LOCK_SH | LOCK_NB) != 0 || pread(fd, head, sizeof head, 0) < 0) {
        std::abort();
    }
    close(fd);
    benchmark::DoNotOptimize(head);
}

// One query per iteration, always the cached file: every field and unit in turn.
void Hit(benchmark::State& state) {
    const Setup& s = *gSetup;
    std::size_t i = 0;
    s.Ask(s.a, s.queries[0]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.Ask(s.a, s.queries[i++ % s.queries.size()]));
    }
}

// One query per iteration, alternating between two files, so that every query reads a file.
void Miss(benchmark::State& state) {
    const Setup& s = *gSetup;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& file = (i & 1) != 0 ? s.a : s.b;
        benchmark::DoNotOptimize(s.Ask(file, s.queries[(i >> 1) % s.queries.size()]));
        ++i;
    }
}

void Floor(benchmark::State& state) {
    const Setup& s = *gSetup;
    std::size_t i = 0;
    for (auto _ : state) {
        BareRead((i++ & 1) != 0 ? s.a : s.b);
    }
}

void FloorChecked(benchmark::State& state) {
    const Setup& s = *gSetup;
    std::size_t i = 0;
    for (auto _ : state) {
        FloorWithChecks((i++ & 1) != 0 ? s.a : s.b);
    }
}

// A host showing a folder of 1,000 track files: every field and unit of each file in turn.
void Walk(benchmark::State& state) {
    const Setup& s = *gSetup;
    for (auto _ : state) {
        for (const std::string& file : s.walk) {
            for (const FieldUnit& q : s.queries) {
                benchmark::DoNotOptimize(s.Ask(file, q));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kWalkFiles);
}

// The floor of the walk: each of the same 1,000 files opened, read and closed once.
void WalkFloor(benchmark::State& state) {
    const Setup& s = *gSetup;
    for (auto _ : state) {
        for (const std::string& file : s.walk) {
            BareRead(file);
        }
    }
    state.SetItemsProcessed(state.iterations() * kWalkFiles);
}

// The cdplayer.ini lookups (field 8) against the floor of reading the whole database once and
// scanning it with memchr, at 10 KB, 1 MB and 10 MB, join here with the database reader.

constexpr int kRepetitions = 7;
BENCHMARK(Hit)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(Miss)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(Floor)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(FloorChecked)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(Walk)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WalkFloor)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Shows the usual console output and keeps each benchmark's medians, in nanoseconds.
class MedianKeeper : public benchmark::ConsoleReporter {
  public:
    struct Median {
        double wall = 0, cpu = 0;
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                const double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
                medians_[run.run_name.function_name] = {run.GetAdjustedRealTime() * toNs,
                                                        run.GetAdjustedCPUTime() * toNs};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Zero when the benchmark did not run (a filtered run).
    Median Of(const std::string& name) const {
        const auto found = medians_.find(name);
        return found == medians_.end() ? Median{} : found->second;
    }

  private:
    std::map<std::string, Median> medians_;
};

void PrintRatios(const MedianKeeper& m, std::size_t queriesPerFile) {
    using Median = MedianKeeper::Median;
    const Median hit = m.Of("Hit"), miss = m.Of("Miss"), floor = m.Of("Floor"),
                 checked = m.Of("FloorChecked"), walk = m.Of("Walk"), walkFloor = m.Of("WalkFloor");
    for (const Median& x : {hit, miss, floor, checked, walk, walkFloor}) {
        if (x.wall == 0 || x.cpu == 0) {
            return;
        }
    }
    const auto row = [](const char* what, double wall, double cpu, const char* unit,
                        const char* target) {
        std::printf("%-52s %8.2f%s %8.2f%s   %s\n", what, wall, unit, cpu, unit, target);
    };
    std::printf(
        "\nRatios of medians, one run                             wall       cpu   target\n");
    row("hit / miss, per query", 100 * hit.wall / miss.wall, 100 * hit.cpu / miss.cpu, "%", "< 2%");
    row("miss / floor (open, pread 44, close)", miss.wall / floor.wall, miss.cpu / floor.cpu, "x",
        "<= 1.25x");
    row("miss / floor with fstat and flock", miss.wall / checked.wall, miss.cpu / checked.cpu, "x",
        "");
    row("floor with fstat and flock / floor", checked.wall / floor.wall, checked.cpu / floor.cpu,
        "x", "");
    row("walk of 1,000 files, all fields: per file / floor", walk.wall / walkFloor.wall,
        walk.cpu / walkFloor.cpu, "x", "");
    std::printf(
        "field 8 lookup / whole-file read + memchr floor       pending the cdplayer.ini "
        "reader\n");
    std::printf(
        "\nMedians (wall): hit %.1f ns, miss %.0f ns, floor %.0f ns, floor with checks "
        "%.0f ns;\nwalk %.0f ns a file (%zu queries), its floor %.0f ns a file\n",
        hit.wall, miss.wall, floor.wall, checked.wall, walk.wall / kWalkFiles, queriesPerFile,
        walkFloor.wall / kWalkFiles);
}

}  // namespace

int main(int argc, char** argv) {
    // Repetitions of the benchmarks take turns, so a slow spell of the machine falls on all.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 2;
    }
    Setup setup;
    gSetup = &setup;
    MedianKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter, setup.queries.size());
    benchmark::Shutdown();
    gSetup = nullptr;
    return 0;
}
