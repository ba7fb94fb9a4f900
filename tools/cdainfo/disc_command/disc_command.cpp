#include "disc_command/disc_command.h"

#include <optional>

#include "disc/attach_address.h"
#include "disc/disc_checks.h"
#include "disc/disc_grouping.h"
#include "disc/freedb_id.h"
#include "disc/musicbrainz_id.h"
#include "disc_command/disc_report.h"
#include "disc_command/disc_titles.h"
#include "disc_command/disc_tracks.h"
#include "lookup/musicbrainz_client.h"
#include "plugin_host/file_error_reason.h"
#include "plugin_host/say.h"
#include "system/service_transport.h"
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

// The disc's titles from the web service, in `found`; false, with the reason said, when the
// service could not be asked or did not answer.
bool LookUpTitles(const DiscReport& report, const DiscOptions& options, DiscTitles& found) {
    TransportSettings settings;
    settings.userAgent = options.userAgent;
    settings.timeoutSeconds = options.timeoutSeconds;
    settings.allowPlainHttp = true;  // only the address the user named can be http://
    std::string error;
    const auto transport = MakeTransport(settings, error);
    if (!transport) {
        Say(error);
        return false;
    }
    cdafields::lookup::MusicBrainzClient client(options.serviceAddress, *transport, SystemClock(),
                                                options.timeoutSeconds * 1000);
    cdafields::lookup::LookupResult result = client.LookUpDisc(report.toc, report.musicBrainzId);
    if (!result.error.empty()) {
        Say(result.error);
        return false;
    }
    found.file = result.address;
    found.source = std::move(result.source);
    return true;
}

// Files a host would not ask about are none of the command's business: counted, not judged.
std::string PassedOverLine(int count) {
    return std::to_string(count) + (count == 1 ? " file" : " files") +
           " of the folders passed over: not named *.cda or not 44 bytes long";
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
            Say(error);
            return 2;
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
    for (const disc::DiscFiles& discFiles : disc::GroupBySerial(tracks)) {
        reports.push_back(Identify(plugin, discFiles, options, digest, digestFailed));
        allIdentified = allIdentified && reports.back().fault.empty();
    }
    if ((found || options.musicBrainz) && reports.size() > 1) {
        Say(std::string(found ? "--from" : "--musicbrainz") +
            " takes the titles of one disc; the files make " + std::to_string(reports.size()));
        return 2;
    }
    if (options.musicBrainz && !reports.empty() && reports.front().fault.empty()) {
        found.emplace();
        if (!LookUpTitles(reports.front(), options, *found)) {
            return 2;
        }
    }
    const bool matched = found && !reports.empty() && reports.front().fault.empty();
    if (matched) {
        const DiscReport& report = reports.front();
        const titles::DiscIdentity identity{report.toc, report.musicBrainzId, report.freedbId};
        found->match = titles::MatchDisc(found->source, identity, {options.release, options.force});
        if (options.askRelease && found->match.verdict == titles::MatchVerdict::kSeveral &&
            ChooseAtTerminal(out, *found)) {
            const titles::Candidate& chosen = found->match.candidates.front();
            run.chosenRelease = found->source.releases[chosen.release].id;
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
    } else {
        PrintDiscTable(out, reports, problems);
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
    if (digestFailed) {
        return 2;
    }
    if (matched && TitlesStatus(*found) != 0) {
        return TitlesStatus(*found);
    }
    if (fill) {
        return fill->status;  // a section written is what was asked, whatever else was named
    }
    return allIdentified && problems.empty() && !reports.empty() ? 0 : 1;
}

}  // namespace cdainfo
