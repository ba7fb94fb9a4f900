#include "disc_command/disc_lines.h"

#include "plugin_host/json_document.h"
#include "plugin_host/visible_text.h"

namespace cdainfo {

namespace {

namespace titles = cdafields::titles;

// A field of a line: well-formed UTF-8, no control character.
std::string Field(const std::string& utf8) {
    return VisibleText(Utf8OrReplacement(utf8));
}

}  // namespace

void PrintReleaseLines(std::ostream& out, const DiscTitles& found) {
    for (const titles::Candidate& c : found.match.candidates) {
        const titles::Release& release = found.source.releases[c.release];
        const titles::Medium& medium = release.media[c.medium];
        out << "release\t" << Field(release.id) << '\t' << Field(release.title) << '\t'
            << Field(titles::CreditText(release.artist)) << '\t' << Field(release.date) << '\t'
            << Field(release.country) << '\t' << (medium.position > 0 ? medium.position : 1) << '/'
            << release.media.size() << '\t' << medium.trackCount << '\n';
    }
}

void PrintOutcomeLine(std::ostream& out, const Outcome& outcome) {
    out << "outcome\t" << outcome.status << '\t' << outcome.word << '\t' << Field(outcome.detail)
        << '\n';
}

}  // namespace cdainfo
