// The web service's rules as the client keeps them, with a stand-in HTTP library and a
// stand-in clock: no request sent, no time waited.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "lookup/musicbrainz_client.h"
#include "lookup/service_address.h"

namespace cdafields::lookup {
namespace {

// A clock that moves only when waited on, or when a request takes time.
class StandInClock final : public LookupClock {
  public:
    std::int64_t NowMs() override { return now; }
    void SleepMs(std::int64_t ms) override {
        waits.push_back(ms);
        now += ms;
    }
    std::int64_t now = 50000;
    std::vector<std::int64_t> waits;
};

// Answers from a list, noting when and what each request asked and the time it was given; each
// takes `costMs`, or times out when that is more than it was given.
class StandInTransport final : public HttpTransport {
  public:
    explicit StandInTransport(StandInClock& clock) : clock_(clock) {}
    HttpAnswer Get(const std::string& address, std::int64_t timeoutMs) override {
        sentAt.push_back(clock_.now);
        addresses.push_back(address);
        timeouts.push_back(timeoutMs);
        if (costMs > timeoutMs) {
            clock_.now += timeoutMs;
            HttpAnswer late;
            late.failure = "timed out";
            return late;
        }
        clock_.now += costMs;
        HttpAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<HttpAnswer> answers;
    std::vector<std::int64_t> sentAt;
    std::vector<std::string> addresses;
    std::vector<std::int64_t> timeouts;
    std::int64_t costMs = 300;

  private:
    StandInClock& clock_;
};

HttpAnswer Answer(long status, std::string body = "{}", std::string retryAfter = "",
                  std::int64_t dateInSeconds = -1) {
    HttpAnswer answer;
    answer.answered = true;
    answer.status = status;
    answer.body = std::move(body);
    answer.retryAfter = std::move(retryAfter);
    answer.retryAfterDateInSeconds = dateInSeconds;
    return answer;
}

// A request's time-out as cdainfo gives it by default.
constexpr std::int64_t kRequestTimeoutMs = 15000;

const char kOneRelease[] =
    R"({"id": "X", "offsets": [150], "releases": [{"id": "r1", "title": "Lights",
        "media": [{"position": 1, "track-count": 1, "discs": [{"id": "X"}]}]}]})";
const char kNoRelease[] = R"({"release-count": 0, "release-offset": 0, "releases": []})";
const char kNotFound[] = R"({"error": "Not Found"})";

disc::TableOfContents Toc() {
    disc::TableOfContents toc;
    toc.lastTrack = 1;
    toc.leadOut = 20000;
    toc.offsets = {150};
    return toc;
}

struct Lookup {
    StandInClock clock;
    StandInTransport transport{clock};
    LookupResult Run(std::vector<HttpAnswer> answers) {
        transport.answers.assign(answers.begin(), answers.end());
        MusicBrainzClient client("http://127.0.0.1:1/ws/2/", transport, clock, kRequestTimeoutMs);
        return client.LookUpDisc(Toc(), "X");
    }
};

TEST(MusicBrainzClient, AsksByTheTableOfContentsOnlyWhenNoReleaseHasTheId) {
    const std::string byId =
        "http://127.0.0.1:1/ws/2/discid/X?inc=recordings+artist-credits&cdstubs=no&fmt=json";
    {
        Lookup lookup;
        const LookupResult result = lookup.Run({Answer(200, kOneRelease)});
        EXPECT_EQ("", result.error);
        EXPECT_EQ(std::vector<std::string>{byId}, lookup.transport.addresses);
        EXPECT_EQ(1u, result.source.releases.size());
        EXPECT_EQ(byId, result.address);
        EXPECT_EQ(kOneRelease, result.document);
    }
    for (const HttpAnswer& miss : {Answer(404, kNotFound), Answer(200, kNoRelease)}) {
        Lookup lookup;
        const LookupResult result = lookup.Run({miss, Answer(200, kOneRelease)});
        EXPECT_EQ("", result.error);
        ASSERT_EQ(2u, lookup.transport.addresses.size());
        EXPECT_EQ(byId + "&toc=1+1+20000+150", lookup.transport.addresses[1]);
        EXPECT_EQ(lookup.transport.addresses[1], result.address);
        EXPECT_EQ(1u, result.source.releases.size());
        EXPECT_EQ(kOneRelease, result.document) << "the answer the titles came from";
    }
    {
        Lookup lookup;
        const LookupResult result = lookup.Run({Answer(200, kNoRelease), Answer(404, kNotFound)});
        EXPECT_EQ(titles::SourceKind::kNotFound, result.source.kind);
        EXPECT_EQ("", result.document) << "no document for an unknown disc";
    }
    {
        Lookup lookup;
        const LookupResult result = lookup.Run({Answer(404, kNotFound), Answer(404, kNotFound)});
        EXPECT_EQ("", result.error);
        EXPECT_TRUE(result.source.releases.empty());
        EXPECT_EQ(titles::SourceKind::kNotFound, result.source.kind);
    }
}

TEST(MusicBrainzClient, SendsAtMostOneRequestASecond) {
    Lookup lookup;
    lookup.Run({Answer(404, kNotFound), Answer(200, kOneRelease)});
    ASSERT_EQ(2u, lookup.transport.sentAt.size());
    EXPECT_EQ(1000, lookup.transport.sentAt[1] - lookup.transport.sentAt[0]);
    // The first request took 300 ms of the second: only the rest was waited.
    EXPECT_EQ(std::vector<std::int64_t>{700}, lookup.clock.waits);

    Lookup slow;
    slow.transport.costMs = 1500;
    slow.Run({Answer(404, kNotFound), Answer(200, kOneRelease)});
    EXPECT_TRUE(slow.clock.waits.empty());
}

TEST(MusicBrainzClient, TriesA503AgainOnceAfterTheWaitItAsks) {
    const struct {
        const char* name;
        std::string retryAfter;
        std::int64_t gapMs;  // from the 503's request to the retry's
        std::int64_t dateInSeconds = -1;
    } cases[] = {
        {"as asked", "5", 300 + 5000},
        {"the default without a header", "", 300 + 2000},
        {"an HTTP date, as far as the transport read it to be", "Wed, 21 Oct 2026 07:28:00 GMT",
         300 + 7000, 7},
        {"an HTTP date past", "Wed, 21 Oct 2026 07:28:00 GMT", 1000, 0},
        {"the default for a date the transport could not read", "Wed, 32 Oct 2026", 300 + 2000},
        {"a number is seconds, whatever the transport made of it", "5", 300 + 5000, 9},
        {"never sooner than a second", "0", 1000},
    };
    for (const auto& c : cases) {
        Lookup lookup;
        const LookupResult result = lookup.Run(
            {Answer(503, "busy", c.retryAfter, c.dateInSeconds), Answer(200, kOneRelease)});
        EXPECT_EQ("", result.error) << c.name;
        ASSERT_EQ(2u, lookup.transport.sentAt.size()) << c.name;
        EXPECT_EQ(c.gapMs, lookup.transport.sentAt[1] - lookup.transport.sentAt[0]) << c.name;
    }

    Lookup twice;
    const LookupResult again = twice.Run({Answer(503, "busy"), Answer(503, "busy")});
    EXPECT_EQ(2u, twice.transport.sentAt.size());
    EXPECT_NE(std::string::npos, again.error.find("HTTP 503 again after a retry"));

    const struct {
        const char* name;
        HttpAnswer answer;
        std::string said;
    } tooLong[] = {
        {"seconds", Answer(503, "busy", "3600"), "asks to wait 3600 s; try again later"},
        {"a date", Answer(503, "busy", "Wed, 21 Oct 2026 08:28:00 GMT", 3600),
         "asks to wait until Wed, 21 Oct 2026 08:28:00 GMT; try again later"},
        {"a date a second past the minute",
         Answer(503, "busy", "Wed, 21 Oct 2026 07:29:01 GMT", 61),
         "asks to wait until Wed, 21 Oct 2026 07:29:01 GMT; try again later"},
        {"more seconds than a number holds", Answer(503, "busy", "99999999999999999999999"),
         "asks to wait 99999999999999999999999 s"},
    };
    for (const auto& c : tooLong) {
        Lookup lookup;
        const LookupResult later = lookup.Run({c.answer});
        EXPECT_EQ(1u, lookup.transport.sentAt.size()) << c.name;
        EXPECT_TRUE(lookup.clock.waits.empty()) << c.name;
        EXPECT_NE(std::string::npos, later.error.find(c.said)) << c.name << ": " << later.error;
    }
}

// However slow each answer, the lookup ends within four request time-outs of its start: each
// request gets at most what is left, and a wait that would end past the bound is not begun.
TEST(MusicBrainzClient, BoundsTheWholeLookupByFourRequestTimeOuts) {
    const std::int64_t bound = 4 * kRequestTimeoutMs;
    const struct {
        const char* name;
        std::int64_t costMs;
        std::vector<HttpAnswer> answers;
        std::size_t requests;
        std::int64_t lastTimeoutMs;  // what the last request was given
        std::string said;
    } cases[] = {
        {"four slow answers with two waits between them",
         14000,
         {Answer(503, "busy", "20"), Answer(404, kNotFound), Answer(503, "busy", "20"),
          Answer(200, kOneRelease)},
         3,
         bound - 14000 - 20000 - 14000,
         "timed out; it had the last 12000 ms of the lookup's 60 s in all"},
        {"a retry that gets what is left",
         14000,
         {Answer(503, "busy", "40"), Answer(200, kOneRelease)},
         2,
         bound - 14000 - 40000,
         "timed out; it had the last 6000 ms of the lookup's 60 s in all, 4 times the time-out of "
         "a request"},
        {"a wait that would end on the bound",
         0,
         {Answer(503, "busy", "60")},
         1,
         kRequestTimeoutMs,
         "asks to wait 60 s, past the end of the lookup's 60 s in all"},
        {"an answer that comes as the bound is reached",
         kRequestTimeoutMs,
         {Answer(503, "busy", "30"), Answer(404, kNotFound)},
         2,
         kRequestTimeoutMs,
         "no time is left for it of the lookup's 60 s in all"},
        {"no bound met",
         300,
         {Answer(503, "busy", "50"), Answer(200, kOneRelease)},
         2,
         bound - 300 - 50000,
         ""},
    };
    for (const auto& c : cases) {
        Lookup lookup;
        lookup.transport.costMs = c.costMs;
        const std::int64_t start = lookup.clock.now;
        const LookupResult result = lookup.Run(c.answers);
        EXPECT_LE(lookup.clock.now - start, bound) << c.name;
        EXPECT_EQ(c.requests, lookup.transport.sentAt.size()) << c.name;
        EXPECT_EQ(c.lastTimeoutMs, lookup.transport.timeouts.back()) << c.name;
        if (c.said.empty()) {
            EXPECT_EQ("", result.error) << c.name;
        } else {
            EXPECT_NE(std::string::npos, result.error.find(c.said))
                << c.name << ": " << result.error;
        }
    }
}

TEST(MusicBrainzClient, NamesTheRequestThatFailedAndWhy) {
    HttpAnswer timedOut;
    timedOut.failure = "Operation timed out";
    const struct {
        const char* name;
        HttpAnswer answer;
        std::string reason;
    } cases[] = {
        {"no answer", timedOut, "Operation timed out"},
        {"a server error", Answer(500, "oops"), "the service answered HTTP 500"},
        {"HTML", Answer(200, "<html></html>"), "the answer is no web-service document"},
        {"another JSON object", Answer(200, "{\"x\": 1}"), "the answer is no web-service document"},
    };
    for (const auto& c : cases) {
        Lookup lookup;
        const LookupResult result = lookup.Run({c.answer});
        EXPECT_EQ(0u, result.error.find("http://127.0.0.1:1/ws/2/discid/X?")) << c.name;
        EXPECT_NE(std::string::npos, result.error.find(c.reason)) << c.name << ": " << result.error;
        EXPECT_EQ(1u, lookup.transport.sentAt.size()) << c.name;
    }
}

TEST(ServiceAddress, TakesOnlyAnAddressOfTheServiceItself) {
    const struct {
        const char* address;
        bool good;
    } cases[] = {
        {"https://musicbrainz.org/ws/2", true},
        {"http://127.0.0.1:8080/ws/2", true},
        {"ftp://musicbrainz.org/ws/2", false},
        {"musicbrainz.org/ws/2", false},
        {"https:///ws/2", false},
        {"https://user:secret@musicbrainz.org/ws/2", false},
        {"https://musicbrainz.org/ws/2?x=1", false},
        {"https://musicbrainz.org/ws/2#top", false},
        {"https://musicbrainz.org/ws 2", false},
        {"https://musicbrainz.org/ws/2\r\nHost: other", false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(c.good, CheckServiceAddress(c.address, why)) << c.address;
        EXPECT_EQ(c.good, why.empty()) << c.address;
    }
}

TEST(ServiceAddress, PutsOnlyAPrintableContactIntoTheUserAgent) {
    std::string why;
    EXPECT_TRUE(CheckContact("me@example.org", why));
    EXPECT_EQ("cdafields/1.1.0 ( me@example.org )", UserAgent("1.1.0", "me@example.org"));
    for (const char* bad : {"", "a\r\nX-Injected: 1", "a\tb", "(x)"}) {
        EXPECT_FALSE(CheckContact(bad, why)) << bad;
    }
}

}  // namespace
}  // namespace cdafields::lookup
