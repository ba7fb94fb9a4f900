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
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "host_plugin.h"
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

using testing_support::Plugin;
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

// Value buffers and names are set up before a window opens; within it, only queries run.
class NoHeapQueries : public ::testing::Test {
  protected:
    static constexpr int kFields = 11;  // -1 to 9
    static constexpr int kUnits = 6;    // -1 to 4
    static constexpr std::int32_t kMaxlens[] = {260, 5, 1, 0, -1};
    static constexpr int kQueriesPerFile =
        kFields * kUnits * static_cast<int>(sizeof kMaxlens / sizeof kMaxlens[0]);

    void SetUp() override {
        getValue_ = Plugin().GetValue;  // loading the library allocates: before any window
        a_ = folder_.Write("a.cda", TrackBuilder().Serial(0xA).File());
        b_ = folder_.Write("b.cda", TrackBuilder().Serial(0xB).Track(2).File());
    }

    // Every field, unit and capacity of `file`; `alternate`, when given, is asked between
    // any two of them so that each query of `file` misses. Counts each kind of answer.
    void AskEverything(const char* file, const char* alternate, int (&results)[12]) {
        alignas(8) char value[300];
        for (std::int32_t field = -1; field <= 9; ++field) {
            for (std::int32_t unit = -1; unit <= 4; ++unit) {
                for (std::int32_t maxlen : kMaxlens) {
                    if (alternate != nullptr) {
                        getValue_(alternate, 0, 0, value, 260, 0);
                    }
                    const std::int32_t result =
                        getValue_(file, field, unit, value, maxlen, field * 31 + unit);
                    ++results[result + 3];  // -3 to 8
                }
            }
        }
    }

    cdainfo::GetValueFn getValue_ = nullptr;
    TempFolder folder_;
    std::string a_, b_;
};

TEST_F(NoHeapQueries, OnACacheHit) {
    alignas(8) char value[300];
    ASSERT_EQ(8, getValue_(a_.c_str(), 0, 0, value, 260, 0));  // now cached
    int results[12] = {};
    long allocations = 0;
    {
        const AllocationWindow window;
        for (int round = 0; round < 3; ++round) {
            AskEverything(a_.c_str(), nullptr, results);
        }
        allocations = window.Allocations();
    }
    EXPECT_EQ(0, allocations);
    // The run did produce values of every kind: texts, numbers, times, sizes and refusals.
    EXPECT_GT(results[8 + 3], 0);
    EXPECT_GT(results[1 + 3], 0);
    EXPECT_GT(results[2 + 3], 0);
    EXPECT_GT(results[5 + 3], 0);
    EXPECT_GT(results[-1 + 3], 0);
    EXPECT_EQ(0, results[-2 + 3]);
    // Field 8 asks the database at every query; its answers are counted here with the rest.
    // Once the cdplayer.ini reader is in, give these discs a database so the lookups find text.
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

    int results[12] = {};
    long allocations = 0;
    {
        const AllocationWindow window;
        AskEverything(a_.c_str(), b_.c_str(), results);  // each query of A reads A again
        alignas(8) char value[300];
        for (const char* name : failing) {
            for (std::int32_t field = 0; field <= 8; ++field) {
                ++results[getValue_(name, field, 0, value, 260, 0) + 3];
            }
        }
        allocations = window.Allocations();
    }
    EXPECT_EQ(0, allocations);
    EXPECT_GT(results[8 + 3], 0);
    EXPECT_EQ(static_cast<int>(sizeof failing / sizeof failing[0]) * 9, results[-2 + 3]);
}

}  // namespace
