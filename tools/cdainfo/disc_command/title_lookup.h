// `cdainfo --disc --musicbrainz`: the disc's titles asked of the web service.
#pragma once

#include <string>

#include "disc_command/disc_options.h"
#include "disc_command/disc_report.h"
#include "disc_command/disc_titles.h"

namespace cdainfo {

// Where the service is and who asks it, from the options, the environment or the defaults.
struct ServiceSetting {
    std::string address;  // up to /ws/2
    std::string userAgent;
};

// False, with `error` naming where the bad value came from, when the address or the contact
// is unusable.
bool SetUpService(const DiscOptions& options, ServiceSetting& setting, std::string& error);

// The disc's titles from the service, in `found`, and its answer written to --save-answer's
// file when one is named; false, with `error` saying why, when the service could not be asked,
// did not answer or the answer could not be written.
bool LookUpTitles(const DiscReport& report, const DiscOptions& options,
                  const ServiceSetting& setting, DiscTitles& found, std::string& error);

}  // namespace cdainfo
