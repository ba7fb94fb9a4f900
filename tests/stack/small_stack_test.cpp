// Every query fits a worker thread with a 16 KiB stack, as a host may run its column queries
// on: every field and unit, the first query of a freshly loaded library among them (the
// folder search happens then), with a CD player database beside the library and without.
// Only a plain build can show it: a sanitizer's instrumentation needs more stack by design.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "installed_plugin.h"
#include "temp_folder.h"
#include "track_builder.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CDAFIELDS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CDAFIELDS_SANITIZED 1
#endif
#endif

namespace {

using testing_support::InstalledPlugin;
using testing_support::TempFolder;
using testing_support::TrackBuilder;

constexpr std::size_t kStackSize = 16 * 1024;

// One answer: the result and the text or bytes written.
struct Answer {
    std::int32_t result = 0;
    std::string value;
    bool operator==(const Answer& other) const {
        return result == other.result && value == other.value;
    }
};

struct Walk {
    cdafields::ContentGetValueFn getValue = nullptr;
    std::vector<std::string> files;
    std::vector<Answer> answers;
};

// Every field and unit of every file, fields and units one past each end included. Allocates
// nothing while it queries: the answers' room is reserved before.
void AskEverything(Walk& walk) {
    char value[300];
    for (const std::string& file : walk.files) {
        for (std::int32_t field = -1; field <= 9; ++field) {
            for (std::int32_t unit = -1; unit <= 4; ++unit) {
                std::memset(value, 0, sizeof value);
                Answer& answer = walk.answers.emplace_back();
                answer.result = walk.getValue(file.c_str(), field, unit, value, 260, 0);
                answer.value.assign(value, sizeof value);
            }
        }
    }
}

void* AskEverythingOnThread(void* walk) {
    AskEverything(*static_cast<Walk*>(walk));
    return nullptr;
}

// The walk on a thread of kStackSize bytes of stack; a stack overflow ends the test program.
void AskEverythingOnSmallStack(Walk& walk) {
    pthread_attr_t attributes;
    ASSERT_EQ(0, pthread_attr_init(&attributes));
    ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, kStackSize));
    pthread_t thread;
    ASSERT_EQ(0, pthread_create(&thread, &attributes, AskEverythingOnThread, &walk));
    ASSERT_EQ(0, pthread_join(thread, nullptr));
    pthread_attr_destroy(&attributes);
}

class SmallStack : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
#if defined(CDAFIELDS_SANITIZED)
        GTEST_SKIP() << "a sanitizer's instrumentation needs more stack by design";
#endif
    }
};

TEST_P(SmallStack, EveryFieldAndUnitFitsA16KiBStack) {
    const bool withDatabase = GetParam();
    InstalledPlugin plugin;  // loaded afresh: its first query runs on the small stack
    TempFolder folder;
    if (withDatabase) {
        plugin.WriteDatabase(
            "[A]\r\nartist=The artist of A\r\ntitle=\"A title\"\r\nnumtracks=2\r\n"
            "0=The first track\r\n1=The second track\r\n[B]\r\n0=Only one\r\n");
    }
    Walk small;
    small.getValue = plugin.plugin().GetValue;
    small.files = {folder.Write("a1.cda", TrackBuilder().Serial(0xA).File()),
                   folder.Write("a2.cda", TrackBuilder().Serial(0xA).Track(2).File()),
                   folder.Write("b.cda", TrackBuilder().Serial(0xB).File()),
                   folder.Write("c.cda", TrackBuilder().Serial(0xC).File()),
                   folder.Write("short.cda", TrackBuilder().File(10)),
                   folder.PathOf("none.cda")};
    small.answers.reserve(small.files.size() * 11 * 6);
    AskEverythingOnSmallStack(small);

    // The same walk on this thread's ample stack answers the same.
    Walk ample;
    ample.getValue = small.getValue;
    ample.files = small.files;
    ample.answers.reserve(small.answers.size());
    AskEverything(ample);
    ASSERT_EQ(ample.answers.size(), small.answers.size());
    for (std::size_t i = 0; i < ample.answers.size(); ++i) {
        EXPECT_TRUE(ample.answers[i] == small.answers[i]) << "query " << i;
    }
    int strings = 0;
    for (std::size_t i = 0; i < small.answers.size(); ++i) {
        strings += small.answers[i].result == cdafields::String ? 1 : 0;
    }
    EXPECT_GT(strings, 0);
    if (withDatabase) {
        // Field 8 of A's first track, unit 0 (fields and units start at -1): the track's
        // title, read from the database.
        const Answer& title = small.answers[(8 + 1) * 6 + (0 + 1)];
        EXPECT_EQ(cdafields::String, title.result);
        EXPECT_STREQ("The first track", title.value.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutDatabase, SmallStack, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithDatabase" : "WithoutDatabase");
                         });

}  // namespace
