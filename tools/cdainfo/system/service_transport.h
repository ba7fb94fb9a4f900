// The system's HTTP library behind the MusicBrainz client: libcurl on Linux, WinHTTP on
// Windows, each set up once with the limits of every request.
#pragma once

#include <memory>
#include <string>

#include "lookup/musicbrainz_client.h"

namespace cdainfo {

// The answer's size cap: whatever length the server announces, reading stops here.
constexpr long kAnswerCapBytes = 4L * 1024 * 1024;

struct TransportSettings {
    std::string userAgent;
    long timeoutSeconds = 15;     // the library's own default; each request gets its bound in Get
    bool allowPlainHttp = false;  // only for an address the user named
};

// Null, with `error` saying why, when the library cannot be set up.
std::unique_ptr<cdafields::lookup::HttpTransport> MakeTransport(const TransportSettings& settings,
                                                                std::string& error);

// The process's steady clock, and waits on it.
cdafields::lookup::LookupClock& SystemClock();

}  // namespace cdainfo
