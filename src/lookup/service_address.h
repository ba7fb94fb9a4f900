// The addresses cdainfo asks the MusicBrainz web service at, and what it says about itself.
#pragma once

#include <string>

#include "disc/table_of_contents.h"

namespace cdafields::lookup {

// The service's address up to and including "/ws/2", unless --musicbrainz-url or
// CDAFIELDS_MUSICBRAINZ_URL names another.
constexpr char kDefaultServiceAddress[] = "https://musicbrainz.org/ws/2";

// Whether `address` can be the service's: "https://" or "http://" and a host, no user
// information, query, fragment, blanks or control characters; `why` says what is wrong.
bool CheckServiceAddress(const std::string& address, std::string& why);

// The disc-ID lookup: {base}/discid/ID?inc=recordings+artist-credits&cdstubs=no&fmt=json, with
// `&toc=...` when `toc` is given (then the service also finds releases by their timings).
std::string DiscIdAddress(const std::string& base, const std::string& discId,
                          const disc::TableOfContents* toc);

// Whether `contact` may go into the User-Agent: printable, without parentheses, not empty.
bool CheckContact(const std::string& contact, std::string& why);

// "cdafields/VERSION ( CONTACT )", the User-Agent the service's rules ask for.
std::string UserAgent(const std::string& version, const std::string& contact);

}  // namespace cdafields::lookup
