// The disc looked up in the MusicBrainz web service: by its disc ID, then by its table of
// contents when the ID is attached to no release; at most one request a second, a 503 tried
// again once after the wait the service asked for. The HTTP library and the clock are the
// caller's, so that the rules are tested with stand-ins.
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
};

class HttpTransport {
  public:
    virtual ~HttpTransport() = default;
    virtual HttpAnswer Get(const std::string& address) = 0;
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

struct LookupResult {
    std::string error;  // the request that failed and why; empty when `source` is the answer
    titles::TitleSource source;
    std::string address;  // the request `source` answers
};

class MusicBrainzClient {
  public:
    MusicBrainzClient(std::string base, HttpTransport& transport, LookupClock& clock)
        : base_(std::move(base)), transport_(transport), clock_(clock) {}

    LookupResult LookUpDisc(const disc::TableOfContents& toc, const std::string& discId);

  private:
    // One request, spaced from the one before, and once more after a 503.
    HttpAnswer Fetch(const std::string& address, std::string& error);
    void WaitUntil(std::int64_t ms);

    const std::string base_;
    HttpTransport& transport_;
    LookupClock& clock_;
    bool sent_ = false;
    std::int64_t lastSentMs_ = 0;
};

// The wait a Retry-After header asks for, in milliseconds: a number of seconds; the default
// for no header or one in another form (an HTTP date).
std::int64_t RetryAfterMs(const std::string& header);

}  // namespace cdafields::lookup
