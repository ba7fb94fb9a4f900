// The disc looked up in the MusicBrainz web service: by its disc ID, then by its table of
// contents when the ID is attached to no release; at most one request a second, a 503 tried
// again once after the wait the service asked for, and the whole lookup within one bound. The
// HTTP library and the clock are the caller's, so that the rules are tested with stand-ins.
#pragma once

#include <cstdint>
#include <string>

#include "disc/table_of_contents.h"
#include "titles/release.h"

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

// The service's rule: on average at most one request a second.
constexpr std::int64_t kRequestSpacingMs = 1000;
// The wait before the one retry of a 503 that gave no Retry-After.
constexpr std::int64_t kDefaultRetryAfterMs = 2000;
// A longer wait asked for is not waited out: the lookup fails and says so.
constexpr std::int64_t kLongestRetryAfterMs = 60000;
// The whole lookup, every request and wait, is bounded by this many times the time-out of one
// request: room for the four requests a lookup may make (two addresses, each tried once more
// after a 503), however its time is shared between requests and waits.
constexpr std::int64_t kLookupBoundInRequestTimeouts = 4;

struct LookupResult {
    std::string error;  // the request that failed and why; empty when `source` is the answer
    titles::TitleSource source;
    std::string address;   // the request `source` answers
    std::string document;  // the answer `source` was read from; empty for an unknown disc
};

class MusicBrainzClient {
  public:
    // `requestTimeoutMs` bounds each request; kLookupBoundInRequestTimeouts times it, the
    // whole lookup.
    MusicBrainzClient(std::string base, HttpTransport& transport, LookupClock& clock,
                      std::int64_t requestTimeoutMs)
        : base_(std::move(base)),
          transport_(transport),
          clock_(clock),
          requestTimeoutMs_(requestTimeoutMs) {}

    LookupResult LookUpDisc(const disc::TableOfContents& toc, const std::string& discId);

  private:
    // One request, spaced from the one before, and once more after a 503, all before the
    // lookup's deadline.
    HttpAnswer Fetch(const std::string& address, std::string& error);
    void WaitUntil(std::int64_t ms);
    std::string BoundText() const;

    const std::string base_;
    HttpTransport& transport_;
    LookupClock& clock_;
    const std::int64_t requestTimeoutMs_;
    std::int64_t deadlineMs_ = 0;
    bool sent_ = false;
    std::int64_t lastSentMs_ = 0;
};

// The wait a Retry-After header asks for, in milliseconds: its number of seconds or, for an
// HTTP date, `dateInSeconds` (see HttpAnswer); the default for no header or one that is
// neither. A wait past kLongestRetryAfterMs answers more than kLongestRetryAfterMs, whatever
// its size.
std::int64_t RetryAfterMs(const std::string& header, std::int64_t dateInSeconds);

}  // namespace cdafields::lookup
