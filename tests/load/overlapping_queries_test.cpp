// Queries from many threads at once. Each answer must be exactly what the same query answers
// alone; under ThreadSanitizer (the native-tsan preset) the run must also show no race.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "cdafields/content_plugin.h"
#include "guarded_buffer.h"
#include "host_plugin.h"
#include "temp_folder.h"
#include "track_builder.h"

namespace {

using testing_support::GuardedBuffer;
using testing_support::Plugin;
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

// Holds the workers at the start line until all of them are there.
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

struct ValueQuery {
    std::string file;
    std::int32_t field, unit, maxlen, flags;
    // What it answers alone.
    std::int32_t result = 0;
    std::string bytes;
};

// Two discs that differ in every field, and three names that never read as a track.
class OverlappingQueries : public ::testing::Test {
  protected:
    void SetUp() override {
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
                        queries_.push_back({file, field, unit, maxlen, flags, 0, ""});
                    }
                }
            }
        }
        // The answers alone, one query at a time.
        for (ValueQuery& q : queries_) {
            GuardedBuffer buffer(300);
            q.result = Plugin().GetValue(q.file.c_str(), q.field, q.unit, buffer.data(), q.maxlen,
                                         q.flags);
            q.bytes = BufferBytes(buffer);
        }
    }

    const ValueQuery& AloneAnswer(const std::string& file, std::int32_t field) const {
        for (const ValueQuery& q : queries_) {
            if (q.file == file && q.field == field && q.unit == 0 && q.maxlen == 260) {
                return q;
            }
        }
        ADD_FAILURE() << "no query for " << file;
        return queries_.front();
    }

    // Each worker asks kCallsPerThread queries in its own random order; the mix of files
    // makes almost every call replace the cached record.
    void AskFromManyThreads(std::vector<Faults>& faults) {
        StartLine start(kThreads);
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t) {
            workers.emplace_back([this, t, &start, &faults] {
                Lcg random(static_cast<std::uint64_t>(t) + 1);
                start.ArriveAndWait();
                for (int i = 0; i < kCallsPerThread; ++i) {
                    const ValueQuery& q = queries_[random.Below(queries_.size())];
                    GuardedBuffer buffer(300);
                    const std::int32_t result = Plugin().GetValue(q.file.c_str(), q.field, q.unit,
                                                                  buffer.data(), q.maxlen, q.flags);
                    if (result != q.result || BufferBytes(buffer) != q.bytes) {
                        faults[t].Add(q.file + " field " + std::to_string(q.field) + " unit " +
                                      std::to_string(q.unit) + " maxlen " +
                                      std::to_string(q.maxlen) + ": answered " +
                                      std::to_string(result) + ", alone " +
                                      std::to_string(q.result));
                    }
                }
            });
        }
        for (std::thread& w : workers) {
            w.join();
        }
    }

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

}  // namespace
