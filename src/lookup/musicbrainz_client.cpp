/*
 * Asks for the disc at most twice: by its ID alone, then with the table of contents added if the
 * first answer was a 404 or held no release. The first answer with a release ends the loop, and so
 * does any error. Without either, the result describes the second request.
 */
#include "lookup/musicbrainz_client.h"

#include "lookup/service_address.h"
#include "titles/title_source.h"

namespace cdafields::lookup {

namespace {

constexpr long kNotFound = 404;
constexpr long kOk = 200;

}  // namespace

LookupResult MusicBrainzClient::LookUpDisc(const disc::TableOfContents& toc,
                                           const std::string& discId) {
    LookupResult result;
    // The disc ID alone first; the table of contents only when no release has the ID.
    for (const disc::TableOfContents* withToc :
         {static_cast<const disc::TableOfContents*>(nullptr), &toc}) {
        result.address = DiscIdAddress(base_, discId, withToc);
        const HttpAnswer answer = requests_.Fetch(result.address, result.error);
        if (!result.error.empty()) {
            return result;
        }
        if (answer.status == kNotFound) {
            // Clears what the first pass may have left: a 200 without releases fills source and
            // document, and a 404 on the second pass must not keep them.
            result.source = titles::TitleSource{};
            result.source.kind = titles::SourceKind::kNotFound;
            result.document.clear();
            continue;
        }
        if (answer.status != kOk) {
            result.error = result.address + ": " + HttpStatusText(answer.status);
            return result;
        }
        titles::TitleSourceResult parsed = titles::ParseMusicBrainzDocument(answer.body);
        if (!parsed.error.empty()) {
            result.error =
                result.address + ": the answer is no web-service document (" + parsed.error + ")";
            return result;
        }
        result.source = std::move(parsed.source);
        result.document = answer.body;
        // An answer without releases isn't final on the first pass; on the second it stands, with
        // no error.
        if (!result.source.releases.empty()) {
            return result;
        }
    }
    return result;
}

}  // namespace cdafields::lookup
