// The web service's rules as the client keeps them, with a stand-in HTTP library and a
// stand-in clock: no request sent, no time waited.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "lookup/cddb_client.h"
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
        if (answers.empty()) {
            HttpAnswer none;
            none.failure = "the test gave no answer for this request";
            return none;
        }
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

TEST(CddbHello, TakesAnEmailAddressSplitAtItsLastAt) {
    const struct {
        const char* contact;
        const char* user;  // null: refused
        const char* host;
    } cases[] = {
        {"me@example.org", "me", "example.org"},
        {"\"a@b\"@example.org", "\"a@b\"", "example.org"},
        {"me", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"@example.org", nullptr, nullptr},
        {"me@", nullptr, nullptr},
        {"me @example.org", nullptr, nullptr},
        {"me@example.org\r\nX-Injected: 1", nullptr, nullptr},
        {"m\xC3\xA9@example.org", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        CddbHello hello;
        std::string why;
        const bool made = MakeCddbHello(c.contact, "1.2.3", hello, why);
        EXPECT_EQ(c.user != nullptr, made) << c.contact;
        EXPECT_EQ(made, why.empty()) << c.contact;
        if (made) {
            EXPECT_EQ(c.user, hello.user);
            EXPECT_EQ(c.host, hello.host);
            EXPECT_EQ("cdafields", hello.client);
            EXPECT_EQ("1.2.3", hello.version);
        }
    }
}

TEST(CddbCommandAddress, PercentEncodesEachWordAndEachPartOfTheHello) {
    const CddbHello hello = {"me+you", "example.org", "cdafields", "1.2 beta"};
    EXPECT_EQ(
        "http://127.0.0.1:1/~cddb/cddb.cgi?cmd=cddb+read+rock+9e0c150c"
        "&hello=me%2Byou+example.org+cdafields+1.2%20beta&proto=6",
        CddbCommandAddress("http://127.0.0.1:1/~cddb/cddb.cgi",
                           {"cddb", "read", "rock", "9e0c150c"}, hello));
    EXPECT_EQ(
        "b?cmd=a%20b+x%2By+%C3%BC+~._-+%26%3D%25%2F%3F%23+&hello=me%2Byou+example.org+"
        "cdafields+1.2%20beta&proto=6",
        CddbCommandAddress("b", {"a b", "x+y", "\xC3\xBC", "~._-", "&=%/?#", ""}, hello));
}

constexpr char kCddbBase[] = "http://127.0.0.1:1/~cddb/cddb.cgi";
const std::string kHelloPart = "&hello=me+example.org+cdafields+1.2.3&proto=6";

std::string CddbAddress(const std::string& command) {
    return std::string(kCddbBase) + "?cmd=" + command + kHelloPart;
}

// Lines ended as the protocol ends them.
std::string Crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// An entry of the one-track disc of Toc() with the disc title `title`.
std::string CddbEntry(const std::string& title, const std::string& track = "One") {
    return "# xmcd\n# Track frame offsets:\n#\t150\n#\n# Disc length: 266 seconds\n"
           "DISCID=0a0b0c01\nDTITLE=The Lanterns / " +
           title + "\nTTITLE0=" + track + "\n";
}

// The answer of a read of `entry`, its lines ended by CR LF and ended by ".".
HttpAnswer ReadAnswer(const std::string& category, const std::string& entry) {
    std::string lines;
    for (std::size_t start = 0; start < entry.size();) {
        const std::size_t end = entry.find('\n', start);
        lines += entry.substr(start, end - start) + "\r\n";
        start = end + 1;
    }
    return Answer(200, "210 " + category +
                           " 0a0b0c01 CD database entry follows (until terminating `.')\r\n" +
                           lines + ".\r\n");
}

struct CddbLookup {
    StandInClock clock;
    StandInTransport transport{clock};
    LookupDeadline deadline{clock, kRequestTimeoutMs};
    CddbLookupResult Run(std::vector<HttpAnswer> answers) {
        transport.answers.assign(answers.begin(), answers.end());
        CddbClient client(kCddbBase, {"me", "example.org", "cdafields", "1.2.3"}, transport, clock,
                          deadline);
        return client.LookUpDisc(Toc(), "0a0b0c01");
    }
};

std::vector<std::string> Ids(const titles::TitleSource& source) {
    std::vector<std::string> ids;
    for (const titles::Release& release : source.releases) {
        ids.push_back(release.id);
    }
    return ids;
}

TEST(CddbClient, QueriesByTheTableOfContentsThenReadsEachMatch) {
    const std::string query = CddbAddress("cddb+query+0a0b0c01+1+150+266");
    const std::string entry = CddbEntry("Lights");
    {
        CddbLookup lookup;
        const CddbLookupResult result =
            lookup.Run({Answer(200, "200 rock 0a0b0c01 The Lanterns / Lights\r\n"),
                        ReadAnswer("rock", entry)});
        EXPECT_EQ("", result.error);
        EXPECT_EQ((std::vector<std::string>{query, CddbAddress("cddb+read+rock+0a0b0c01")}),
                  lookup.transport.addresses);
        EXPECT_EQ(lookup.transport.addresses.back(), result.address);
        EXPECT_EQ(titles::SourceKind::kCddbLookup, result.source.kind);
        EXPECT_EQ(std::vector<std::string>{"rock/0a0b0c01"}, Ids(result.source));
        EXPECT_EQ("Lights", result.source.releases[0].title);
        EXPECT_EQ(std::vector<std::int64_t>{150}, result.source.releases[0].media[0].frameOffsets);
        EXPECT_EQ(std::vector<std::string>{entry}, result.entries);
    }
    const struct {
        const char* name;
        std::string status;
    } lists[] = {{"several exact matches",
                  "210 Found exact matches, list follows (until "
                  "terminating `.')"},
                 {"inexact matches",
                  "211 Found inexact matches, list follows (until "
                  "terminating `.')"}};
    for (const auto& list : lists) {
        CddbLookup lookup;
        const CddbLookupResult result =
            lookup.Run({Answer(200, Crlf({list.status, "rock 0a0b0c01 The Lanterns / Lights",
                                          "misc 0b0b0c01 Others / Shadows", "."})),
                        ReadAnswer("rock", entry), ReadAnswer("misc", CddbEntry("Shadows"))});
        EXPECT_EQ("", result.error) << list.name;
        EXPECT_EQ((std::vector<std::string>{"rock/0a0b0c01", "misc/0b0b0c01"}), Ids(result.source))
            << list.name;
        EXPECT_EQ((std::vector<std::string>{entry, CddbEntry("Shadows")}), result.entries)
            << list.name;
        EXPECT_EQ(CddbAddress("cddb+read+misc+0b0b0c01"), result.address) << list.name;
    }
    {
        CddbLookup lookup;
        const CddbLookupResult result = lookup.Run({Answer(200, "202 No match found\r\n")});
        EXPECT_EQ("", result.error);
        EXPECT_EQ(titles::SourceKind::kCddbLookup, result.source.kind);
        EXPECT_TRUE(result.source.releases.empty());
        EXPECT_TRUE(result.entries.empty());
        EXPECT_EQ(std::vector<std::string>{query}, lookup.transport.addresses);
    }
}

// Each failure names the request and says why: the service's own codes in words, and what is
// not the protocol's refused.
TEST(CddbClient, NamesTheRequestThatFailedAndWhy) {
    const std::string query = CddbAddress("cddb+query+0a0b0c01+1+150+266");
    const std::string read = CddbAddress("cddb+read+rock+0a0b0c01");
    const HttpAnswer match = Answer(200, "200 rock 0a0b0c01 The Lanterns / Lights\r\n");
    const std::string entryFollows =
        "210 rock 0a0b0c01 CD database entry follows (until terminating `.')\r\n";
    HttpAnswer timedOut;
    timedOut.failure = "Operation timed out";
    const struct {
        const char* name;
        std::vector<HttpAnswer> answers;
        std::string request;  // the one named
        std::string reason;
    } cases[] = {
        {"no answer", {timedOut}, query, "Operation timed out"},
        {"an HTTP status", {Answer(500, "oops")}, query, "the service answered HTTP 500"},
        {"an HTTP status of a read",
         {match, Answer(404, "")},
         read,
         "the service answered HTTP 404"},
        {"the hello refused",
         {Answer(200, "409 No handshake\r\n")},
         query,
         "the server refused the contact address me@example.org (409 No handshake)"},
        {"a corrupt entry",
         {Answer(200, "403 Database entry is corrupt\r\n")},
         query,
         "the service says the entry is corrupt"},
        {"a server fault",
         {Answer(200, "530 Server error, server too busy\r\n")},
         query,
         "the server failed (530 Server error, server too busy)"},
        {"a code the protocol does not have",
         {Answer(200, "299 Whatever\r\n")},
         query,
         "the protocol has no such answer to it (299 Whatever)"},
        {"an HTML page",
         {Answer(200, "<!DOCTYPE html>\n<html><body>Maintenance</body></html>\n")},
         query,
         "the answer is not the CDDB protocol's: its first line is no 3-digit code and text"},
        {"a status line without a number",
         {Answer(200, "OK here is your list\r\n.\r\n")},
         query,
         "its first line is no 3-digit code and text"},
        {"a code of four digits",
         {Answer(200, "2000 rock 0a0b0c01 x\r\n")},
         query,
         "its first line is no 3-digit code and text"},
        {"nothing", {Answer(200, "")}, query, "its first line is no 3-digit code and text"},
        {"a list cut before its end",
         {Answer(200, Crlf({"210 Found exact matches", "rock 0a0b0c01 The Lanterns / Lights"}))},
         query,
         "its list of matches ends before its \".\""},
        {"a match without a disc ID",
         {Answer(200, Crlf({"211 Inexact", "rock", "."}))},
         query,
         "a match of its list names no category and disc ID"},
        {"the match of a 200 without a disc ID",
         {Answer(200, "200 rock\r\n")},
         query,
         "its match names no category and disc ID"},
        {"a read not found",
         {match, Answer(200, "401 rock 0a0b0c01 No such CD entry\r\n")},
         read,
         "the service has no such entry"},
        {"a read the server failed",
         {match, Answer(200, "402 Server error\r\n")},
         read,
         "the server failed"},
        {"a read of a corrupt entry",
         {match, Answer(200, "403 Database entry is corrupt\r\n")},
         read,
         "the service says the entry is corrupt"},
        {"a read whose hello is refused",
         {match, Answer(200, "409 No handshake\r\n")},
         read,
         "the server refused the contact address me@example.org"},
        {"a read with an empty entry",
         {match, Answer(200, entryFollows + ".\r\n")},
         read,
         "its entry is empty"},
        {"a read cut before its end",
         {match, Answer(200, entryFollows + "# xmcd\r\nDISCID=0a0b0c01\r\n")},
         read,
         "its entry ends before its \".\""},
        {"a read of no xmcd entry",
         {match, Answer(200, entryFollows + "hello\r\n.\r\n")},
         read,
         "its entry is no xmcd entry (not an xmcd entry: the first line is not \"# xmcd\")"},
        {"a read of an HTML page",
         {match, Answer(200, "<html></html>")},
         read,
         "its first line is no 3-digit code and text"},
    };
    for (const auto& c : cases) {
        CddbLookup lookup;
        const CddbLookupResult result = lookup.Run(c.answers);
        EXPECT_EQ(0u, result.error.find(c.request + ": ")) << c.name << ": " << result.error;
        EXPECT_NE(std::string::npos, result.error.find(c.reason)) << c.name << ": " << result.error;
        EXPECT_EQ(c.answers.size(), lookup.transport.addresses.size()) << c.name;
    }
}

// A line beginning with ".." stands for one beginning with ".", and is no terminator: the
// entry goes on past a line of ".." alone.
TEST(CddbClient, UndoesTheDotStuffingOfListsAndEntries) {
    CddbLookup lookup;
    const CddbLookupResult result = lookup.Run({
        Answer(200, Crlf({"211 Inexact", "..odd 0a0b0c01 A / B", "."})),
        Answer(200, Crlf({"210 .odd 0a0b0c01 CD database entry follows", "# xmcd", "...dots", "..",
                          "DISCID=0a0b0c01", "DTITLE=A / B", "TTITLE0=..One", "."})),
    });
    EXPECT_EQ("", result.error);
    EXPECT_EQ(CddbAddress("cddb+read+.odd+0a0b0c01"), lookup.transport.addresses.back());
    EXPECT_EQ(std::vector<std::string>{"# xmcd\n..dots\n.\nDISCID=0a0b0c01\nDTITLE=A / "
                                       "B\nTTITLE0=..One\n"},
              result.entries);
    ASSERT_EQ(1u, result.source.releases.size());
    EXPECT_EQ(".odd/0a0b0c01", result.source.releases[0].id);
    EXPECT_EQ("..One", result.source.releases[0].media[0].tracks[0].title);
}

TEST(CddbClient, ReadsAtMostTenEntriesAndEntriesOfTheSameTitlesOnce) {
    std::vector<std::string> list = {"210 Found exact matches"};
    std::vector<HttpAnswer> answers = {Answer(0)};
    for (int i = 0; i < 12; ++i) {
        const std::string category = "c" + std::to_string(i);
        list.push_back(category + " 0a0b0c01 The Lanterns / Title " + std::to_string(i));
        answers.push_back(ReadAnswer(category, CddbEntry("Title " + std::to_string(i))));
    }
    list.push_back(".");
    answers[0] = Answer(200, Crlf(list));
    CddbLookup many;
    const CddbLookupResult read = many.Run(answers);
    EXPECT_EQ("", read.error);
    EXPECT_EQ(1 + kMostCddbEntries, many.transport.addresses.size());
    EXPECT_EQ(kMostCddbEntries, read.source.releases.size());
    EXPECT_EQ(kMostCddbEntries, read.entries.size());
    EXPECT_EQ("c9/0a0b0c01", read.source.releases.back().id);

    // The same titles in another category count once, the first kept; a track title apart, or
    // another artist, makes another entry.
    const std::string same = CddbEntry("Lights");
    std::string otherArtist = same;
    otherArtist.replace(otherArtist.find("The Lanterns"), 12, "The Lamps");
    CddbLookup twice;
    const CddbLookupResult once = twice.Run({
        Answer(200, Crlf({"210 Found exact matches", "rock 0a0b0c01 x", "folk 0a0b0c01 x",
                          "misc 0a0b0c01 x", "jazz 0a0b0c01 x", "blues 0a0b0c01 x", "."})),
        ReadAnswer("rock", same),
        ReadAnswer("folk", CddbEntry("Lights", "Two")),
        ReadAnswer("misc",
                   "# xmcd\n# other header\nDISCID=0a0b0c01\nDTITLE=The Lanterns / "
                   "Lights\nTTITLE0=One\nEXTD=kept in another category\n"),
        ReadAnswer("jazz", otherArtist),
        ReadAnswer("blues", same),
    });
    EXPECT_EQ("", once.error);
    EXPECT_EQ(6u, twice.transport.addresses.size());
    EXPECT_EQ((std::vector<std::string>{"rock/0a0b0c01", "folk/0a0b0c01", "jazz/0a0b0c01"}),
              Ids(once.source));
    EXPECT_EQ((std::vector<std::string>{same, CddbEntry("Lights", "Two"), otherArtist}),
              once.entries);
}

// The two services of a run: each keeps its own spacing of a second, and both share one bound.
TEST(CddbClient, KeepsItsOwnSpacingWithinTheRunsOneDeadline) {
    StandInClock clock;
    StandInTransport transport{clock};
    LookupDeadline deadline{clock, kRequestTimeoutMs};
    // The bound starts with the first request, not when it is made.
    clock.now += 100000;
    transport.answers = {Answer(404, kNotFound),
                         Answer(200, kOneRelease),
                         Answer(200, Crlf({"210 Found", "rock 0a0b0c01 x", "misc 0a0b0c01 y",
                                           "folk 0a0b0c01 z", "."})),
                         ReadAnswer("rock", CddbEntry("x")),
                         ReadAnswer("misc", CddbEntry("y")),
                         ReadAnswer("folk", CddbEntry("z"))};
    const std::int64_t start = clock.now;
    MusicBrainzClient musicBrainz("http://127.0.0.1:1/ws/2", transport, clock, deadline);
    EXPECT_EQ("", musicBrainz.LookUpDisc(Toc(), "X").error);
    CddbClient cddb(kCddbBase, {"me", "example.org", "cdafields", "1.2.3"}, transport, clock,
                    deadline);
    const CddbLookupResult result = cddb.LookUpDisc(Toc(), "0a0b0c01");
    EXPECT_EQ("", result.error);
    ASSERT_EQ(6u, transport.sentAt.size());
    // MusicBrainz's two a second apart; the CDDB service's first as soon as MusicBrainz
    // answered, its next each a second after the one before.
    EXPECT_EQ((std::vector<std::int64_t>{start, start + 1000, start + 1300, start + 2300,
                                         start + 3300, start + 4300}),
              transport.sentAt);

    // Slow answers: what MusicBrainz took is gone from the CDDB service's time.
    StandInClock slowClock;
    StandInTransport slow{slowClock};
    slow.costMs = 14000;
    LookupDeadline shared{slowClock, kRequestTimeoutMs};
    slow.answers = {Answer(404, kNotFound), Answer(200, kOneRelease),
                    Answer(200, Crlf({"210 Found", "rock 0a0b0c01 x", "misc 0a0b0c01 y", "."})),
                    ReadAnswer("rock", CddbEntry("x")), ReadAnswer("misc", CddbEntry("y"))};
    const std::int64_t slowStart = slowClock.now;
    MusicBrainzClient first("http://127.0.0.1:1/ws/2", slow, slowClock, shared);
    EXPECT_EQ("", first.LookUpDisc(Toc(), "X").error);
    CddbClient second(kCddbBase, {"me", "example.org", "cdafields", "1.2.3"}, slow, slowClock,
                      shared);
    const CddbLookupResult late = second.LookUpDisc(Toc(), "0a0b0c01");
    EXPECT_EQ(CddbAddress("cddb+read+misc+0a0b0c01") +
                  ": timed out; it had the last 4000 ms of the lookup's 60 s in all, 4 times "
                  "the time-out of a request",
              late.error);
    EXPECT_EQ(5u, slow.sentAt.size());
    EXPECT_LE(slowClock.now - slowStart, 4 * kRequestTimeoutMs);
}

}  // namespace
}  // namespace cdafields::lookup
