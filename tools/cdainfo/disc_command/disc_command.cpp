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

// What the run found and did, step by step.
struct Findings {
    std::vector<DiscReport> reports;
    std::vector<FileProblem> problems;
    int passedOver = 0;
    bool digestFailed = false;
    bool allIdentified = true;
    std::optional<DiscTitles> found;  // the titles of --from or the service
    bool matched = false;             // the titles were matched against the one disc
    bool reportShown = false;         // the disc's table came before the terminal's question
    std::optional<FillResult> fill;
};

// Each file read through the plugin, the tracks sorted into discs and each disc identified.
void ReadDiscs(const PluginLibrary& plugin, const NamedFiles& named, const DiscOptions& options,
               const disc::DigestServices& digest, Findings& findings) {
    std::vector<disc::DiscTrack> tracks;
    for (const std::string& file : named.files) {
        disc::DiscTrack track;
        if (!ReadDiscTrack(plugin, file, track)) {
            findings.problems.push_back({file, FileErrorReason(file)});
        } else if (std::string why = disc::NotATrack(track); !why.empty()) {
            findings.problems.push_back({file, why});
        } else {
            tracks.push_back(track);
        }
    }
    for (const disc::DiscFiles& discFiles : disc::GroupBySerial(tracks, SameFile)) {
        findings.reports.push_back(
            Identify(plugin, discFiles, options, digest, findings.digestFailed));
        findings.allIdentified = findings.allIdentified && findings.reports.back().fault.empty();
    }
}

// The titles matched against the disc; at a terminal, several releases shown after the disc
// and one asked for.
void MatchTitles(const DiscOptions& options, std::ostream& out, Findings& findings, DiscRun& run) {
    findings.matched =
        findings.found && !findings.reports.empty() && findings.reports.front().fault.empty();
    if (!findings.matched) {
        return;
    }
    DiscTitles& found = *findings.found;
    const DiscReport& report = findings.reports.front();
    const titles::DiscIdentity identity{report.toc, report.musicBrainzId, report.freedbId};
    found.match = titles::MatchDisc(found.source, identity, {options.release, options.force});
    // With --tsv or --json a script reads the output: it chooses among releases itself.
    const ConsoleFacts console = CurrentConsole();
    const bool askRelease =
        !options.json && !options.tsv && console.inputIsTerminal && console.outputIsTerminal;
    if (askRelease && found.match.verdict == titles::MatchVerdict::kSeveral) {
        // The question is which release is this disc's: the disc comes first.
        PrintDiscTable(out, findings.reports, findings.problems);
        findings.reportShown = true;
        if (ChooseAtTerminal(out, found)) {
            const titles::Candidate& chosen = found.match.candidates.front();
            run.chosenRelease = found.source.releases[chosen.release].id;
        }
    }
}

// The CDDB service asked, for a disc MusicBrainz has no release for when it was asked first;
// its entries are the titles unless it has none for the disc, which then has neither. The
// entry taken is what --save-answer keeps.
bool AskCddb(TitleLookup& services, const DiscOptions& options, std::ostream& out,
             Findings& findings, DiscRun& run, std::string& error) {
    DiscTitles asked;
    if (!services.AskCddb(findings.reports.front(), asked, error)) {
        return false;
    }
    if (findings.found && asked.source.releases.empty()) {
        std::string& reason = findings.found->match.reason;
        reason = "the CDDB service has no entry for the disc's freedb ID " +
                 findings.reports.front().freedbId + "; MusicBrainz: " + reason;
        return true;
    }
    findings.found = std::move(asked);
    MatchTitles(options, out, findings, run);
    const DiscTitles& found = *findings.found;
    if (options.saveAnswer.empty() || TitlesOutcome(found) != RunOutcome::kChosen) {
        return true;
    }
    return SaveAnswer(options.saveAnswer, found.entries[found.match.candidates.front().release],
                      error);
}

// The chosen release written as the disc's section, once one is chosen.
void FillTitles(const DiscOptions& options, const std::string& pluginPath, Findings& findings,
                DiscRun& run) {
    if (!findings.matched || TitlesOutcome(*findings.found) != RunOutcome::kChosen) {
        return;
    }
    const DiscTitles& found = *findings.found;
    const titles::Candidate& chosen = found.match.candidates.front();
    const titles::Release& release = found.source.releases[chosen.release];
    const DiscReport& report = findings.reports.front();
    const auto section = titles::SectionOfRelease(report.serial, report.tracks.size(), release,
                                                  release.media[chosen.medium]);
    findings.fill = FillDatabase(section, options, pluginPath);
    run.folderDenied = findings.fill->folderDenied;
    if (findings.fill->written) {
        run.writtenDatabase = findings.fill->database;
    }
}

// The report: the JSON document, the lines of --tsv before the outcome, or the table.
void PrintFindings(std::ostream& out, const Findings& findings, const DiscOptions& options) {
    if (options.json) {
        Json document = DiscDocument(findings.reports, findings.problems);
        document["passed_over"] = findings.passedOver;
        if (findings.found) {
            document["titles"] = findings.matched ? TitlesObject(*findings.found) : Json();
            if (options.fill) {
                document["fill"] =
                    findings.fill ? FillObject(*findings.fill, options.dryRun) : Json();
            }
        }
        WriteJson(out, document);
        return;
    }
    if (options.tsv) {
        if (findings.matched) {
            PrintReleaseLines(out, *findings.found);
        }
        return;
    }
    if (!findings.reportShown) {
        PrintDiscTable(out, findings.reports, findings.problems);
    }
    if (findings.matched) {
        PrintTitlesTable(out, *findings.found);
    }
    if (findings.fill) {
        PrintFillTable(out, *findings.fill, options.dryRun);
    }
    if (findings.reports.empty() && findings.problems.empty()) {
        out << "no track files\n";
    }
    if (findings.passedOver > 0) {
        out << PassedOverLine(findings.passedOver) << '\n';
    }
}

// The exit status: the report's own (0 every file made part of a disc and every disc was
// identified, else 1), unless the hash library failed, the titles chose no release, or a fill
// ran: a section written is what was asked, whatever else was named.
int StatusOf(const Findings& findings) {
    if (findings.digestFailed) {
        return 2;
    }
    if (findings.matched && TitlesOutcome(*findings.found) != RunOutcome::kChosen) {
        return OutcomeStatus(TitlesOutcome(*findings.found));
    }
    if (findings.fill) {
        return findings.fill->status;
    }
    const bool whole =
        findings.allIdentified && findings.problems.empty() && !findings.reports.empty();
    return whole ? 0 : 1;
}

// Why no disc was identified: the first disc's fault, the first file that is no track, or
// that there were none.
std::string NotIdentified(const Findings& findings) {
    const auto& reports = findings.reports;
    const auto& problems = findings.problems;
    if (!reports.empty() && !reports.front().fault.empty()) {
        return reports.front().fault;
    }
    if (!problems.empty()) {
        return SystemTextToUtf8(problems.front().file + ": " + problems.front().problem);
    }
    return findings.passedOver > 0 ? "no track files; " + PassedOverLine(findings.passedOver)
                                   : "no track files";
}

// What the run came to, as the outcome line of --tsv says it, with the run's status.
RunEnd EndOf(int status, const Findings& findings) {
    // Status 2 without a match is the hash library's failure, which the disc's fault says.
    if (!findings.matched) {
        return {status == 2 ? RunOutcome::kFailed : RunOutcome::kUnidentified, status,
                NotIdentified(findings)};
    }
    const auto& fill = findings.fill;
    if (!fill) {
        const RunOutcome outcome = TitlesOutcome(*findings.found);
        return {outcome, status, outcome == RunOutcome::kNone ? findings.found->match.reason : ""};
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
    TitleLookup services;
    if ((options.musicBrainz || options.cddb) && !services.SetUp(options, error)) {
        return Failure(error + " (see cdainfo --help)", options, out);
    }
    if (options.cddb && options.enhanced && !options.musicBrainz) {
        return Failure(
            "--cddb cannot ask for an enhanced CD: the CDDB service knows a disc by "
            "its freedb ID, which counts the data track its track files do not give",
            options, out);
    }
    const disc::DigestServices* digest = PlatformDigest(error);
    if (digest == nullptr) {
        return Failure(error, options, out);
    }
    Findings findings;
    findings.passedOver = named.passedOver;
    if (!options.from.empty()) {
        findings.found.emplace();
        findings.found->file = options.from;
        if (!LoadTitleFile(options.from, findings.found->source, error)) {
            return Failure(error, options, out);
        }
    }
    ReadDiscs(plugin, named, options, *digest, findings);
    const auto& reports = findings.reports;
    if ((findings.found || options.musicBrainz || options.cddb) && reports.size() > 1) {
        return Failure(std::string(findings.found        ? "--from"
                                   : options.musicBrainz ? "--musicbrainz"
                                                         : "--cddb") +
                           " takes the titles of one disc; the files make " +
                           std::to_string(reports.size()) +
                           ": put each disc's track files in a folder of its own and give "
                           "that folder, or name the files of one disc",
                       options, out);
    }
    const bool identified = !reports.empty() && reports.front().fault.empty();
    if (options.musicBrainz && identified) {
        findings.found.emplace();
        if (!services.AskMusicBrainz(reports.front(), *findings.found, error)) {
            return Failure(error, options, out);
        }
    }
    MatchTitles(options, out, findings, run);
    if (options.cddb && identified && !options.enhanced &&
        (!findings.found || TitlesOutcome(*findings.found) == RunOutcome::kNone) &&
        !AskCddb(services, options, out, findings, run, error)) {
        return Failure(error, options, out);
    }
    if (options.fill) {
        FillTitles(options, pluginPath, findings, run);
    }
    PrintFindings(out, findings, options);
    const int status = StatusOf(findings);
    if (options.tsv) {
        PrintOutcomeLine(out, EndOf(status, findings));
    }
    return status;
}

}  // namespace cdainfo
