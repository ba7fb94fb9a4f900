// libFuzzer target: the bytes of a file of titles (a web-service JSON document or an xmcd
// entry), read by ParseTitleSource as `cdainfo --from` and the online lookup read them. Beyond
// not crashing and not throwing: every text it gives is well-formed UTF-8 (the tables and the
// JSON output rely on it), and every title as the database would hold it is one line that
// starts and ends with a printable character and holds no control character.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/database_value.h"
#include "text/utf8_sequence.h"
#include "titles/title_source.h"

namespace {

using namespace cdafields;

void Fail(const std::string& what, const std::string& text) {
    std::fprintf(stderr, "%s: \"%s\" (%zu bytes)\n", what.c_str(), text.c_str(), text.size());
    std::abort();
}

bool WellFormedUtf8(const std::string& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Sequence next = NextUtf8Sequence(bytes + i, text.size() - i);
        if (!next.wellFormed) {
            return false;
        }
        i += next.length;
    }
    return true;
}

void CheckTitle(const std::string& what, const std::string& text) {
    if (!WellFormedUtf8(text)) {
        Fail(what + " is not well-formed UTF-8", text);
    }
    const std::string value = database::DatabaseValue(text);
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            Fail(what + " keeps a control character in the database", value);
        }
    }
    if (!value.empty() && (value.front() == ' ' || value.back() == ' ')) {
        Fail(what + " keeps a blank at an end in the database", value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const titles::TitleSourceResult result = titles::ParseTitleSource(bytes);
    if (!result.error.empty()) {
        if (!result.source.releases.empty()) {
            Fail("an error with releases", result.error);
        }
        return 0;
    }
    for (const titles::Release& release : result.source.releases) {
        CheckTitle("a release's title", release.title);
        CheckTitle("a release's artist", titles::CreditText(release.artist));
        CheckTitle("a release's date", release.date);
        for (const titles::Medium& medium : release.media) {
            CheckTitle("a medium's title", medium.title);
            for (const titles::Track& track : medium.tracks) {
                CheckTitle("a track's title", titles::ShownTrackTitle(release, track));
            }
        }
    }
    return 0;
}
