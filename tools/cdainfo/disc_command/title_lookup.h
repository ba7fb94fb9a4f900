// `cdainfo --disc --musicbrainz --cddb`: the disc's titles asked of the web services, through
// one web client, within one bound for the whole run.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "disc_command/disc_options.h"
#include "disc_command/disc_report.h"
#include "disc_command/disc_titles.h"
#include "lookup/cddb_client.h"
#include "lookup/musicbrainz_client.h"

namespace cdainfo {

class TitleLookup {
  public:
    // Where the services are and who asks them, from the options, the environment or the
    // defaults. False, with `error` naming where the bad value came from, when an address or
    // the contact is unusable (--cddb needs an e-mail address); nothing is sent then.
    bool SetUp(const DiscOptions& options, std::string& error);

    // The disc's titles from MusicBrainz, or from the CDDB service, in `found`; the answer of
    // MusicBrainz also written to --save-answer's file when one is named. False, with `error`
    // saying why, when the service could not be asked, did not answer as it should or the
    // answer could not be written.
    bool AskMusicBrainz(const DiscReport& report, DiscTitles& found, std::string& error);
    bool AskCddb(const DiscReport& report, DiscTitles& found, std::string& error);

  private:
    // The web client and the run's one bound, made at the first request.
    bool Start(std::string& error);

    const DiscOptions* options_ = nullptr;
    std::string musicBrainzAddress_;  // up to /ws/2
    std::string userAgent_;
    std::string cddbAddress_;  // the whole address of cddb.cgi
    cdafields::lookup::CddbHello hello_;
    std::unique_ptr<cdafields::lookup::HttpTransport> transport_;
    std::optional<cdafields::lookup::LookupDeadline> deadline_;
};

// The service's answer the titles came from, as it came, written to `file` for a later
// --from; false, with `error` saying why, when it could not be written whole.
bool SaveAnswer(const std::string& file, const std::string& document, std::string& error);

}  // namespace cdainfo
