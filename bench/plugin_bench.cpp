// Queries through the built library, loaded as a host loads it, side by side with the floor
// of what any reader must do: open, read 44 bytes, close; and for the first CD player lookup
// after the database changed, open, read the whole database, close and scan it. And cdainfo as a
// whole process: --disc over a folder of one disc's tracks against the plain report of the same
// folder, and --disc --fill of that disc's titles into a 1 MB database against a copy of that
// database flushed to the disk; and cdainfo's start-up: its plain report of one example track
// against the least host asking one field of it. Ends with a table of ratios taken from the
// medians of one run, so the figures compare like with like on whatever machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cdplayer_database.h"
#include "child_process.h"
#include "disc_command/database_fill.h"
#include "disc_fixture.h"
#include "plugin_host/plugin_library.h"
#include "startup_cost.h"
#include "track_builder.h"

namespace {

constexpr int kWalkFiles = 1000;

// The whole disc cdainfo reads: as many tracks as a disc holds, of 4,000 sectors each (88
// minutes in all, within a disc's 100).
constexpr int kDiscTracks = 99;
constexpr std::int32_t kDiscTrackSectors = 4000;

// The size of the database the disc's titles are filled into.
constexpr std::size_t kFillDatabaseSize = 1000 * 1000;

// Runs of each process of the start-up's measure, taking turns.
constexpr int kStartupRuns = 40;

// One query as a host makes it: a field and one of its units.
struct FieldUnit {
    std::int32_t field, unit;
};

// A copy of the library in a folder of its own beside a generated database, and a track file
// of the twelfth track of the database's last disc: its field-8 lookup reads key "11" of the
// last section, the file's last line, so the reader goes through the whole file.
struct DatabaseCopy {
    const char* label;
    std::size_t size;
    std::filesystem::path database;
    std::string track;
    std::unique_ptr<cdainfo::PluginLibrary> plugin;
    // The twelve tracks of the database's last disc, and of a disc it has no section for.
    std::vector<std::string> present, absent;
    // Another copy of the library beside a copy of the database, for the lookups after a
    // change: the memory keeps nothing from a file that changed in the last seconds, so changes
    // to the first database would slow the repeated lookups measured there.
    std::filesystem::path changingDatabase;
    std::unique_ptr<cdainfo::PluginLibrary> changingPlugin;
};

// The serial of a disc that no generated database holds: the generator's serials never
// repeat this one within the sizes measured (checked at set-up by the lookup's answer).
constexpr std::uint32_t kAbsentDisc = 0x0BADC0DE;

// The databases measured: of the generator's small sections (about 400 bytes), and a thousand
// discs of sections about 1 KB, as with real titles.
constexpr struct {
    const char* label;
    std::size_t size;
    std::size_t sectionSize;
} kDatabaseSizes[] = {{"10KB", 10 * 1000, 0},
                      {"1MB", 1000 * 1000, 0},
                      {"1MB-1000discs", 1000 * 1000, 1000},
                      {"10MB", 10 * 1000 * 1000, 0}};

// The files, the library and the host's list of queries, set up once for the whole run.
struct Setup {
    std::filesystem::path folder;
    std::string a, b;
    std::vector<std::string> walk;
    std::unique_ptr<cdainfo::PluginLibrary> plugin;
    std::vector<FieldUnit> queries;  // every field in every unit, in catalogue order
    std::vector<DatabaseCopy> databases;
    // cdainfo's command lines over the folder of one whole disc: --disc, and the plain report.
    std::vector<std::string> discReport, plainReport;
    // The folder of that disc; the 1 MB database its titles are filled into, again and again
    // (--replace), and the command that does it; the copy of that database the floor writes.
    std::filesystem::path disc, fillDatabase, fillCopy;
    std::vector<std::string> fill;
    // The plain report of one example track, by a copy of the library beside the example
    // database as make run has it, and the least host asking that track one field.
    std::vector<std::string> startupReport, bareHost;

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

        WriteDisc();
        WriteFill();
        InstallForStartup();

        plugin = LoadOrExit(CDAFIELDS_PLUGIN_PATH);
        for (const auto& size : kDatabaseSizes) {
            databases.push_back(InstallWithDatabase(size.label, size.size, size.sectionSize));
        }
        // Repeated lookups are measured: the library's memory keeps what it reads only once
        // the database has settled, 2 seconds after it was written.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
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
        databases.clear();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string Write(const std::string& name, std::uint32_t serial,
                      std::uint16_t trackNumber = 1) const {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << testing_support::TrackBuilder()
                                                     .Serial(serial)
                                                     .Track(static_cast<std::int16_t>(trackNumber))
                                                     .File();
        return path;
    }
    static std::unique_ptr<cdainfo::PluginLibrary> LoadOrExit(const std::string& path) {
        std::string error;
        auto loaded = cdainfo::PluginLibrary::Load(path, error);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        return loaded;
    }
    // A whole disc: track 1 at sector 0, each track where the one before ends, and the serial
    // its table of contents gives. Both reports must succeed on it, or the figures would be
    // those of a refusal.
    void WriteDisc() {
        disc = folder / "disc";
        std::filesystem::create_directory(disc);
        const auto files = testing_support::DiscFilesOf(testing_support::TocOfLengths(
            std::vector<std::int32_t>(kDiscTracks, kDiscTrackSectors)));
        for (const auto& track : files.tracks) {
            char name[32];
            std::snprintf(name, sizeof name, "track%02d.cda", static_cast<int>(track.track));
            std::ofstream((disc / name).string(), std::ios::binary)
                << testing_support::TrackFileOf(track).File();
        }
        const std::string plugin = std::string("--plugin=") + CDAFIELDS_PLUGIN_PATH;
        discReport = {CDAFIELDS_CDAINFO_PATH, plugin, "--disc", disc.string()};
        plainReport = {CDAFIELDS_CDAINFO_PATH, plugin, disc.string()};
        for (const auto* command : {&discReport, &plainReport}) {
            const int status = bench::RunChild(*command).status;
            if (status != 0) {
                std::fprintf(stderr, "cdainfo %s over the disc exited %d\n",
                             command == &discReport ? "--disc" : "", status);
                std::exit(1);
            }
        }
    }
    // The disc's titles as a saved release lookup of the web service: a title of about 30
    // characters for each track, each as long as the disc's tracks, so that its one medium
    // matches the disc by its timings. The fill must succeed once before it is measured.
    void WriteFill() {
        const std::filesystem::path home = folder / "fill";
        std::filesystem::create_directory(home);
        fillDatabase = home / "cdplayer.ini";
        fillCopy = home / "copy.ini";
        testing_support::WriteCdPlayerDatabase(fillDatabase.string(), kFillDatabaseSize);
        const std::uintmax_t unfilled = std::filesystem::file_size(fillDatabase);
        const std::int64_t lengthMs = kDiscTrackSectors * 1000LL / 75;
        const std::string credit =
            R"("artist-credit": [{"name": "The Measured Band", "joinphrase": ""}])";
        std::string tracks;
        for (int track = 1; track <= kDiscTracks; ++track) {
            char entry[256];
            std::snprintf(entry, sizeof entry,
                          R"(%s{"position": %d, "number": "%d", "title": "Song number %d of the )"
                          R"(long disc", "length": %lld, %s})",
                          track == 1 ? "" : ",\n", track, track, track,
                          static_cast<long long>(lengthMs), credit.c_str());
            tracks += entry;
        }
        const std::filesystem::path document = home / "release.json";
        std::ofstream(document.string(), std::ios::binary)
            << R"({"id": "00000000-0000-4000-8000-000000000099", "title": "The Long Disc", )"
            << R"("date": "2020", "country": "XW", )" << credit << R"(, "media": [{"position": 1, )"
            << R"("title": "", "track-count": )" << kDiscTracks << R"(, "discs": [], "tracks": [)"
            << tracks << "]}]}\n";
        fill = {CDAFIELDS_CDAINFO_PATH,
                std::string("--plugin=") + CDAFIELDS_PLUGIN_PATH,
                "--disc",
                "--fill",
                "--replace",
                "--from",
                document.string(),
                "--db",
                fillDatabase.string(),
                disc.string()};
        const int status = bench::RunChild(fill).status;
        if (status != 0 || std::filesystem::file_size(fillDatabase) <= unfilled) {
            std::fprintf(stderr, "cdainfo --disc --fill into the 1 MB database exited %d\n",
                         status);
            std::exit(1);
        }
    }
    void InstallForStartup() {
        const std::filesystem::path home = folder / "startup";
        std::filesystem::create_directory(home);
        const std::filesystem::path library =
            home / std::filesystem::path(CDAFIELDS_PLUGIN_PATH).filename();
        std::filesystem::copy_file(CDAFIELDS_PLUGIN_PATH, library);
        std::filesystem::copy_file(CDAFIELDS_EXAMPLES_PATH "/cdplayer.ini", home / "cdplayer.ini");
        const std::string track = CDAFIELDS_EXAMPLES_PATH "/track01.cda";
        startupReport = {CDAFIELDS_CDAINFO_PATH, "--plugin=" + library.string(), track};
        bareHost = {CDAFIELDS_BARE_HOST_PATH, library.string(), track};
    }
    DatabaseCopy InstallWithDatabase(const char* label, std::size_t size,
                                     std::size_t sectionSize) const {
        const std::filesystem::path home = folder / (std::string("db-") + label);
        std::filesystem::create_directory(home);
        const std::filesystem::path library =
            home / std::filesystem::path(CDAFIELDS_PLUGIN_PATH).filename();
        std::filesystem::copy_file(CDAFIELDS_PLUGIN_PATH, library);
        DatabaseCopy copy{label, size, home / "cdplayer.ini", "", nullptr, {}, {}, {}, nullptr};
        const std::uint32_t lastDisc =
            testing_support::WriteCdPlayerDatabase(copy.database.string(), size, sectionSize);
        const std::filesystem::path changing = folder / (std::string("changing-") + label);
        std::filesystem::create_directory(changing);
        std::filesystem::copy_file(CDAFIELDS_PLUGIN_PATH, changing / library.filename());
        copy.changingDatabase = changing / "cdplayer.ini";
        std::filesystem::copy_file(copy.database, copy.changingDatabase);
        copy.changingPlugin = LoadOrExit((changing / library.filename()).string());
        copy.track = Write(std::string("db-") + label + "/track12.cda", lastDisc, 12);
        for (std::uint16_t track = 1; track <= 12; ++track) {
            const std::string name = std::string("db-") + label + "/" + std::to_string(track);
            copy.present.push_back(Write(name + "-present.cda", lastDisc, track));
            copy.absent.push_back(Write(name + "-absent.cda", kAbsentDisc, track));
        }
        copy.plugin = LoadOrExit(library.string());
        // The lookup must find its title, or the figures would be those of a failure.
        alignas(8) char value[260];
        const std::int32_t result = copy.plugin->GetValue(copy.track.c_str(), 8, 0, value, 260, 0);
        if (result != 8 || std::strncmp(value, "Track 12 of Disc ", 17) != 0) {
            std::fprintf(stderr, "the %s database's lookup answered %d\n", label, result);
            std::exit(1);
        }
        if (copy.plugin->GetValue(copy.absent[0].c_str(), 8, 1, value, 260, 0) != -3) {
            std::fprintf(stderr, "the %s database holds the absent disc\n", label);
            std::exit(1);
        }
        return copy;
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

// Field 8 as a host asks it of one disc's tracks: the four units of a track, then the next
// track (a new track file to read), through the library's copy beside the database. One
// query per iteration.
void Field8AsAHostAsks(benchmark::State& state, const std::vector<std::string>* tracks,
                       const cdainfo::PluginLibrary* plugin) {
    alignas(8) char value[260];
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& track = (*tracks)[(i / 4) % tracks->size()];
        const auto unit = static_cast<std::int32_t>(i % 4);
        benchmark::DoNotOptimize(plugin->GetValue(track.c_str(), 8, unit, value, 260, 0));
        benchmark::DoNotOptimize(value);
        ++i;
    }
}

void Field8Present(benchmark::State& state, const DatabaseCopy* copy) {
    Field8AsAHostAsks(state, &copy->present, copy->plugin.get());
}

void Field8Absent(benchmark::State& state, const DatabaseCopy* copy) {
    Field8AsAHostAsks(state, &copy->absent, copy->plugin.get());
}

// The first lookup after the database changed: its times are set anew (which changes its
// identity) and the last disc's last track looked up, so the whole file is read.
void Field8Changed(benchmark::State& state, const DatabaseCopy* copy) {
    const std::string path = copy->changingDatabase.string();
    alignas(8) char value[260];
    for (auto _ : state) {
        if (utimensat(AT_FDCWD, path.c_str(), nullptr, 0) != 0) {
            std::abort();
        }
        benchmark::DoNotOptimize(
            copy->changingPlugin->GetValue(copy->track.c_str(), 8, 0, value, 260, 0));
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(copy->size));
}

// The walk again, through the library's copy beside the 1 MB database: none of the walk's
// discs is in it.
void WalkWithDatabase(benchmark::State& state) {
    const Setup& s = *gSetup;
    const cdainfo::PluginLibrary& plugin = *s.databases[1].plugin;
    alignas(8) char value[260];
    for (auto _ : state) {
        for (const std::string& file : s.walk) {
            for (const FieldUnit& q : s.queries) {
                benchmark::DoNotOptimize(
                    plugin.GetValue(file.c_str(), q.field, q.unit, value, 260, 0));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kWalkFiles);
}

// The floor of a lookup: the whole database read once into a buffer that holds it (open, read
// to the end, close), then one memchr pass over every byte of it.
void Field8Floor(benchmark::State& state, const DatabaseCopy* copy) {
    const std::string path = copy->database.string();
    std::vector<char> buffer(std::filesystem::file_size(copy->database) + 1);
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            std::abort();
        }
        std::size_t length = 0;
        for (ssize_t got; (got = read(fd, buffer.data() + length, buffer.size() - length)) > 0;) {
            length += static_cast<std::size_t>(got);
        }
        close(fd);
        // The database holds no NUL: the search goes through every byte.
        benchmark::DoNotOptimize(std::memchr(buffer.data(), '\0', length));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(copy->size));
}

// cdainfo run over the disc's folder, one whole process an iteration. The benchmark's own
// processor time is only the parent's spawn and wait: the child's is kept as a counter.
void Cdainfo(benchmark::State& state, const std::vector<std::string>* command) {
    double childCpuNs = 0;
    for (auto _ : state) {
        const bench::ChildRun run = bench::RunChild(*command);
        if (run.status != 0) {
            std::abort();
        }
        childCpuNs += run.cpuNs;
    }
    state.counters["child_cpu_ns"] =
        benchmark::Counter(childCpuNs, benchmark::Counter::kAvgIterations);
}

// The fill itself, in this process: the 99 titles' section put into the 1 MB database through
// cdainfo's own writer (lock, read, edit, write aside, flush, rename, the folder's flush).
void Fill(benchmark::State& state) {
    const Setup& s = *gSetup;
    cdafields::database::DiscSection section;
    section.serial = "5EC7104";
    section.artist = "The Measured Band";
    section.title = "The Long Disc";
    for (int track = 1; track <= kDiscTracks; ++track) {
        section.tracks.push_back("Song number " + std::to_string(track) + " of the long disc");
    }
    cdainfo::FillOptions options;
    options.database = s.fillDatabase.string();
    options.replace = true;
    for (auto _ : state) {
        if (cdainfo::FillDatabase(section, options, "").status != 0) {
            std::abort();
        }
    }
}

// The floor of a fill: the database copied to another file (open, read to the end, close;
// create, write, fsync, close). The fill does more besides: its lock, the rename over the old
// file and the folder's flush.
void CopyAndFlush(benchmark::State& state) {
    const Setup& s = *gSetup;
    const std::string from = s.fillDatabase.string(), to = s.fillCopy.string();
    std::vector<char> buffer(std::filesystem::file_size(s.fillDatabase) + 1);
    for (auto _ : state) {
        const int in = open(from.c_str(), O_RDONLY);
        if (in < 0) {
            std::abort();
        }
        std::size_t length = 0;
        for (ssize_t got; (got = read(in, buffer.data() + length, buffer.size() - length)) > 0;) {
            length += static_cast<std::size_t>(got);
        }
        close(in);
        const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || write(out, buffer.data(), length) != static_cast<ssize_t>(length) ||
            fsync(out) != 0) {
            std::abort();
        }
        close(out);
    }
}

constexpr int kRepetitions = 7;
BENCHMARK(Hit)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(Miss)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(Floor)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(FloorChecked)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(Walk)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WalkWithDatabase)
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
                // A benchmark of a child process reports the child's processor time.
                const auto child = run.counters.find("child_cpu_ns");
                medians_[run.run_name.function_name] = {run.GetAdjustedRealTime() * toNs,
                                                        child != run.counters.end()
                                                            ? child->second.value
                                                            : run.GetAdjustedCPUTime() * toNs};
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

void PrintRatios(const MedianKeeper& m, const Setup& setup, const bench::StartupCost& startup) {
    using Median = MedianKeeper::Median;
    const auto ran = [](const Median& x) { return x.wall != 0 && x.cpu != 0; };
    // A row of a / b; left out when either did not run (a filtered run).
    const auto row = [&](const std::string& what, const Median& a, const Median& b, double scale,
                         const char* unit, const char* target) {
        if (ran(a) && ran(b)) {
            std::printf("%-58s %8.2f%s %8.2f%s   %s\n", what.c_str(), scale * a.wall / b.wall, unit,
                        scale * a.cpu / b.cpu, unit, target);
        }
    };
    const Median hit = m.Of("Hit"), miss = m.Of("Miss"), floor = m.Of("Floor"),
                 checked = m.Of("FloorChecked"), walk = m.Of("Walk"), walkFloor = m.Of("WalkFloor");
    std::printf(
        "\nRatios of medians, one run                                   wall       cpu   "
        "target\n");
    row("hit / miss, per query", hit, miss, 100, "%", "< 2%");
    row("miss / floor (open, pread 44, close)", miss, floor, 1, "x", "<= 1.25x");
    row("miss / floor with fstat and flock", miss, checked, 1, "x", "");
    row("floor with fstat and flock / floor", checked, floor, 1, "x", "");
    const Median walkDatabase = m.Of("WalkWithDatabase");
    row("walk of 1,000 files, all fields: per file / floor", walk, walkFloor, 1, "x", "");
    row("the same walk beside a 1 MB database: per file / floor", walkDatabase, walkFloor, 1, "x",
        "<= 4x");
    for (const DatabaseCopy& copy : setup.databases) {
        row(std::string("field 8, disc in the database, per query / floor, ") + copy.label,
            m.Of(std::string("Field8Present/") + copy.label), floor, 1, "x", "<= 1.5x");
    }
    for (const DatabaseCopy& copy : setup.databases) {
        row(std::string("field 8, disc not in the database, per query / floor, ") + copy.label,
            m.Of(std::string("Field8Absent/") + copy.label), floor, 1, "x", "<= 1.5x");
    }
    for (const DatabaseCopy& copy : setup.databases) {
        row(std::string("field 8 after a change / floor (read whole file + memchr), ") + copy.label,
            m.Of(std::string("Field8Changed/") + copy.label),
            m.Of(std::string("Field8Floor/") + copy.label), 1, "x", "");
    }
    const Median discReport = m.Of("CdainfoDisc"), plainReport = m.Of("CdainfoPlain");
    row("cdainfo --disc / cdainfo, one disc's 99 tracks, processes", discReport, plainReport, 1,
        "x", "<= 2x");
    const Median fill = m.Of("CdainfoFill"), copyFlush = m.Of("CopyAndFlush");
    const Median writer = m.Of("Fill");
    row("fill of a disc's section / copy + fsync, 1 MB database", writer, copyFlush, 1, "x",
        "<= 3x");
    // The whole process besides: loading the plugin, reading 99 tracks, their IDs, the titles.
    row("  cdainfo --disc --fill as a process / the same copy", fill, copyFlush, 1, "x", "");
    const Median startupReport{startup.cdainfoWallNs, startup.cdainfoCpuNs};
    const Median bareHost{startup.bareHostWallNs, startup.bareHostCpuNs};
    row("cdainfo FILE / a bare host asking one field, processes", startupReport, bareHost, 1, "x",
        "<= 1.5x cpu");

    std::printf("\nMedians (wall)\n");
    if (ran(hit) && ran(miss) && ran(floor) && ran(checked)) {
        std::printf("hit %.1f ns, miss %.0f ns, floor %.0f ns, floor with checks %.0f ns\n",
                    hit.wall, miss.wall, floor.wall, checked.wall);
    }
    if (ran(walk) && ran(walkFloor) && ran(walkDatabase)) {
        std::printf(
            "walk %.0f ns a file (%zu queries), beside a 1 MB database %.0f ns, its floor %.0f "
            "ns a file\n",
            walk.wall / kWalkFiles, setup.queries.size(), walkDatabase.wall / kWalkFiles,
            walkFloor.wall / kWalkFiles);
    }
    if (ran(discReport) && ran(plainReport)) {
        std::printf(
            "cdainfo over a disc of %d tracks: --disc %.2f ms, the plain report %.2f ms (their "
            "processor time %.2f ms and %.2f ms)\n",
            kDiscTracks, discReport.wall / 1e6, plainReport.wall / 1e6, discReport.cpu / 1e6,
            plainReport.cpu / 1e6);
    }
    if (ran(fill) && ran(writer) && ran(copyFlush)) {
        std::printf(
            "fill of %d titles into a %zu-byte database: %.2f ms (processor time %.2f ms), as a "
            "whole cdainfo process %.2f ms; copy + fsync %.2f ms (processor time %.2f ms)\n",
            kDiscTracks, static_cast<std::size_t>(std::filesystem::file_size(setup.fillDatabase)),
            writer.wall / 1e6, writer.cpu / 1e6, fill.wall / 1e6, copyFlush.wall / 1e6,
            copyFlush.cpu / 1e6);
    }
    std::printf(
        "start-up, one example track: cdainfo %.2f ms, a bare host %.2f ms (their processor time "
        "%.2f ms and %.2f ms; medians of %d runs each, taking turns)\n",
        startup.cdainfoWallNs / 1e6, startup.bareHostWallNs / 1e6, startup.cdainfoCpuNs / 1e6,
        startup.bareHostCpuNs / 1e6, startup.runs);
    for (const DatabaseCopy& copy : setup.databases) {
        const Median present = m.Of(std::string("Field8Present/") + copy.label);
        const Median absent = m.Of(std::string("Field8Absent/") + copy.label);
        const Median changed = m.Of(std::string("Field8Changed/") + copy.label);
        const Median lookupFloor = m.Of(std::string("Field8Floor/") + copy.label);
        if (ran(present) && ran(absent) && ran(changed) && ran(lookupFloor)) {
            std::printf(
                "field 8, %s database (%zu bytes): %.2f us a query in it, %.2f us not in it, "
                "%.1f us after a change, whole-file floor %.1f us\n",
                copy.label, static_cast<std::size_t>(std::filesystem::file_size(copy.database)),
                present.wall / 1000, absent.wall / 1000, changed.wall / 1000,
                lookupFloor.wall / 1000);
        }
    }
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
    for (const DatabaseCopy& copy : setup.databases) {
        for (const auto& [name, fn] : {std::make_pair("Field8Present/", Field8Present),
                                       std::make_pair("Field8Absent/", Field8Absent)}) {
            benchmark::RegisterBenchmark((std::string(name) + copy.label).c_str(), fn, &copy)
                ->Repetitions(kRepetitions)
                ->ReportAggregatesOnly(true);
        }
        for (const auto& [name, fn] : {std::make_pair("Field8Changed/", Field8Changed),
                                       std::make_pair("Field8Floor/", Field8Floor)}) {
            benchmark::RegisterBenchmark((std::string(name) + copy.label).c_str(), fn, &copy)
                ->Repetitions(kRepetitions)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    for (const auto& [name, command] : {std::make_pair("CdainfoDisc", &setup.discReport),
                                        std::make_pair("CdainfoPlain", &setup.plainReport),
                                        std::make_pair("CdainfoFill", &setup.fill)}) {
        // Real time decides the iterations: the parent's own processor time barely moves.
        benchmark::RegisterBenchmark(name, Cdainfo, command)
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    // They wait on the disc: real time decides the iterations here too.
    for (const auto& [name, run] :
         {std::make_pair("Fill", Fill), std::make_pair("CopyAndFlush", CopyAndFlush)}) {
        benchmark::RegisterBenchmark(name, run)
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    MedianKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter, setup,
                bench::MeasureStartup(setup.startupReport, setup.bareHost, kStartupRuns));
    benchmark::Shutdown();
    gSetup = nullptr;
    return 0;
}
