// The disc looked up in the MusicBrainz web service: by its disc ID, then by its table of
// contents when the ID is attached to no release. Its requests keep the service's rules
// through PacedRequests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "disc/table_of_contents.h"
#include "lookup/paced_requests.h"
#include "titles/release.h"

namespace cdafields::lookup {

struct LookupResult {
    std::string error;  // the request that failed and why; empty when `source` is the answer
    titles::TitleSource source;
    std::string address;   // the request `source` answers
    std::string document;  // the answer `source` was read from; empty for an unknown disc
};

class MusicBrainzClient {
  public:
    // Its requests within `deadline`, the run's bound shared with its other clients.
    MusicBrainzClient(std::string base, HttpTransport& transport, LookupClock& clock,
                      LookupDeadline& deadline)
        : base_(std::move(base)), requests_(transport, clock, deadline) {}
    // A client alone in its run: a deadline of its own for `requestTimeoutMs`, each request's
    // bound.
    MusicBrainzClient(std::string base, HttpTransport& transport, LookupClock& clock,
                      std::int64_t requestTimeoutMs)
        : base_(std::move(base)),
          ownDeadline_(std::make_unique<LookupDeadline>(clock, requestTimeoutMs)),
          requests_(transport, clock, *ownDeadline_) {}

    LookupResult LookUpDisc(const disc::TableOfContents& toc, const std::string& discId);

  private:
    const std::string base_;
    std::unique_ptr<LookupDeadline> ownDeadline_;  // declared before `requests_`, which uses it
    PacedRequests requests_;
};

}  // namespace cdafields::lookup
