// A disc's entries asked of a CDDB service over HTTP: the service's matches for the disc's
// freedb ID and table of contents (`cddb query`), then each match's xmcd entry (`cddb read`).
// Its requests keep the service's rules through PacedRequests, within the run's one deadline.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "disc/table_of_contents.h"
#include "lookup/paced_requests.h"
#include "titles/release.h"

namespace cdafields::lookup {

// The service's whole address up to its query, unless the caller names another.
constexpr char kDefaultCddbAddress[] = "https://gnudb.gnudb.org/~cddb/cddb.cgi";
// The most entries read for one disc: a freedb ID rarely names more than a few discs, and each
// read is another second of the service's time.
constexpr std::size_t kMostCddbEntries = 10;

// What a request says of its sender, as the service asks: a person's e-mail address split
// into user and host, and the program.
struct CddbHello {
    std::string user, host, client, version;
};

// The hello of `contact`, an e-mail address local@host (split at its last '@'), with client
// "cdafields" and `version`. Both halves must be non-empty and printable ASCII without blanks;
// false with `why` otherwise.
bool MakeCddbHello(const std::string& contact, const std::string& version, CddbHello& hello,
                   std::string& why);

// base + "?cmd=" + the words joined by '+' + "&hello=" + user+host+client+version +
// "&proto=6" (answers in UTF-8), each word and each part of the hello percent-encoded (every
// byte but the unreserved letters, digits and "-._~").
std::string CddbCommandAddress(const std::string& base, const std::vector<std::string>& words,
                               const CddbHello& hello);

struct CddbLookupResult {
    std::string error;  // the request that failed and why; empty otherwise
    // Of kind kCddbLookup; its releases are the entries read, each with the id
    // "category/discid" (none when the service knows no entry for the disc: no error).
    titles::TitleSource source;
    std::string address;  // the last request made
    // Each release's entry as the service sent it (its bytes unconverted, dot-stuffing undone,
    // each line ended by a line feed), in the order of source.releases.
    std::vector<std::string> entries;
};

class CddbClient {
  public:
    CddbClient(std::string base, CddbHello hello, HttpTransport& transport, LookupClock& clock,
               LookupDeadline& deadline);

    // Asks `cddb query` with the disc's freedb ID, its offsets (toc.offsets) and its length in
    // whole seconds (toc.leadOut / 75), then reads the entry of each match, exact (200, 210)
    // or inexact (211), the first kMostCddbEntries of them; entries of several categories with
    // the same titles (disc title, artist, track titles) count once, the first kept. 202 (no
    // match) gives no entry. An error names the request and why: an HTTP status other than
    // 200; a code the protocol gives for a failure (the hello refused, an entry corrupt, the
    // server's fault), or one it does not have there; and an answer that is not the protocol's
    // (no "<3-digit code> <text>" first line, a list or an entry cut before its ".", a read
    // with an empty entry or one that is no xmcd entry). A line beginning with ".." stands for
    // one beginning with ".".
    CddbLookupResult LookUpDisc(const disc::TableOfContents& toc, const std::string& freedbId);

  private:
    const std::string base_;
    const CddbHello hello_;
    PacedRequests requests_;
};

}  // namespace cdafields::lookup
