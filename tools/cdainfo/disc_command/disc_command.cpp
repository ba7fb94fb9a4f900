#include "disc_command/disc_command.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "disc/attach_address.h"
#include "disc/disc_checks.h"
#include "disc/disc_grouping.h"
#include "disc/freedb_id.h"
#include "disc/musicbrainz_id.h"
#include "disc_command/disc_lines.h"
#include "disc_command/disc_report.h"
#include "disc_command/disc_titles.h"
#include "disc_command/disc_tracks.h"
#include "lookup/musicbrainz_client.h"
#include "output/say.h"
#include "plugin_host/file_error_reason.h"
#include "system/service_transport.h"
#include "system/system_text.h"
#include "titles/release_section.h"

namespace cdainfo {

namespace {

namespace disc = cdafields::disc;

namespace titles = cdafields::titles;

DiscReport Identify(const PluginLibrary& plugin, const disc::DiscFiles& files,
                    const DiscOptions& options, const disc::DigestServices& digest,
                    bool& digestFailed) {
    DiscReport report;
    report.serial = files.serial;
    report.tracks = files.tracks;
    const disc::DiscVerdict verdict = disc::CheckDisc(files, options.enhanced);
    if (!verdict.fault.empty()) {
        report.fault = verdict.fault;
        return report;
    }
    if (!disc::MusicBrainzId(verdict.toc, digest, report.musicBrainzId)) {
        report.fault = "the hash library failed";
        digestFailed = true;
        return report;
    }
    report.whole = verdict.whole;
    report.toc = verdict.toc;
    report.enhanced = options.enhanced;
    report.dataTrackOffset = verdict.dataTrackOffset;
    if (!options.enhanced) {
        report.freedbId = disc::FreedbIdText(verdict.toc);
    }
    report.attachAddress = disc::AttachAddress(verdict.toc, report.musicBrainzId);
    report.database = ReadDatabaseEntry(plugin, files.tracks.front().file);
    return report;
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

// The disc's titles from the web service, in `found`; false, with `error` saying why, when the
// service could not be asked or did not answer.
bool LookUpTitles(const DiscReport& report, const DiscOptions& options, DiscTitles& found,
                  std::string& error) {
    TransportSettings settings;
    settings.userAgent = options.userAgent;
    settings.timeoutSeconds = options.timeoutSeconds;
    settings.allowPlainHttp = true;  // only the address the user named can be http://
    const auto transport = MakeTransport(settings, error);
    if (!transport) {
        return false;
    }
    cdafields::lookup::MusicBrainzClient client(options.serviceAddress, *transport, SystemClock(),
                                                options.timeoutSeconds * 1000);
    cdafields::lookup::LookupResult result = client.LookUpDisc(report.toc, report.musicBrainzId);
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

// Names of one file (a folder and a file of it named, "./" in a path, a link): the same
// device and file number, as the system tells.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code code;
    return a == b || std::filesystem::equivalent(a, b, code);
}

// Files a host would not ask about are none of the command's business: counted, not judged.
std::string PassedOverLine(int count) {
    return std::to_string(count) + (count == 1 ? " file" : " files") +
           " of the folders passed over: not named *.cda or not 44 bytes long";
}

// A run that ends before its report: `message` said, and with --tsv the outcome line.
int Failure(const std::string& message, const DiscOptions& options, std::ostream& out) {
    Say(message);
    if (options.tsv) {
        PrintOutcomeLine(out, {2, "failed", SystemTextToUtf8(message)});
    }
    return 2;
}

// Why no disc was identified: the first disc's fault, the first file that is no track, or
// that there were none.
std::string NotIdentified(const std::vector<DiscReport>& reports,
                          const std::vector<FileProblem>& problems, int passedOver) {
    if (!reports.empty() && !reports.front().fault.empty()) {
        return reports.front().fault;
    }
    if (!problems.empty()) {
        return SystemTextToUtf8(problems.front().file + ": " + problems.front().problem);
    }
    return passedOver > 0 ? "no track files; " + PassedOverLine(passedOver) : "no track files";
}

// What the run came to, as the outcome line of --tsv says it.
Outcome RunOutcome(int status, const std::vector<DiscReport>& reports,
                   const std::vector<FileProblem>& problems, const std::optional<DiscTitles>& found,
                   bool matched, const std::optional<FillResult>& fill,
                   const DiscOptions& options) {
    if (!matched) {  // status 2 here is the hash library's failure, which the disc's fault says
        return {status, status == 2 ? "failed" : "unidentified",
                NotIdentified(reports, problems, options.passedOver)};
    }
    switch (found->match.verdict) {
        case cdafields::titles::MatchVerdict::kSeveral:
            return {status, "several", ""};
        case cdafields::titles::MatchVerdict::kNone:
            return {status, "none", found->match.reason};
        case cdafields::titles::MatchVerdict::kChosen:
            break;
    }
    if (!fill) {
        return {status, "chosen", ""};
    }
    const std::string database = SystemTextToUtf8(fill->database);
    if (fill->status == 0) {
        const bool added = fill->outcome == "added";
        if (options.fillOptions.dryRun) {
            return {status, added ? "would-add" : "would-replace", database};
        }
        return {status, added ? "added" : "replaced", database};
    }
    if (fill->outcome == "exists") {
        return {status, "exists", database};
    }
    return {status, fill->status == 5 ? "busy" : "failed", fill->why};
}

}  // namespace

int RunDiscCommand(const PluginLibrary& plugin, const std::vector<std::string>& files,
                   const DiscOptions& options, const disc::DigestServices& digest,
                   std::ostream& out, DiscRun& run) {
    std::optional<DiscTitles> found;
    if (!options.from.empty()) {
        std::string error;
        found.emplace();
        found->file = options.from;
        if (!LoadTitleFile(options.from, found->source, error)) {
            return Failure(error, options, out);
        }
    }
    std::vector<disc::DiscTrack> tracks;
    std::vector<FileProblem> problems;
    for (const std::string& file : files) {
        disc::DiscTrack track;
        if (!ReadDiscTrack(plugin, file, track)) {
            problems.push_back({file, FileErrorReason(file)});
        } else if (std::string why = disc::NotATrack(track); !why.empty()) {
            problems.push_back({file, why});
        } else {
            tracks.push_back(track);
        }
    }
    std::vector<DiscReport> reports;
    bool digestFailed = false;
    bool allIdentified = true;
    for (const disc::DiscFiles& discFiles : disc::GroupBySerial(tracks, SameFile)) {
        reports.push_back(Identify(plugin, discFiles, options, digest, digestFailed));
        allIdentified = allIdentified && reports.back().fault.empty();
    }
    if ((found || options.musicBrainz) && reports.size() > 1) {
        return Failure(std::string(found ? "--from" : "--musicbrainz") +
                           " takes the titles of one disc; the files make " +
                           std::to_string(reports.size()) +
                           ": put each disc's track files in a folder of its own and give "
                           "that folder, or name the files of one disc",
                       options, out);
    }
    if (options.musicBrainz && !reports.empty() && reports.front().fault.empty()) {
        found.emplace();
        std::string error;
        if (!LookUpTitles(reports.front(), options, *found, error)) {
            return Failure(error, options, out);
        }
    }
    const bool matched = found && !reports.empty() && reports.front().fault.empty();
    bool reportShown = false;
    if (matched) {
        const DiscReport& report = reports.front();
        const titles::DiscIdentity identity{report.toc, report.musicBrainzId, report.freedbId};
        found->match = titles::MatchDisc(found->source, identity, {options.release, options.force});
        if (options.askRelease && found->match.verdict == titles::MatchVerdict::kSeveral) {
            // The question is which release is this disc's: the disc comes first.
            PrintDiscTable(out, reports, problems);
            reportShown = true;
            if (ChooseAtTerminal(out, *found)) {
                const titles::Candidate& chosen = found->match.candidates.front();
                run.chosenRelease = found->source.releases[chosen.release].id;
            }
        }
    }
    std::optional<FillResult> fill;
    if (options.fill && matched && TitlesStatus(*found) == 0) {
        const titles::Candidate& chosen = found->match.candidates.front();
        const titles::Release& release = found->source.releases[chosen.release];
        const auto section =
            titles::SectionOfRelease(reports.front().serial, reports.front().tracks.size(), release,
                                     release.media[chosen.medium]);
        fill = FillDatabase(section, options.fillOptions, options.pluginPath);
        run.folderDenied = fill->folderDenied;
    }
    const bool dryRun = options.fillOptions.dryRun;
    if (options.json) {
        Json document = DiscDocument(reports, problems);
        document["passed_over"] = options.passedOver;
        if (found) {
            document["titles"] = matched ? TitlesObject(*found) : Json();
            if (options.fill) {
                document["fill"] = fill ? FillObject(*fill, dryRun) : Json();
            }
        }
        WriteJson(out, document);
    } else if (options.tsv) {
        if (matched) {
            PrintReleaseLines(out, *found);
        }
    } else {
        if (!reportShown) {
            PrintDiscTable(out, reports, problems);
        }
        if (matched) {
            PrintTitlesTable(out, *found);
        }
        if (fill) {
            PrintFillTable(out, *fill, dryRun);
        }
        if (reports.empty() && problems.empty()) {
            out << "no track files\n";
        }
        if (options.passedOver > 0) {
            out << PassedOverLine(options.passedOver) << '\n';
        }
    }
    int status = allIdentified && problems.empty() && !reports.empty() ? 0 : 1;
    if (digestFailed) {
        status = 2;
    } else if (matched && TitlesStatus(*found) != 0) {
        status = TitlesStatus(*found);
    } else if (fill) {
        status = fill->status;  // a section written is what was asked, whatever else was named
    }
    if (options.tsv) {
        PrintOutcomeLine(out, RunOutcome(status, reports, problems, found, matched, fill, options));
    }
    return status;
}

}  // namespace cdainfo
