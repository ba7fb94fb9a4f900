// The requests of a web-service client, kept to the services' rules of use: at most one
// request a second to each service, a 503 tried again once after the wait the service asked
// for, and every request and wait of a run, whatever the services asked, within one bound. The
// HTTP library and the clock are the caller's, so that the rules are tested with stand-ins.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cdafields::lookup {

// One GET, as the system's HTTP library made it. The library holds the User-Agent, the
// time-out and the cap on the answer's size, set once.
struct HttpAnswer {
    bool answered = false;  // false: `failure` says why (time-out, refused, cut short, too big)
    std::string failure;
    long status = 0;
    std::string body;
    std::string retryAfter;  // the Retry-After header, when the answer had one
    // When `retryAfter` is an HTTP date that the system's date parser reads: the seconds from
    // now until it, 0 for a date past; -1 otherwise. The transport reads the date because the
    // system has the parser and the calendar clock; the client decides what the header means.
    std::int64_t retryAfterDateInSeconds = -1;
};

class HttpTransport {
  public:
    virtual ~HttpTransport() = default;
    // Fails as a time-out would when the whole request, connecting included, takes longer
    // than `timeoutMs`.
    virtual HttpAnswer Get(const std::string& address, std::int64_t timeoutMs) = 0;
};

// A steady clock in milliseconds, and a wait on it.
class LookupClock {
  public:
    virtual std::int64_t NowMs() = 0;
    virtual void SleepMs(std::int64_t ms) = 0;

  protected:
    ~LookupClock() = default;
};

// The services' rule: on average at most one request a second.
constexpr std::int64_t kRequestSpacingMs = 1000;
// The wait before the one retry of a 503 that gave no Retry-After.
constexpr std::int64_t kDefaultRetryAfterMs = 2000;
// A longer wait asked for is not waited out: the lookup fails and says so.
constexpr std::int64_t kLongestRetryAfterMs = 60000;
// The whole run's lookups, every request and wait of every service, are bounded by this many
// times the time-out of one request: room for the four requests a MusicBrainz lookup may make
// (two addresses, each tried once more after a 503), however its time is shared between
// requests and waits. A second service asked in the same run shares the bound rather than
// adding its own, so that a person waits at most this long for titles, whichever services are
// asked.
constexpr std::int64_t kLookupBoundInRequestTimeouts = 4;

// The one bound of a run's lookups: kLookupBoundInRequestTimeouts times `requestTimeoutMs`,
// from the first request made under it (so that what a run does before it asks a service
// takes none of it). Shared by every client of the run; it outlives them.
class LookupDeadline {
  public:
    LookupDeadline(LookupClock& clock, std::int64_t requestTimeoutMs)
        : clock_(clock), requestTimeoutMs_(requestTimeoutMs) {}
    LookupDeadline(const LookupDeadline&) = delete;
    LookupDeadline& operator=(const LookupDeadline&) = delete;

    // The end of the bound on the clock; the first call starts it.
    std::int64_t EndMs();
    std::int64_t RequestTimeoutMs() const { return requestTimeoutMs_; }
    // The bound in words: "60 s in all, 4 times the time-out of a request".
    std::string BoundText() const;

  private:
    LookupClock& clock_;
    const std::int64_t requestTimeoutMs_;
    std::optional<std::int64_t> endMs_;
};

// One service's requests. Each is spaced kRequestSpacingMs from this service's request before
// (not from another service's: each service's rule is its own), gets the request time-out or
// what is left of the deadline, whichever is less, and is sent once more after a 503 whose
// wait ends within the deadline and kLongestRetryAfterMs.
class PacedRequests {
  public:
    PacedRequests(HttpTransport& transport, LookupClock& clock, LookupDeadline& deadline)
        : transport_(transport), clock_(clock), deadline_(deadline) {}

    // The answer, or `error` set to the address and why there is none: no time left, no
    // answer, a 503 after the retry, a 503 asking for a wait past the bounds. Any other status
    // is the caller's to judge.
    HttpAnswer Fetch(const std::string& address, std::string& error);

  private:
    void WaitUntil(std::int64_t ms);

    HttpTransport& transport_;
    LookupClock& clock_;
    LookupDeadline& deadline_;
    bool sent_ = false;
    std::int64_t lastSentMs_ = 0;
};

// The wait a Retry-After header asks for, in milliseconds: its number of seconds or, for an
// HTTP date, `dateInSeconds` (see HttpAnswer); the default for no header or one that is
// neither. A wait past kLongestRetryAfterMs answers more than kLongestRetryAfterMs, whatever
// its size.
std::int64_t RetryAfterMs(const std::string& header, std::int64_t dateInSeconds);

// "the service answered HTTP 500"
std::string HttpStatusText(long status);

}  // namespace cdafields::lookup
