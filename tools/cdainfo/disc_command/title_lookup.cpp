#include "disc_command/title_lookup.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "lookup/musicbrainz_client.h"
#include "lookup/service_address.h"
#include "system/service_transport.h"

namespace cdainfo {

namespace {

namespace lookup = cdafields::lookup;

// The first of the option's value, the environment variable's and the fallback that is given.
std::string FirstGiven(const std::string& option, const char* variable, const char* fallback) {
    if (!option.empty()) {
        return option;
    }
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// The service's answer, as it came, for a later --from; false, with `error` saying why, when
// `file` could not be written whole.
bool SaveAnswer(const std::string& file, const std::string& document, std::string& error) {
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(document.data(), static_cast<std::streamsize>(document.size()));
    out.close();
    if (!out) {
        const int why = errno;
        error = file + ": cannot write the service's answer (" +
                (why != 0 ? std::strerror(why) : "write error") + ")";
        return false;
    }
    return true;
}

}  // namespace

bool SetUpService(const DiscOptions& options, ServiceSetting& setting, std::string& error) {
    setting.address = FirstGiven(options.serviceAddress, "CDAFIELDS_MUSICBRAINZ_URL",
                                 lookup::kDefaultServiceAddress);
    const std::string contact = FirstGiven(options.contact, "CDAFIELDS_CONTACT", "cdafields");
    std::string why;
    if (!lookup::CheckServiceAddress(setting.address, why)) {
        error =
            (options.serviceAddress.empty() ? "CDAFIELDS_MUSICBRAINZ_URL " : "--musicbrainz-url ") +
            setting.address + ": " + why;
        return false;
    }
    if (!lookup::CheckContact(contact, why)) {
        error = std::string(options.contact.empty() ? "CDAFIELDS_CONTACT" : "--contact") +
                " cannot go into the User-Agent: " + why;
        return false;
    }
    setting.userAgent = lookup::UserAgent(CDAFIELDS_VERSION, contact);
    return true;
}

bool LookUpTitles(const DiscReport& report, const DiscOptions& options,
                  const ServiceSetting& setting, DiscTitles& found, std::string& error) {
    TransportSettings transport;
    transport.userAgent = setting.userAgent;
    transport.timeoutSeconds = options.timeoutSeconds;
    transport.allowPlainHttp = true;  // only the address the user named can be http://
    const auto sender = MakeTransport(transport, error);
    if (!sender) {
        return false;
    }
    lookup::MusicBrainzClient client(setting.address, *sender, SystemClock(),
                                     options.timeoutSeconds * 1000);
    lookup::LookupResult result = client.LookUpDisc(report.toc, report.musicBrainzId);
    if (!result.error.empty()) {
        error = result.error;
        return false;
    }
    found.file = result.address;
    found.source = std::move(result.source);
    if (!options.saveAnswer.empty() && !result.document.empty() &&
        !SaveAnswer(options.saveAnswer, result.document, error)) {
        return false;
    }
    return true;
}

}  // namespace cdainfo
