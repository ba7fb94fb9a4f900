// The CDDB client through the system's HTTP library against the stand-in service's CDDB side
// (tests/service/stand_in_service.py, started by with_stand_in.sh), over the example disc:
// each scenario's answer read, refused or matched as the client and the match rules say, and
// the stand-in's own refusals. Time is a stand-in's: the spacing of requests is the unit
// tests' concern, not this test's to wait out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "lookup/cddb_client.h"
#include "system/service_transport.h"
#include "titles/release_matching.h"

namespace cdafields::lookup {
namespace {

// Sleeping only moves the number forward, so a wait costs no real time yet still counts against a
// deadline on the same clock. Time spent in real requests does not count.
class StandInClock final : public LookupClock {
  public:
    std::int64_t NowMs() override { return now; }
    void SleepMs(std::int64_t ms) override { now += ms; }
    std::int64_t now = 0;
};

// An unset variable reads as empty, because a std::string must not be built from a null pointer.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? "" : value;
}

// The example disc of examples/.
titles::DiscIdentity ExampleDisc() {
    // The freedb ID follows from the table: it ends in 0c for 12 tracks, and its middle 0c15 is
    // 3093 seconds, the lead-out's 232131 / 75 = 3095 less the first track's 150 / 75 = 2. Change
    // the table and both IDs must change with it.
    return {
        {1,
         12,
         232131,
         {150, 16737, 35172, 48525, 72344, 88094, 109840, 123527, 151361, 162211, 180212, 197865}},
        "ztGBmg.jqqb3WtT3h6jO1hTYXHE-",
        "9e0c150c"};
}

// The match names releases by their index in result.source.releases, so the two are kept together.
struct Asked {
    CddbLookupResult result;
    titles::MatchResult match;
};

class CddbService : public testing::Test {
  protected:
    // A failed ASSERT here keeps the test body from running, so Ask can use transport_ without a
    // null check.
    void SetUp() override {
        base_ = Environment("CDAFIELDS_STAND_IN_URL");
        ASSERT_NE("", base_) << "run by with_stand_in.sh";
        cdainfo::TransportSettings settings;
        settings.userAgent = "cdafields-test";
        settings.allowPlainHttp = true;
        std::string error;
        transport_ = cdainfo::MakeTransport(settings, error);
        ASSERT_NE(nullptr, transport_) << error;
    }

    // Makes one lookup and matches its answer. The freedbId changes only what the service is asked
    // for; the table sent and the disc matched against stay the example disc's.
    Asked Ask(const std::string& scenario, const std::string& contact = "me@example.org",
              const std::string& freedbId = "9e0c150c") {
        CddbHello hello;
        std::string why;
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this
        // method returns one.
        EXPECT_TRUE(MakeCddbHello(contact, "1.0", hello, why)) << why;
        // The clock and deadline are new for each call, so no scenario uses up another's 15
        // seconds. The clock comes first because the deadline and the client are both given it.
        StandInClock clock;
        LookupDeadline deadline(clock, 15000);
        CddbClient client(base_ + "/" + scenario + "/~cddb/cddb.cgi", hello, *transport_, clock,
                          deadline);
        Asked asked;
        asked.result = client.LookUpDisc(ExampleDisc().toc, freedbId);
        asked.match = titles::MatchDisc(asked.result.source, ExampleDisc(), {});
        return asked;
    }

    std::string base_;
    std::unique_ptr<HttpTransport> transport_;
};

std::vector<std::string> Ids(const titles::TitleSource& source) {
    std::vector<std::string> ids;
    for (const titles::Release& release : source.releases) {
        ids.push_back(release.id);
    }
    return ids;
}

// Turns each refused index back into its release's ID, giving texts such as "misc/9e0c160c: " and
// the reason, in the order the match refused them.
std::vector<std::string> Refusals(const Asked& asked) {
    std::vector<std::string> refusals;
    for (const titles::RefusedCandidate& refused : asked.match.refused) {
        refusals.push_back(asked.result.source.releases[refused.release].id + ": " + refused.why);
    }
    return refusals;
}

TEST_F(CddbService, AnswersEachScenarioAsTheClientAndTheMatchTakeIt) {
    const struct {
        const char* scenario;
        std::vector<std::string> ids;
        titles::MatchVerdict verdict;
        std::vector<std::string> refusals;
    } cases[] = {
        {"cddb-one", {"folk/9e0c150c"}, titles::MatchVerdict::kChosen, {}},
        {"cddb-several", {"folk/9e0c150c", "rock/9e0c150c"}, titles::MatchVerdict::kSeveral, {}},
        {"cddb-colliding",
         {"rock/9e0c150c"},
         titles::MatchVerdict::kNone,
         {"rock/9e0c150c: track 3 starts 41 s from where the disc's does"}},
        {"cddb-inexact",
         {"misc/9e0c160c"},
         titles::MatchVerdict::kNone,
         {"misc/9e0c160c: its freedb ID 9e0c160c is not the disc's 9e0c150c"}},
        {"cddb-none", {}, titles::MatchVerdict::kNone, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const Asked asked = Ask(c.scenario);
        // Finding no entry, or refusing every one found, is still a lookup that worked: the error
        // stays empty and only the verdict tells the cases apart.
        EXPECT_EQ("", asked.result.error);
        EXPECT_EQ(c.ids, Ids(asked.result.source));
        EXPECT_EQ(c.verdict, asked.match.verdict) << asked.match.reason;
        EXPECT_EQ(c.refusals, Refusals(asked));
    }

    // Only ten of twelve read; the first, the disc's own, taken.
    const Asked many = Ask("cddb-many");
    EXPECT_EQ("", many.result.error);
    EXPECT_EQ(kMostCddbEntries, many.result.source.releases.size());
    // ASSERT, as the next line reads the first candidate. With ten entries read and release 0
    // chosen, the other nine must be among the refused.
    ASSERT_EQ(titles::MatchVerdict::kChosen, many.match.verdict);
    EXPECT_EQ(0u, many.match.candidates[0].release);
    EXPECT_EQ(kMostCddbEntries - 1, many.match.refused.size());

    // The request as the stand-in logged it is the one the client says it made.
    std::ifstream log(Environment("CDAFIELDS_STAND_IN_LOG"));
    // Only the log's last line counts, so no request may come between the cddb-many lookup and
    // this read. The path and query stand before the line's first tab, and base_ is put in front
    // to make the whole address.
    std::string line, last;
    while (std::getline(log, line)) {
        last = line;
    }
    EXPECT_EQ(many.result.address, base_ + last.substr(0, last.find('\t')));
}

TEST_F(CddbService, ReadsNonAsciiTitlesInEitherEncoding) {
    // In these literals a hex escape runs on through any hex digit after it. Here a space, g or r
    // ends each one; a title with a letter from a to f there would need the literal split.
    const struct {
        const char* scenario;
        std::string written;  // the first track's title in the entry's bytes
    } cases[] = {
        {"cddb-latin1", "Caf\xE9 \xC6gir"},
        {"cddb-utf8", "Caf\xC3\xA9 \xC3\x86gir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const Asked asked = Ask(c.scenario);
        ASSERT_EQ("", asked.result.error);
        ASSERT_EQ(titles::MatchVerdict::kChosen, asked.match.verdict);
        const titles::Medium& medium = asked.result.source.releases[0].media[0];
        // Both encodings must come out as the same UTF-8: the Latin-1 byte E9 becomes C3 A9, and
        // bytes already in UTF-8 are not converted a second time.
        EXPECT_EQ("Caf\xC3\xA9 \xC3\x86gir", medium.tracks[0].title);
        EXPECT_EQ("Fj\xC3\xB6rd Lights", medium.tracks[1].title);
        // The entry itself is kept in the bytes the service sent, unlike the titles read from it.
        // The newline in the search makes sure the title ends there.
        EXPECT_NE(std::string::npos, asked.result.entries[0].find("TTITLE0=" + c.written + "\n"));
    }
}

TEST_F(CddbService, RefusesWhatIsNotTheProtocolsAndWhatTheServiceRefuses) {
    const struct {
        const char* scenario;
        const char* contact;
        const char* reason;
    } cases[] = {
        {"cddb-html", "me@example.org", "its first line is no 3-digit code and text"},
        {"cddb-cut", "me@example.org", "its list of matches ends before its \".\""},
        {"cddb-no-number", "me@example.org", "its first line is no 3-digit code and text"},
        {"cddb-empty-entry", "me@example.org", "its entry is empty"},
        {"cddb-one", "me@localhost",
         "the server refused the contact address me@localhost (409 No handshake)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const Asked asked = Ask(c.scenario, c.contact);
        // Finding the text at position 0 means the error opens with the address asked. The reason
        // may stand anywhere after it.
        EXPECT_EQ(0u, asked.result.error.find(asked.result.address + ": ")) << asked.result.error;
        EXPECT_NE(std::string::npos, asked.result.error.find(c.reason)) << asked.result.error;
    }

    // A disc the service does not know, and a protocol level other than UTF-8's.
    const Asked unknown = Ask("cddb-one", "me@example.org", "12345678");
    // An unknown disc is an empty answer and not an error, unlike the broken answers above.
    EXPECT_EQ("", unknown.result.error);
    EXPECT_TRUE(unknown.result.source.releases.empty());
    // This goes straight to the transport, past the client, to send a hello and protocol level
    // written by hand.
    const HttpAnswer level = transport_->Get(
        base_ +
            "/cddb-one/~cddb/cddb.cgi?cmd=cddb+read+folk+9e0c150c&hello=me+example.org+x+1"
            "&proto=5",
        15000);
    // The 500 looked for is the CDDB code that opens the body, not the HTTP status.
    EXPECT_EQ(0u, level.body.find("500 ")) << level.body;
}

}  // namespace
}  // namespace cdafields::lookup
