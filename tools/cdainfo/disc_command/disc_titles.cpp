/*
 * Reads a file of titles into a TitleSource and presents the result of matching it to a disc: as a
 * table, as JSON, or as a numbered question at the terminal. The match's verdict steers all of it:
 * several candidates are listed, a chosen one is shown with its track titles, and none gives the
 * reason. Candidates are indexes into the source's releases, so both travel together in
 * DiscTitles. ChooseAtTerminal alters that shared state, so it has to run before the output that
 * should show the choice. Table text is built in UTF-8 and converted to the system's character set
 * once, at the end.
 */
#include "disc_command/disc_titles.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "output/visible_text.h"
#include "system/system_console.h"
#include "system/system_text.h"
#include "text/number_text.h"
#include "titles/title_source.h"

namespace cdainfo {

namespace {

namespace titles = cdafields::titles;
using titles::MatchVerdict;

// There is no default case, so a compiler that warns about unhandled enumerators can point here
// when a kind is added. The last kind breaks out to the final return, which also gives a value
// outside the enumeration a name.
const char* FormatName(titles::SourceKind kind) {
    switch (kind) {
        case titles::SourceKind::kDiscIdLookup:
            return "MusicBrainz disc ID lookup";
        case titles::SourceKind::kTocLookup:
            return "MusicBrainz TOC lookup";
        case titles::SourceKind::kReleaseLookup:
            return "MusicBrainz release lookup";
        case titles::SourceKind::kNotFound:
            return "MusicBrainz error answer";
        case titles::SourceKind::kCddbLookup:
            return "CDDB lookup";
        case titles::SourceKind::kXmcdEntry:
            break;
    }
    return "xmcd entry";
}

const char* MatchedByName(titles::MatchedBy by) {
    switch (by) {
        case titles::MatchedBy::kDiscId:
            return "disc ID";
        case titles::MatchedBy::kFreedbId:
            return "freedb ID";
        case titles::MatchedBy::kTimings:
            return "timings";
        case titles::MatchedBy::kForced:
            break;
    }
    return "forced";
}

std::string OrDash(const std::string& text) {
    return text.empty() ? "-" : VisibleText(text);
}

// "medium 1 of 2", with the medium's own title when it has one.
std::string MediumText(const titles::Release& release, const titles::Candidate& chosen) {
    // A position of 0 or less counts as unknown and is shown as 1. Position 2 among three media,
    // titled Live, reads "2 of 3 (Live)".
    const titles::Medium& medium = release.media[chosen.medium];
    std::string text = std::to_string(medium.position > 0 ? medium.position : 1) + " of " +
                       std::to_string(release.media.size());
    return medium.title.empty() ? text : text + " (" + VisibleText(medium.title) + ")";
}

// How a release is named: by its MBID, or a CDDB entry by its category and disc ID.
const char* IdName(const DiscTitles& titles) {
    return titles.origin == TitleOrigin::kCddb ? "entry" : "MBID";
}

// The list number is n + 1, and ChooseAtTerminal takes 1 off the typed answer to get back to the
// candidate, so the two must change together.
void PrintCandidateLine(std::ostream& out, const DiscTitles& titles, std::size_t n) {
    const titles::Candidate& c = titles.match.candidates[n];
    const titles::Release& release = titles.source.releases[c.release];
    out << "    " << n + 1 << ". \"" << VisibleText(release.title) << "\" by "
        << OrDash(titles::CreditText(release.artist)) << ", " << OrDash(release.date) << ", "
        << OrDash(release.country) << ", medium " << MediumText(release, c) << ", "
        << release.media[c.medium].trackCount << " tracks, " << IdName(titles) << ' '
        << OrDash(release.id) << '\n';
}

// The entries looked at that are not the disc's, each with why.
void PrintRefusedLines(std::ostream& out, const DiscTitles& titles) {
    for (const titles::RefusedCandidate& refused : titles.match.refused) {
        const titles::Release& release = titles.source.releases[refused.release];
        out << "  not this disc " << OrDash(release.id) << " \"" << VisibleText(release.title)
            << "\" by " << OrDash(titles::CreditText(release.artist)) << ": "
            << VisibleText(refused.why) << '\n';
    }
}

Json ReleaseObject(const DiscTitles& titles, const titles::Release& release,
                   const titles::Candidate& c) {
    const titles::Medium& medium = release.media[c.medium];
    // The origin decides which of "mbid" and "entry" carries the ID; the other is null, so a
    // reader can tell the kind of ID without parsing it.
    const bool entry = titles.origin == TitleOrigin::kCddb;
    return {{"mbid", entry ? Json() : JsonTextOrNull(release.id, TextKind::kUtf8)},
            {"entry", entry ? JsonText(release.id, TextKind::kUtf8) : Json()},
            {"title", JsonText(release.title, TextKind::kUtf8)},
            {"artist", JsonText(titles::CreditText(release.artist), TextKind::kUtf8)},
            {"date", JsonTextOrNull(release.date, TextKind::kUtf8)},
            {"country", JsonTextOrNull(release.country, TextKind::kUtf8)},
            {"medium", medium.position > 0 ? medium.position : 1},
            {"media", release.media.size()},
            {"medium_title", JsonTextOrNull(medium.title, TextKind::kUtf8)},
            {"track_count", medium.trackCount},
            {"matched_by", MatchedByName(c.by)}};
}

// Shifting by 20 divides by 1048576, so a cap of 16777216 bytes would read as 16; a cap that is no
// whole number of MiB would be rounded down.
std::string TooLarge(const std::string& file) {
    return file + ": larger than " + std::to_string(kLargestTitleFile >> 20) +
           " MiB, the most cdainfo reads of a file of titles";
}

}  // namespace

// Answers true with `source` filled, or false with `error` holding one line that starts with the
// file's name. The source is assigned only after a successful parse, so a failure leaves the
// caller's old one as it was.
bool LoadTitleFile(const std::string& file, titles::TitleSource& source, std::string& error) {
    // Only a regular file: a FIFO would block the read, a folder read as nothing.
    std::error_code code;
    if (!std::filesystem::is_regular_file(file, code)) {
        error = file + ": " + (code ? code.message() : "not a regular file");
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, code);
    if (code) {
        error = file + ": " + code.message();
        return false;
    }
    // Testing the size before reading refuses a huge file at once and keeps the reserve below
    // within the cap.
    if (size > kLargestTitleFile) {
        error = TooLarge(file);
        return false;
    }
    std::string bytes;
    try {
        bytes.reserve(static_cast<std::size_t>(size));
        std::ifstream in(file, std::ios::binary);
        // The file may have grown since its size was taken: the read stops once past the cap.
        char chunk[1 << 16];
        // A short last read sets the fail state but still delivers bytes, so gcount says how many
        // to append: a file of 70000 bytes comes as 65536 and then 4464, and the loop ends. The
        // size condition lets the text pass the cap by at most one chunk.
        while (in && bytes.size() <= kLargestTitleFile) {
            in.read(chunk, sizeof chunk);
            bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        }
        // The fail and end-of-file states are the normal way out of the loop, so only bad() counts
        // as a read error. A file that did not open skips the loop entirely, and without the
        // is_open test it would go to the parser as empty text.
        if (!in.is_open() || in.bad()) {
            error = file + ": cannot be read";
            return false;
        }
    } catch (const std::ios_base::failure& failure) {
        // libstdc++'s file buffer throws on a read error, whatever the stream's exception mask.
        error = file + ": cannot be read (" + failure.code().message() + ")";
        return false;
    }
    // Catches a file that grew past the cap after it was measured; what was read of it may be only
    // its beginning and must not be parsed as the whole.
    if (bytes.size() > kLargestTitleFile) {
        error = TooLarge(file);
        return false;
    }
    titles::TitleSourceResult result = titles::ParseTitleSource(bytes);
    if (!result.error.empty()) {
        error = file + ": " + result.error;
        return false;
    }
    source = std::move(result.source);
    return true;
}

// These words appear both in the --tsv release lines and in the JSON "source" member, so changing
// one changes what scripts compare against.
const char* OriginWord(TitleOrigin origin) {
    switch (origin) {
        case TitleOrigin::kMusicBrainz:
            return "musicbrainz";
        case TitleOrigin::kCddb:
            return "cddb";
        case TitleOrigin::kFile:
            break;
    }
    return "file";
}

// Translates the matcher's verdict into the run's vocabulary, so that the JSON "verdict" uses the
// same words as the outcome line.
RunOutcome TitlesOutcome(const DiscTitles& titles) {
    switch (titles.match.verdict) {
        case MatchVerdict::kChosen:
            return RunOutcome::kChosen;
        case MatchVerdict::kSeveral:
            return RunOutcome::kSeveral;
        case MatchVerdict::kNone:
            break;
    }
    return RunOutcome::kNone;
}

namespace {

// The table's lines in UTF-8; PrintTitlesTable shows them in the system's character set.
void PrintTitlesLines(std::ostream& out, const DiscTitles& titles) {
    // The file name arrives in the system's character set while the rest is UTF-8. It is converted
    // here because the finished text is converted back as a whole.
    out << "  titles from   " << VisibleText(SystemTextToUtf8(titles.file)) << " ("
        << FormatName(titles.source.kind) << ")\n";
    const auto& match = titles.match;
    // Refused entries come before the verdict is looked at, so they are shown even when another
    // release was chosen.
    PrintRefusedLines(out, titles);
    if (match.verdict == MatchVerdict::kNone) {
        out << "  no match      " << VisibleText(match.reason) << '\n';
        return;
    }
    if (match.verdict == MatchVerdict::kSeveral) {
        out << "  " << match.candidates.size() << " releases match:\n";
        for (std::size_t n = 0; n < match.candidates.size(); ++n) {
            PrintCandidateLine(out, titles, n);
        }
        out << "  pick one with --release "
            << (titles.origin == TitleOrigin::kCddb ? "CATEGORY/DISCID" : "MBID") << '\n';
        return;
    }
    // Only a chosen verdict gets this far, and it needs at least one candidate: front is undefined
    // on an empty list.
    const titles::Candidate& c = match.candidates.front();
    const titles::Release& release = titles.source.releases[c.release];
    out << "  matched by    " << MatchedByName(c.by) << '\n'
        << "  release       " << VisibleText(release.title) << '\n'
        << "  artist        " << VisibleText(titles::CreditText(release.artist)) << '\n'
        << "  date          " << OrDash(release.date) << '\n'
        << "  country       " << OrDash(release.country) << '\n'
        << "  " << (titles.origin == TitleOrigin::kCddb ? "entry         " : "MBID          ")
        << OrDash(release.id) << '\n'
        << "  medium        " << MediumText(release, c) << ", "
        << release.media[c.medium].trackCount << " tracks\n";
    const auto& tracks = release.media[c.medium].tracks;
    if (tracks.empty()) {
        out << "  no track titles in the file\n";
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // The number is the title's place in the list, counted from 1. Padding to 14 characters
        // lines the text up with the rows above, whose labels have the same width: "title 3" gets
        // seven spaces.
        std::string label = "title " + std::to_string(i + 1);
        label.resize(14, ' ');
        out << "  " << label << VisibleText(titles::ShownTrackTitle(release, tracks[i])) << '\n';
    }
}

}  // namespace

// Answers true once a release is picked, with the match reduced to it. An empty answer or a failed
// read answers false and leaves the match untouched, still with several candidates. Other input
// only repeats the question, without listing the releases again.
bool ChooseAtTerminal(std::ostream& out, DiscTitles& titles) {
    auto& candidates = titles.match.candidates;
    std::ostringstream lines;
    lines << candidates.size() << " releases match the disc:\n";
    for (std::size_t n = 0; n < candidates.size(); ++n) {
        PrintCandidateLine(lines, titles, n);
    }
    out << Utf8ToSystemText(lines.str());
    for (;;) {
        // The prompt ends without a newline, so it is flushed to be on screen before the read
        // waits.
        out << "which one? 1 to " << candidates.size() << ", or Enter for none: " << std::flush;
        std::string answer;
        if (!ReadTerminalLine(answer) || answer.empty()) {
            return false;
        }
        std::uint64_t number = 0;
        // The accepted range is 1 to the number of candidates, which keeps number - 1 a valid
        // index: with three releases, "3" takes element 2 and "4" is asked again.
        if (cdafields::ReadWholeNumber(answer, 1, candidates.size(), number)) {
            // The braces make a separate copy of the candidate before the vector's contents are
            // replaced. Its index still holds, because the source's releases are not touched. The
            // verdict has to change along with the list, or the table and the JSON would go on
            // reporting several releases.
            candidates = {candidates[number - 1]};
            titles.match.verdict = MatchVerdict::kChosen;
            return true;
        }
        out << "that is not one of the releases: type a number from 1 to " << candidates.size()
            << '\n';
    }
}

void PrintTitlesTable(std::ostream& out, const DiscTitles& titles) {
    std::ostringstream lines;
    PrintTitlesLines(lines, titles);
    out << Utf8ToSystemText(lines.str());
}

// Releases are listed whatever the verdict, but tracks are filled only for a chosen one; otherwise
// "tracks" is an empty array. Read "verdict" to tell that from a chosen release whose medium has
// no track titles.
Json TitlesObject(const DiscTitles& titles) {
    const auto& match = titles.match;
    Json releases = Json::array();
    for (const titles::Candidate& c : match.candidates) {
        releases.push_back(ReleaseObject(titles, titles.source.releases[c.release], c));
    }
    Json refused = Json::array();
    for (const titles::RefusedCandidate& r : match.refused) {
        const titles::Release& release = titles.source.releases[r.release];
        refused.push_back(
            {{"entry", JsonTextOrNull(release.id, TextKind::kUtf8)},
             {"title", JsonText(release.title, TextKind::kUtf8)},
             {"artist", JsonText(titles::CreditText(release.artist), TextKind::kUtf8)},
             {"why", JsonText(r.why, TextKind::kUtf8)}});
    }
    Json tracks = Json::array();
    if (match.verdict == MatchVerdict::kChosen) {
        const titles::Candidate& c = match.candidates.front();
        const titles::Release& release = titles.source.releases[c.release];
        const auto& chosen = release.media[c.medium].tracks;
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            // "title" is the track's title as the source gives it, while "shown" is the form the
            // table prints, which is worked out from the release as well.
            tracks.push_back(
                {{"track", i + 1},
                 {"title", JsonText(chosen[i].title, TextKind::kUtf8)},
                 {"artist", JsonTextOrNull(titles::CreditText(chosen[i].artist), TextKind::kUtf8)},
                 {"shown",
                  JsonText(titles::ShownTrackTitle(release, chosen[i]), TextKind::kUtf8)}});
        }
    }
    // The file name is marked as system text and the titles as UTF-8, because they come from
    // different places and need different handling on the way into JSON.
    return {{"file", JsonText(titles.file, TextKind::kSystem)},
            {"format", FormatName(titles.source.kind)},
            {"verdict", OutcomeWord(TitlesOutcome(titles))},
            {"reason", JsonTextOrNull(match.reason, TextKind::kUtf8)},
            {"releases", releases},
            {"tracks", tracks},
            {"source", OriginWord(titles.origin)},
            {"not_matching", refused}};
}

}  // namespace cdainfo
