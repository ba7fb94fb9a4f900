// The query path allocates nothing: not on a cache hit, not on a miss, not on any failure.
// Every allocation in this process is counted while a window is open. In a plain build malloc,
// calloc, realloc, the aligned forms and operator new are replaced here; under a sanitizer,
// whose runtime owns malloc, the runtime's allocation hook counts instead.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "installed_plugin.h"
#include "temp_folder.h"
#include "track_builder.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CDAFIELDS_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CDAFIELDS_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void Count() {
    if (gCounting.load(std::memory_order_relaxed)) {
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    }
}

// Opens a counting window for its lifetime; Allocations() is the count so far.
class AllocationWindow {
  public:
    AllocationWindow() {
        gAllocations = 0;
        gCounting = true;
    }
    ~AllocationWindow() { gCounting = false; }
    long Allocations() const { return gAllocations.load(); }
};

}  // namespace

#if defined(CDAFIELDS_SANITIZER_ALLOCATOR)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {
void OnAllocation(const volatile void*, std::size_t) {
    Count();
}
void OnFree(const volatile void*) {}
// Non-zero once the runtime has taken the hooks.
const bool gCounterInPlace = __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnFree) != 0;
}  // namespace

#else

// glibc's own allocator under its other names; every module's malloc resolves to these
// replacements, the library's and libc's internal callers included.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    Count();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** p, std::size_t alignment, std::size_t size) {
    Count();
    *p = __libc_memalign(alignment, size);
    return *p != nullptr ? 0 : ENOMEM;
}
}  // extern "C"

namespace {
const bool gCounterInPlace = true;
}  // namespace

#endif

// operator new is counted in both builds, even where it would reach malloc anyway.
void* operator new(std::size_t size) {
    Count();
    if (void* p = std::malloc(size != 0 ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    Count();
    return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using testing_support::InstalledPlugin;
using testing_support::TempFolder;
using testing_support::TrackBuilder;

// Keeps the compiler from dropping an allocation whose result is never used.
void* volatile gSink;

TEST(NoHeap, TheCounterSeesAllocationsFromEveryModule) {
    ASSERT_TRUE(gCounterInPlace);
    // Through pointers, so the calls cannot be folded away; strdup allocates inside libc.
    void* (*volatile mallocFn)(std::size_t) = std::malloc;
    void* (*volatile reallocFn)(void*, std::size_t) = std::realloc;
    char* (*volatile strdupFn)(const char*) = strdup;
    long seen = 0;
    {
        const AllocationWindow window;
        void* p = mallocFn(24);
        p = reallocFn(p, 4096);
        gSink = p;
        std::free(p);
        char* copy = strdupFn("a text");
        gSink = copy;
        std::free(copy);
        int* number = new int(7);
        gSink = number;
        delete number;
        seen = window.Allocations();
    }
    EXPECT_GE(seen, 4);
}

// The CD player database beside the library: disc B first; then other discs, more bytes of
// them than the reader takes in one piece; then disc A, the last section, which holds a track
// title, an artist and a quoted title but no track count, so that its lookups both find text
// and miss. A lookup of A reads the whole file.
std::string Database() {
    std::string text = "[B]\r\nartist=Disc B\r\n1=The second track of B\r\n";
    while (text.size() < 1536 * 1024) {
        char disc[96];
        std::snprintf(disc, sizeof disc, "[%X]\r\nartist=Someone\r\n0=A title\r\n1=Another one\r\n",
                      0x5EED0000u + static_cast<unsigned>(text.size()));
        text += disc;
    }
    return text + "[a]\r\n0=The first track of A\r\nArtist = Disc A \r\ntitle=\"Title\"\r\n";
}

// Value buffers and names are set up before a window opens; within it, only queries run.
class NoHeapQueries : public ::testing::Test {
  protected:
    static constexpr int kFields = 11;  // -1 to 9
    static constexpr int kUnits = 6;    // -1 to 4
    static constexpr std::int32_t kMaxlens[] = {260, 5, 1, 0, -1};
    static constexpr int kQueriesPerFile =
        kFields * kUnits * static_cast<int>(sizeof kMaxlens / sizeof kMaxlens[0]);

    // Answers of each kind, -3 to 8, of field 8 and of all fields.
    struct Tally {
        int all[12] = {};
        int field8[12] = {};
        void Count(std::int32_t field, std::int32_t result) {
            ++all[result + 3];
            if (field == 8) {
                ++field8[result + 3];
            }
        }
    };

    void SetUp() override {
        // Loading the library allocates: before any window.
        getValue_ = plugin_.plugin().GetValue;
        plugin_.WriteDatabase(Database());
        a_ = folder_.Write("a.cda", TrackBuilder().Serial(0xA).File());
        b_ = folder_.Write("b.cda", TrackBuilder().Serial(0xB).Track(2).File());
    }

    // Every field, unit and capacity of `file`; `alternate`, when given, is asked between
    // any two of them so that each query of `file` misses.
    void AskEverything(const char* file, const char* alternate, Tally& tally) {
        alignas(8) char value[300];
        for (std::int32_t field = -1; field <= 9; ++field) {
            for (std::int32_t unit = -1; unit <= 4; ++unit) {
                for (std::int32_t maxlen : kMaxlens) {
                    if (alternate != nullptr) {
                        getValue_(alternate, 0, 0, value, 260, 0);
                    }
                    tally.Count(field,
                                getValue_(file, field, unit, value, maxlen, field * 31 + unit));
                }
            }
        }
    }

    InstalledPlugin plugin_;  // a copy of the library with the database beside it
    cdafields::ContentGetValueFn getValue_ = nullptr;
    TempFolder folder_;
    std::string a_, b_;
};

TEST_F(NoHeapQueries, OnACacheHit) {
    alignas(8) char value[300];
    ASSERT_EQ(cdafields::String, getValue_(a_.c_str(), 0, 0, value, 260, 0));  // now cached
    Tally tally;
    long allocations = 0;
    {
        const AllocationWindow window;
        for (int round = 0; round < 3; ++round) {
            AskEverything(a_.c_str(), nullptr, tally);
        }
        allocations = window.Allocations();
    }
    EXPECT_EQ(0, allocations);
    // The run did produce values of every kind: texts, numbers, times, sizes and refusals.
    EXPECT_GT(tally.all[cdafields::String + 3], 0);
    EXPECT_GT(tally.all[1 + 3], 0);
    EXPECT_GT(tally.all[2 + 3], 0);
    EXPECT_GT(tally.all[5 + 3], 0);
    EXPECT_GT(tally.all[-1 + 3], 0);
    EXPECT_EQ(0, tally.all[-2 + 3]);
    // Field 8 read the database through for its texts and for the track count it lacks.
    EXPECT_GT(tally.field8[cdafields::String + 3], 0);
    EXPECT_GT(tally.field8[cdafields::FieldEmpty + 3], 0);
}

TEST_F(NoHeapQueries, OnAMissAndOnEveryFailure) {
    // Names that fail in each way the reader knows, set up before the window.
    const std::string bad = folder_.Write("bad.cda", TrackBuilder().Byte(0, 'r').File());
    const std::string shortFile = folder_.Write("short.cda", TrackBuilder().File(10));
    const std::string missing = folder_.PathOf("missing.cda");
    const std::string fifo = folder_.PathOf("pipe.cda");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string longName(5000, 'n');
    const std::string wildcard = folder_.PathOf("*.cda");
    const std::string folderName = folder_.path().string();
    const char* failing[] = {bad.c_str(),      shortFile.c_str(), missing.c_str(),    fifo.c_str(),
                             longName.c_str(), wildcard.c_str(),  folderName.c_str(), "",
                             nullptr};

    Tally tally;
    long allocations = 0;
    {
        const AllocationWindow window;
        AskEverything(a_.c_str(), b_.c_str(), tally);  // each query of A reads A again
        AskEverything(b_.c_str(), a_.c_str(), tally);
        alignas(8) char value[300];
        for (const char* name : failing) {
            for (std::int32_t field = 0; field <= 8; ++field) {
                tally.Count(field, getValue_(name, field, 0, value, 260, 0));
            }
        }
        allocations = window.Allocations();
    }
    EXPECT_EQ(0, allocations);
    EXPECT_GT(tally.all[cdafields::String + 3], 0);
    EXPECT_GT(tally.field8[cdafields::String + 3], 0);
    EXPECT_GT(tally.field8[cdafields::FieldEmpty + 3], 0);
    EXPECT_EQ(static_cast<int>(sizeof failing / sizeof failing[0]) * 9, tally.all[-2 + 3]);
}

// A database saved as UTF-16, which the reader turns into UTF-8 as it goes: no allocation
// either.
TEST_F(NoHeapQueries, InAUtf16Database) {
    const std::string text = "[A]\r\n0=Caf\xc3\xa9\r\nartist=Disc A\r\n";
    std::string utf16 = "\xff\xfe";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The text is ASCII but for one two-byte character, e-acute.
        const unsigned unit = c == 0xC3 ? 0xE9 : c;
        i += c == 0xC3 ? 1 : 0;
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    plugin_.WriteDatabase(utf16);

    Tally tally;
    long allocations = 0;
    {
        const AllocationWindow window;
        AskEverything(a_.c_str(), nullptr, tally);
        allocations = window.Allocations();
    }
    EXPECT_EQ(0, allocations);
    EXPECT_GT(tally.field8[cdafields::String + 3], 0);
    EXPECT_GT(tally.field8[cdafields::FieldEmpty + 3], 0);
    alignas(8) char value[300];
    ASSERT_EQ(cdafields::String, getValue_(a_.c_str(), 8, 0, value, 260, 0));
    EXPECT_STREQ("Caf\xc3\xa9", value);
}

}  // namespace
