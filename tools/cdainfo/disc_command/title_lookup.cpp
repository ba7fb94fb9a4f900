/*
 * Gets a disc's titles from MusicBrainz and from a CDDB service. SetUp must come first: it settles
 * the addresses, the contact and the User-Agent, and keeps a pointer to the options, which must
 * outlive the object. Each request method then goes through Start, which makes the transport and
 * the deadline once, so that both services share one time limit. The caller's DiscTitles is filled
 * only when the client reports no error.
 */
#include "disc_command/title_lookup.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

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
    // A variable that is set but empty counts as not given, so the fallback applies.
    return value != nullptr && *value != '\0' ? value : fallback;
}

// Where an address came from, for the words of a refusal.
std::string AddressOrigin(const std::string& option, const char* name, const char* variable) {
    return std::string(option.empty() ? variable : name) + " ";
}

}  // namespace

bool SaveAnswer(const std::string& file, const std::string& document, std::string& error) {
    // The stream tells only that it failed, not why. Cleared here, errno cannot carry a reason
    // left by an earlier call, and 0 afterwards leads to the plain "write error".
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(document.data(), static_cast<std::streamsize>(document.size()));
    // Closed before the test, because buffered bytes may reach the file only now: a full disk can
    // show up as late as this.
    out.close();
    if (!out) {
        const int why = errno;
        error = file + ": cannot write the service's answer (" +
                (why != 0 ? std::strerror(why) : "write error") + ")";
        return false;
    }
    return true;
}

bool TitleLookup::SetUp(const DiscOptions& options, std::string& error) {
    options_ = &options;
    const std::string given = FirstGiven(options.contact, "CDAFIELDS_CONTACT", "");
    const std::string contactOrigin = options.contact.empty() ? "CDAFIELDS_CONTACT" : "--contact";
    std::string why;
    if (options.musicBrainz) {
        musicBrainzAddress_ = FirstGiven(options.serviceAddress, "CDAFIELDS_MUSICBRAINZ_URL",
                                         lookup::kDefaultServiceAddress);
        if (!lookup::CheckServiceAddress(musicBrainzAddress_, why)) {
            error = AddressOrigin(options.serviceAddress, "--musicbrainz-url",
                                  "CDAFIELDS_MUSICBRAINZ_URL") +
                    musicBrainzAddress_ + ": " + why;
            return false;
        }
    }
    if (options.cddb) {
        cddbAddress_ =
            FirstGiven(options.cddbAddress, "CDAFIELDS_CDDB_URL", lookup::kDefaultCddbAddress);
        if (!lookup::CheckServiceAddress(cddbAddress_, why)) {
            error = AddressOrigin(options.cddbAddress, "--cddb-url", "CDAFIELDS_CDDB_URL") +
                    cddbAddress_ + ": " + why;
            return false;
        }
        // Only CDDB insists on a contact; a run that asks MusicBrainz alone goes on without one.
        if (given.empty()) {
            error =
                "--cddb needs your e-mail address, which the CDDB service asks of every "
                "client: give --contact or set CDAFIELDS_CONTACT";
            return false;
        }
        if (!lookup::MakeCddbHello(given, CDAFIELDS_VERSION, hello_, why)) {
            error = contactOrigin + " " + given + " is no e-mail address for --cddb: " + why;
            return false;
        }
    }
    const std::string contact = given.empty() ? "cdafields" : given;
    if (!lookup::CheckContact(contact, why)) {
        error = contactOrigin + " cannot go into the User-Agent: " + why;
        return false;
    }
    userAgent_ = lookup::UserAgent(CDAFIELDS_VERSION, contact);
    return true;
}

bool TitleLookup::Start(std::string& error) {
    // A second request keeps the first one's deadline: time spent on one service is gone for the
    // other.
    if (transport_) {
        return true;
    }
    TransportSettings settings;
    settings.userAgent = userAgent_;
    settings.timeoutSeconds = options_->timeoutSeconds;
    settings.allowPlainHttp = true;  // only an address the user named can be http://
    transport_ = MakeTransport(settings, error);
    if (!transport_) {
        return false;
    }
    // The bound is in milliseconds: 20 seconds become 20000. It is set only once the transport
    // exists, so a transport that is there means a deadline is too, and the request methods can
    // dereference both after Start succeeds.
    deadline_.emplace(SystemClock(), options_->timeoutSeconds * 1000);
    return true;
}

bool TitleLookup::AskMusicBrainz(const DiscReport& report, DiscTitles& found, std::string& error) {
    if (!Start(error)) {
        return false;
    }
    lookup::MusicBrainzClient client(musicBrainzAddress_, *transport_, SystemClock(), *deadline_);
    lookup::LookupResult result = client.LookUpDisc(report.toc, report.musicBrainzId);
    // On an error `found` is left as it was.
    if (!result.error.empty()) {
        error = result.error;
        return false;
    }
    found.file = result.address;
    found.origin = TitleOrigin::kMusicBrainz;
    found.source = std::move(result.source);
    const std::string& saveTo = options_->saveAnswer;
    // Nothing is written when no file was named or the result holds no document. When writing
    // fails the call returns false although `found` is already filled.
    return saveTo.empty() || result.document.empty() || SaveAnswer(saveTo, result.document, error);
}

bool TitleLookup::AskCddb(const DiscReport& report, DiscTitles& found, std::string& error) {
    if (!Start(error)) {
        return false;
    }
    // hello_ is filled by SetUp only when the options ask for CDDB, so this method relies on that
    // option having been set.
    lookup::CddbClient client(cddbAddress_, hello_, *transport_, SystemClock(), *deadline_);
    lookup::CddbLookupResult result = client.LookUpDisc(report.toc, report.freedbId);
    if (!result.error.empty()) {
        error = result.error;
        return false;
    }
    // The service, not the last of its requests: those carry the contact, and read one entry
    // of the several the titles may offer.
    found.file = cddbAddress_;
    found.origin = TitleOrigin::kCddb;
    found.source = std::move(result.source);
    found.entries = std::move(result.entries);
    return true;
}

}  // namespace cdainfo
