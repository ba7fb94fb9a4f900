// Queries from many threads at once. Each answer must be exactly what the same query answers
// alone; under ThreadSanitizer (the native-tsan preset) the run must also show no race. On
// POSIX the same queries run again with a CD player database beside the library that another
// thread keeps changing, so that the reader's memory and its read buffer are shared too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "cdafields/content_plugin.h"
#include "guarded_buffer.h"
#include "host_plugin.h"
#include "installed_plugin.h"
#include "query.h"
#include "temp_folder.h"
#include "track_builder.h"

namespace {

using cdainfo::PluginLibrary;
using testing_support::GuardedBuffer;
using testing_support::InstalledPlugin;
using testing_support::Plugin;
using testing_support::Query;
using testing_support::QueryResult;
using testing_support::TempFolder;
using testing_support::TrackBuilder;

constexpr int kThreads = 8;
constexpr int kCallsPerThread = 4000;

// Small and deterministic, so that each thread's order of calls can be replayed.
class Lcg {
  public:
    explicit Lcg(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::size_t Below(std::size_t bound) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>(state_ >> 33) % bound;
    }

  private:
    std::uint64_t state_;
};

// Holds the threads at the start line until all of them are there.
class StartLine {
  public:
    explicit StartLine(int count) : waiting_(count) {}
    void ArriveAndWait() {
        waiting_.fetch_sub(1);
        while (waiting_.load() > 0) {
            std::this_thread::yield();
        }
    }

  private:
    std::atomic<int> waiting_;
};

// What one thread saw go wrong: a count, and the first few in words.
struct Faults {
    int count = 0;
    std::vector<std::string> first;
    void Add(const std::string& what) {
        if (++count <= 5) {
            first.push_back(what);
        }
    }
};

std::string Report(const std::vector<Faults>& faults) {
    std::string text;
    for (std::size_t t = 0; t < faults.size(); ++t) {
        for (const std::string& what : faults[t].first) {
            text += "thread " + std::to_string(t) + ": " + what + "\n";
        }
    }
    return text;
}

int Total(const std::vector<Faults>& faults) {
    int total = 0;
    for (const Faults& f : faults) {
        total += f.count;
    }
    return total;
}

std::string BufferBytes(const GuardedBuffer& buffer) {
    // Guards included: a stray write outside the value shows up as a difference too.
    return std::string(reinterpret_cast<const char*>(buffer.at(0)) - GuardedBuffer::kGuard,
                       buffer.size() + 2 * GuardedBuffer::kGuard);
}

// A result and the value buffer after it, guards included.
struct Answer {
    std::int32_t result = 0;
    std::string bytes;
    bool operator==(const Answer& other) const {
        return result == other.result && bytes == other.bytes;
    }
};

constexpr std::int32_t kCdPlayerField = 8;

Answer Ask(const PluginLibrary& plugin, const std::string& file, std::int32_t field,
           std::int32_t unit, std::int32_t maxlen, std::int32_t flags) {
    const QueryResult answer = Query(plugin, file, field, unit, maxlen, flags);
    return {answer.result, BufferBytes(*answer.value)};
}

// True when nothing outside the first `room` bytes of the value differs from the fill.
bool WroteOnly(const Answer& answer, std::size_t room) {
    for (std::size_t i = 0; i < answer.bytes.size(); ++i) {
        const bool inside = i >= GuardedBuffer::kGuard && i < GuardedBuffer::kGuard + room;
        if (!inside && static_cast<std::uint8_t>(answer.bytes[i]) != GuardedBuffer::kFill) {
            return false;
        }
    }
    return true;
}

struct ValueQuery {
    std::string file;
    std::int32_t field, unit, maxlen, flags;
    // What it answers alone: one answer, or one for each state of the files it reads.
    std::vector<Answer> alone;

    // An answer given alone. With `tornDatabase`, a database read that overlapped a write in
    // place may have seen any mix of two versions: then any entry, or none, that wrote no more
    // than maxlen allows.
    bool Expects(const Answer& answer, bool tornDatabase) const {
        if (std::find(alone.begin(), alone.end(), answer) != alone.end()) {
            return true;
        }
        const auto entry = [](std::int32_t result) {
            return result == cdafields::String || result == cdafields::FieldEmpty;
        };
        const auto room = answer.result == cdafields::String
                              ? static_cast<std::size_t>(std::clamp(maxlen, 0, 260))
                              : std::size_t{0};
        return tornDatabase && field == kCdPlayerField && entry(alone.front().result) &&
               entry(answer.result) && WroteOnly(answer, room);
    }
    std::string Describe() const {
        return file + " field " + std::to_string(field) + " unit " + std::to_string(unit) +
               " maxlen " + std::to_string(maxlen);
    }
};

// Two discs that differ in every field, and three names that never read as a track.
class OverlappingQueries : public ::testing::Test {
  protected:
    OverlappingQueries() : plugin_(&Plugin()) {}

    void SetUp() override {
        MakeFiles();
        RecordAnswersAlone();
    }

    void MakeFiles() {
        files_ = {
            folder_.Write("disc-a.cda", TrackBuilder()
                                            .Serial(0xA1B2C3D4)
                                            .Version(1)
                                            .Track(3)
                                            .StartSector(33000)
                                            .LengthSectors(17000)
                                            .StartMsf(7, 22, 30)
                                            .LengthMsf(3, 46, 50)
                                            .File()),
            folder_.Write("disc-b.cda", TrackBuilder()
                                            .Serial(0x0BADF00D)
                                            .Version(-2)
                                            .Track(12)
                                            .StartSector(-5)
                                            .LengthSectors(98304)
                                            .StartMsf(130, 59, 74)
                                            .LengthMsf(61, 5, 9)
                                            .File()),
            folder_.PathOf("missing.cda"),
            folder_.Write("bad-signature.cda", TrackBuilder().Byte(8, 'c').File()),
            folder_.Write("short.cda", TrackBuilder().File(12)),
        };
        for (const std::string& file : files_) {
            for (std::int32_t field = -1; field <= 9; ++field) {
                for (std::int32_t unit = -1; unit <= 4; ++unit) {
                    for (std::int32_t maxlen : {260, 5, 1, 0}) {
                        const auto flags = static_cast<std::int32_t>(queries_.size() * 2654435761u);
                        queries_.push_back({file, field, unit, maxlen, flags, {}});
                    }
                }
            }
        }
    }

    // Adds what each query answers now, one query at a time, to the answers it may give.
    void RecordAnswersAlone() {
        for (ValueQuery& q : queries_) {
            const Answer answer = Ask(*plugin_, q.file, q.field, q.unit, q.maxlen, q.flags);
            if (!q.Expects(answer, false)) {
                q.alone.push_back(answer);
            }
        }
    }

    const Answer& AloneAnswer(const std::string& file, std::int32_t field) const {
        for (const ValueQuery& q : queries_) {
            if (q.file == file && q.field == field && q.unit == 0 && q.maxlen == 260) {
                return q.alone.front();
            }
        }
        ADD_FAILURE() << "no query for " << file;
        return queries_.front().alone.front();
    }

    // Each worker asks kCallsPerThread queries in its own random order; the mix of files
    // makes almost every call replace the cached record. `start` holds kThreads of them and
    // whoever else must begin with them.
    void AskFromManyThreads(std::vector<Faults>& faults, StartLine& start,
                            bool tornDatabase = false) {
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t) {
            workers.emplace_back([this, t, &start, &faults, tornDatabase] {
                Lcg random(static_cast<std::uint64_t>(t) + 1);
                start.ArriveAndWait();
                for (int i = 0; i < kCallsPerThread; ++i) {
                    const ValueQuery& q = queries_[random.Below(queries_.size())];
                    const Answer answer = Ask(*plugin_, q.file, q.field, q.unit, q.maxlen, q.flags);
                    if (!q.Expects(answer, tornDatabase)) {
                        faults[t].Add(q.Describe() + ": answered " + std::to_string(answer.result) +
                                      ", alone " + std::to_string(q.alone.front().result) +
                                      " (one of " + std::to_string(q.alone.size()) + ")");
                    }
                }
            });
        }
        for (std::thread& w : workers) {
            w.join();
        }
    }
    void AskFromManyThreads(std::vector<Faults>& faults) {
        StartLine start(kThreads);
        AskFromManyThreads(faults, start);
    }

    const PluginLibrary* plugin_;
    TempFolder folder_;
    std::vector<std::string> files_;
    std::vector<ValueQuery> queries_;
};

TEST_F(OverlappingQueries, EveryAnswerIsTheAnswerAlone) {
    // The mix as meant: the discs answer, the other names fail.
    ASSERT_EQ(cdafields::String, AloneAnswer(files_[0], 0).result);
    ASSERT_EQ("A1B2C3D4", AloneAnswer(files_[0], 0).bytes.substr(GuardedBuffer::kGuard, 8));
    ASSERT_EQ(cdafields::Numeric32, AloneAnswer(files_[1], 2).result);
    for (std::size_t f = 2; f < files_.size(); ++f) {
        ASSERT_EQ(cdafields::FileError, AloneAnswer(files_[f], 0).result) << files_[f];
    }
    std::vector<Faults> faults(kThreads);
    AskFromManyThreads(faults);
    EXPECT_EQ(0, Total(faults)) << Report(faults);
}

// The catalogue and detection calls against their single-threaded answers, at several
// capacities; ContentSetDefaultParams among them.
struct CatalogueAnswers {
    std::vector<std::string> fields;  // per (index, maxlen): result, name and units buffers
    std::vector<std::string> detect;  // per maxlen
};

constexpr std::int32_t kCatalogueMaxlens[] = {260, 6, 1, 0, -1};

std::string AskField(std::int32_t index, std::int32_t maxlen) {
    GuardedBuffer name(300), units(300);
    const std::int32_t type =
        Plugin().GetSupportedField(index, name.chars(), units.chars(), maxlen);
    return std::to_string(type) + "|" + BufferBytes(name) + "|" + BufferBytes(units);
}

std::string AskDetect(std::int32_t maxlen) {
    GuardedBuffer detect(300);
    Plugin().GetDetectString(detect.chars(), maxlen);
    return BufferBytes(detect);
}

CatalogueAnswers CatalogueAlone() {
    CatalogueAnswers answers;
    for (std::int32_t index = -1; index <= 10; ++index) {
        for (std::int32_t maxlen : kCatalogueMaxlens) {
            answers.fields.push_back(AskField(index, maxlen));
        }
    }
    for (std::int32_t maxlen : kCatalogueMaxlens) {
        answers.detect.push_back(AskDetect(maxlen));
    }
    return answers;
}

void HammerCatalogue(const CatalogueAnswers& alone, int seed, int calls, StartLine& start,
                     Faults& faults) {
    constexpr std::size_t kMaxlens = std::size(kCatalogueMaxlens);
    Lcg random(static_cast<std::uint64_t>(seed) + 100);
    int defaults = 0;
    start.ArriveAndWait();
    for (int i = 0; i < calls; ++i) {
        const std::size_t pick = random.Below(alone.fields.size() + alone.detect.size() + 1);
        if (pick < alone.fields.size()) {
            const auto index = static_cast<std::int32_t>(pick / kMaxlens) - 1;
            if (AskField(index, kCatalogueMaxlens[pick % kMaxlens]) != alone.fields[pick]) {
                faults.Add("field " + std::to_string(index) + " maxlen " +
                           std::to_string(kCatalogueMaxlens[pick % kMaxlens]));
            }
        } else if (pick < alone.fields.size() + alone.detect.size()) {
            const std::size_t m = pick - alone.fields.size();
            if (AskDetect(kCatalogueMaxlens[m]) != alone.detect[m]) {
                faults.Add("detect string maxlen " + std::to_string(kCatalogueMaxlens[m]));
            }
        } else {
            Plugin().SetDefaultParams(++defaults % 2 == 0 ? nullptr : &defaults);
        }
    }
}

TEST(OverlappingCatalogueCalls, EveryAnswerIsTheAnswerAlone) {
    const CatalogueAnswers alone = CatalogueAlone();
    std::vector<Faults> faults(kThreads);
    StartLine start(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back(
            [&, t] { HammerCatalogue(alone, t, kCallsPerThread, start, faults[t]); });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    EXPECT_EQ(0, Total(faults)) << Report(faults);
}

// Catalogue calls take no lock; they must not disturb value queries running beside them.
TEST_F(OverlappingQueries, CatalogueCallsBesideValueQueries) {
    const CatalogueAnswers alone = CatalogueAlone();
    std::vector<Faults> catalogueFaults(2);
    StartLine start(2);
    std::vector<std::thread> catalogue;
    for (int t = 0; t < 2; ++t) {
        catalogue.emplace_back(
            [&, t] { HammerCatalogue(alone, t, kCallsPerThread, start, catalogueFaults[t]); });
    }
    std::vector<Faults> faults(kThreads);
    AskFromManyThreads(faults);
    for (std::thread& c : catalogue) {
        c.join();
    }
    EXPECT_EQ(0, Total(faults)) << Report(faults);
    EXPECT_EQ(0, Total(catalogueFaults)) << Report(catalogueFaults);
}

#if !defined(_WIN32)
// The same queries with a CD player database beside the library while another thread keeps
// changing it: every field-8 query then goes through the reader's one memory and its one read
// buffer, which rely on the query lock alone. (Only the POSIX build has them; on Windows the
// platform's own service reads the database.)
class OverlappingQueriesWithAChangingDatabase : public OverlappingQueries {
  protected:
    static constexpr int kVersions = 4;
    // How the writer puts a version in place: a new file renamed over the database, so that
    // a reader sees one version or the next; or the database's own bytes rewritten, so that a
    // read may overlap the write.
    enum class Writes { kRenameOver, kInPlace };

    // A copy of the library, so that the database beside it is this test's alone.
    OverlappingQueriesWithAChangingDatabase() { plugin_ = &installed_.plugin(); }

    void SetUp() override {
        MakeFiles();
        for (int v = 0; v < kVersions; ++v) {
            installed_.WriteDatabase(Version(v));
            RecordAnswersAlone();
        }
    }

    // Version v: a different number of other discs before the test's two, so that their
    // sections move, and texts of a different length in each. Disc A has no entry for its
    // track in version 2; disc B is missing from version 0.
    static std::string Version(int v) {
        const std::string mark = " v" + std::to_string(v) + std::string(30 * v, '+');
        std::string text;
        for (int d = 0; d < 10 + 25 * v; ++d) {
            char serial[9];
            std::snprintf(serial, sizeof serial, "%X", 0x5EED0000u + d);
            text += "[" + std::string(serial) + "]\r\nartist=Another" + mark + "\r\ntitle=Disc " +
                    std::to_string(d) + "\r\nnumtracks=1\r\n0=Only\r\n";
        }
        text += "[A1B2C3D4]\r\nartist=Artist A" + mark + "\r\ntitle=Title A" + mark +
                "\r\nnumtracks=" + std::to_string(3 + v) + "\r\n";
        if (v != 2) {
            text += "2=Track three" + mark + "\r\n";
        }
        if (v != 0) {
            text += "[BADF00D]\r\nartist=Artist B" + mark + "\r\ntitle=Title B" + mark +
                    "\r\n11=Track twelve" + mark + "\r\n";
        }
        return text;
    }

    void Rewrite(int v, Writes writes, int n) const {
        const std::string path = installed_.DatabasePath();
        const std::string text = Version(v);
        if (writes == Writes::kRenameOver) {
            const std::string next = path + ".next";
            TempFolder::WriteTo(next, text);
            ASSERT_EQ(0, std::rename(next.c_str(), path.c_str()));
            return;
        }
        // Truncated, then written in two pieces; or written over, then cut to size.
        const bool truncate = n % 2 == 0;
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | (truncate ? O_TRUNC : 0));
        ASSERT_GE(fd, 0);
        const std::size_t half = text.size() / 2;
        if (truncate) {
            ASSERT_EQ(static_cast<ssize_t>(half), write(fd, text.data(), half));
            ASSERT_EQ(static_cast<ssize_t>(text.size() - half),
                      write(fd, text.data() + half, text.size() - half));
        } else {
            ASSERT_EQ(static_cast<ssize_t>(text.size()), pwrite(fd, text.data(), text.size(), 0));
            ASSERT_EQ(0, ftruncate(fd, static_cast<off_t>(text.size())));
        }
        close(fd);
    }

    // The workers' queries while one more thread rewrites the database from version to
    // version until they are done.
    void AskWhileTheDatabaseChanges(std::vector<Faults>& faults, Writes writes) {
        StartLine start(kThreads + 1);
        std::atomic<bool> done{false};
        std::thread writer([&] {
            start.ArriveAndWait();
            for (int n = 0; !done.load(); ++n) {
                Rewrite(n % kVersions, writes, n / kVersions);
            }
        });
        AskFromManyThreads(faults, start, writes == Writes::kInPlace);
        done.store(true);
        writer.join();
    }

    // The versions as meant: each gives disc A an artist of its own.
    void ExpectEveryVersionAnswersItsOwn() const {
        for (const ValueQuery& q : queries_) {
            if (q.file == files_[0] && q.field == kCdPlayerField && q.unit == 1 &&
                q.maxlen == 260) {
                ASSERT_EQ(static_cast<std::size_t>(kVersions), q.alone.size());
                for (const Answer& a : q.alone) {
                    ASSERT_EQ(cdafields::String, a.result);
                }
                return;
            }
        }
        FAIL() << "no query for disc A's artist";
    }

    InstalledPlugin installed_;
};

TEST_F(OverlappingQueriesWithAChangingDatabase, EveryAnswerIsOneVersionsAnswerAlone) {
    ExpectEveryVersionAnswersItsOwn();
    std::vector<Faults> faults(kThreads);
    AskWhileTheDatabaseChanges(faults, Writes::kRenameOver);
    EXPECT_EQ(0, Total(faults)) << Report(faults);
}

// A read may overlap a write in place, so the texts are not compared (see Expects); what is
// checked is that no value leaves its room, that the other fields keep their answers, and,
// under ThreadSanitizer, that the threads share nothing outside the query lock.
TEST_F(OverlappingQueriesWithAChangingDatabase, WritesInPlaceBesideTheQueries) {
    ExpectEveryVersionAnswersItsOwn();
    std::vector<Faults> faults(kThreads);
    AskWhileTheDatabaseChanges(faults, Writes::kInPlace);
    EXPECT_EQ(0, Total(faults)) << Report(faults);
}
#endif

}  // namespace
