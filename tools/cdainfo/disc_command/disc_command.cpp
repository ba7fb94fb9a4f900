#include "disc_command/disc_command.h"

#include <filesystem>
#include <optional>

#include "disc/attach_address.h"
#include "disc/disc_checks.h"
#include "disc/disc_grouping.h"
#include "disc/freedb_id.h"
#include "disc/musicbrainz_id.h"
#include "disc_command/database_fill.h"
#include "disc_command/disc_lines.h"
#include "disc_command/disc_report.h"
#include "disc_command/disc_titles.h"
#include "disc_command/disc_tracks.h"
#include "disc_command/title_lookup.h"
#include "output/say.h"
#include "plugin_host/file_error_reason.h"
#include "system/system_console.h"
#include "system/system_digest.h"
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
    const int status = OutcomeStatus(RunOutcome::kFailed);
    if (options.tsv) {
        PrintOutcomeLine(out, {RunOutcome::kFailed, status, SystemTextToUtf8(message)});
    }
    return status;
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

// What the run came to, as the outcome line of --tsv says it, with the run's status.
RunEnd EndOf(int status, const std::vector<DiscReport>& reports,
             const std::vector<FileProblem>& problems, const std::optional<DiscTitles>& found,
             bool matched, const std::optional<FillResult>& fill, int passedOver) {
    if (!matched) {  // status 2 here is the hash library's failure, which the disc's fault says
        return {status == 2 ? RunOutcome::kFailed : RunOutcome::kUnidentified, status,
                NotIdentified(reports, problems, passedOver)};
    }
    if (!fill) {
        const RunOutcome outcome = TitlesOutcome(*found);
        return {outcome, status, outcome == RunOutcome::kNone ? found->match.reason : ""};
    }
    // A fill that wrote, would write or found the disc's section names the database.
    const bool named = fill->status == 0 || fill->outcome == RunOutcome::kExists;
    return {fill->outcome, status, named ? SystemTextToUtf8(fill->database) : fill->why};
}

}  // namespace

int RunDiscCommand(const PluginLibrary& plugin, const std::string& pluginPath,
                   const NamedFiles& named, const DiscOptions& options, std::ostream& out,
                   DiscRun& run) {
    std::string error;
    ServiceSetting service;
    if (options.musicBrainz && !SetUpService(options, service, error)) {
        return Failure(error + " (see cdainfo --help)", options, out);
    }
    const disc::DigestServices* digest = PlatformDigest(error);
    if (digest == nullptr) {
        return Failure(error, options, out);
    }
    std::optional<DiscTitles> found;
    if (!options.from.empty()) {
        found.emplace();
        found->file = options.from;
        if (!LoadTitleFile(options.from, found->source, error)) {
            return Failure(error, options, out);
        }
    }
    std::vector<disc::DiscTrack> tracks;
    std::vector<FileProblem> problems;
    for (const std::string& file : named.files) {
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
        reports.push_back(Identify(plugin, discFiles, options, *digest, digestFailed));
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
        if (!LookUpTitles(reports.front(), options, service, *found, error)) {
            return Failure(error, options, out);
        }
    }
    const bool matched = found && !reports.empty() && reports.front().fault.empty();
    bool reportShown = false;
    if (matched) {
        const DiscReport& report = reports.front();
        const titles::DiscIdentity identity{report.toc, report.musicBrainzId, report.freedbId};
        found->match = titles::MatchDisc(found->source, identity, {options.release, options.force});
        // With --tsv or --json a script reads the output: it chooses among releases itself.
        const ConsoleFacts console = CurrentConsole();
        const bool askRelease =
            !options.json && !options.tsv && console.inputIsTerminal && console.outputIsTerminal;
        if (askRelease && found->match.verdict == titles::MatchVerdict::kSeveral) {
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
    if (options.fill && matched && TitlesOutcome(*found) == RunOutcome::kChosen) {
        const titles::Candidate& chosen = found->match.candidates.front();
        const titles::Release& release = found->source.releases[chosen.release];
        const auto section =
            titles::SectionOfRelease(reports.front().serial, reports.front().tracks.size(), release,
                                     release.media[chosen.medium]);
        fill = FillDatabase(section, options, pluginPath);
        run.folderDenied = fill->folderDenied;
        if (fill->written) {
            run.writtenDatabase = fill->database;
        }
    }
    if (options.json) {
        Json document = DiscDocument(reports, problems);
        document["passed_over"] = named.passedOver;
        if (found) {
            document["titles"] = matched ? TitlesObject(*found) : Json();
            if (options.fill) {
                document["fill"] = fill ? FillObject(*fill, options.dryRun) : Json();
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
            PrintFillTable(out, *fill, options.dryRun);
        }
        if (reports.empty() && problems.empty()) {
            out << "no track files\n";
        }
        if (named.passedOver > 0) {
            out << PassedOverLine(named.passedOver) << '\n';
        }
    }
    int status = allIdentified && problems.empty() && !reports.empty() ? 0 : 1;
    if (digestFailed) {
        status = 2;
    } else if (matched && TitlesOutcome(*found) != RunOutcome::kChosen) {
        status = OutcomeStatus(TitlesOutcome(*found));
    } else if (fill) {
        status = fill->status;  // a section written is what was asked, whatever else was named
    }
    if (options.tsv) {
        PrintOutcomeLine(out,
                         EndOf(status, reports, problems, found, matched, fill, named.passedOver));
    }
    return status;
}

}  // namespace cdainfo
