// cdainfo: a command-line host for the plugin. It loads the library as a file manager would
// and prints every field, in every unit, of the track files it is given. It writes only when
// asked to fill the CD player database (--fill).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "command_line/elevation.h"
#include "command_line/options.h"
#include "command_line/own_console.h"
#include "disc_command/database_fill.h"
#include "disc_command/disc_command.h"
#include "disc_command/disc_lines.h"
#include "lookup/service_address.h"
#include "output/say.h"
#include "output/visible_text.h"
#include "plugin_host/file_error_reason.h"
#include "plugin_host/plugin_choice.h"
#include "plugin_host/report.h"
#include "system/standard_output.h"
#include "system/system_console.h"
#include "system/system_digest.h"
#include "system/system_elevation.h"

namespace {

using cdainfo::Say;

// A refusal: its line, and the status for it.
int Refuse(const std::string& message) {
    Say(message);
    return 2;
}

int UsageError(const std::string& message) {
    return Refuse(message + " (see cdainfo --help)");
}

// A failure after a fill wrote the database must not read as if nothing was written.
void SayWhatWasWritten() {
    if (!cdainfo::WrittenDatabase().empty()) {
        Say(cdainfo::WrittenDatabase() + ": the disc's section was written all the same");
    }
}

// Standard output is where the results go: output that could not be written all is a failure.
// Flushed before any further line on standard error, so that the two keep their order.
bool FlushOutput() {
    std::cout.flush();
    if (!std::cout) {
        const int why = errno;
        Say(std::string("cannot write to standard output: ") +
            (why != 0 ? std::strerror(why) : "write error"));
        SayWhatWasWritten();
        return false;
    }
    return true;
}

int Finish(int status) {
    return FlushOutput() ? status : 2;
}

// A refusal of a run whose command line is right; with --tsv its outcome line goes last on
// standard output, as every such run's does.
int RefuseRun(const cdainfo::Options& options, const std::string& message) {
    const int status = Refuse(message);
    if (!options.tsv) {
        return status;
    }
    cdainfo::PrintOutcomeLine(std::cout, {status, "failed", cdainfo::SystemTextToUtf8(message)});
    return Finish(status);
}

// Whether a file of a folder is one a host would ask the plugin about, as its detection
// expression says: a name ending in ".cda" in any letter case and exactly 44 bytes.
bool LooksLikeTrackFile(const std::filesystem::directory_entry& entry) {
    constexpr std::uintmax_t kRecordSize = 44;
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::error_code code;
    return extension == ".cda" && entry.file_size(code) == kRecordSize && !code;
}

// A named folder stands for its files, in name order, and one without any says so on standard
// error; anything else is passed on as named, so that a missing file is reported by the plugin
// like any other. With `onlyTracks` a folder stands only for the files a host would ask about,
// and `passedOver` counts the others. A folder that cannot be listed is an error: false, with
// `error` saying which and why.
bool ExpandArguments(const std::vector<std::string>& names, bool onlyTracks,
                     std::vector<std::string>& files, int& passedOver, std::string& error) {
    namespace fs = std::filesystem;
    for (const std::string& name : names) {
        std::error_code code;
        if (!fs::is_directory(name, code)) {
            files.push_back(name);
            continue;
        }
        std::vector<std::string> inside;
        bool subfolders = false;
        fs::directory_iterator entry(name, code);
        for (; !code && entry != fs::directory_iterator(); entry.increment(code)) {
            std::error_code ignored;  // an entry that cannot be looked at is no track file
            if (!entry->is_regular_file(ignored)) {
                subfolders = subfolders || entry->is_directory(ignored);
            } else if (onlyTracks && !LooksLikeTrackFile(*entry)) {
                ++passedOver;
            } else {
                inside.push_back(entry->path().string());
            }
        }
        if (code) {
            error = name + ": cannot list the folder (" + code.message() + ")";
            return false;
        }
        if (inside.empty() && !onlyTracks) {
            Say(name + ": no files in this folder (" +
                (subfolders ? "only subfolders, which cdainfo does not read" : "it is empty") +
                ")");
        }
        std::sort(inside.begin(), inside.end());
        files.insert(files.end(), inside.begin(), inside.end());
    }
    return true;
}

// The first of the option's value, the environment variable's and the fallback that is given.
std::string FirstGiven(const std::string& option, const char* variable, const char* fallback) {
    if (!option.empty()) {
        return option;
    }
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// The web service's address and the User-Agent, from the options, the environment or the
// defaults; false, with `error` naming where the bad value came from, when one is unusable.
bool SetUpService(const cdainfo::Options& options, cdainfo::DiscOptions& disc, std::string& error) {
    namespace lookup = cdafields::lookup;
    disc.serviceAddress = FirstGiven(options.serviceAddress, "CDAFIELDS_MUSICBRAINZ_URL",
                                     lookup::kDefaultServiceAddress);
    const std::string contact = FirstGiven(options.contact, "CDAFIELDS_CONTACT", "cdafields");
    std::string why;
    if (!lookup::CheckServiceAddress(disc.serviceAddress, why)) {
        error =
            (options.serviceAddress.empty() ? "CDAFIELDS_MUSICBRAINZ_URL " : "--musicbrainz-url ") +
            disc.serviceAddress + ": " + why;
        return false;
    }
    if (!lookup::CheckContact(contact, why)) {
        error = std::string(options.contact.empty() ? "CDAFIELDS_CONTACT" : "--contact") +
                " cannot go into the User-Agent: " + why;
        return false;
    }
    disc.userAgent = lookup::UserAgent(CDAFIELDS_VERSION, contact);
    disc.timeoutSeconds = options.timeoutSeconds;
    disc.saveAnswer = options.saveAnswer;
    return true;
}

// Exit status 2 when there is no plugin to load: then a report could not be made either,
// which is what a script or an install check asks --version.
int ShowVersion(const cdainfo::Options& options) {
    std::cout << "cdainfo " << CDAFIELDS_VERSION << '\n';
    const cdainfo::PluginChoice choice = cdainfo::ChoosePlugin(options.plugin);
    std::cout << "plugin: "
              << (choice.path.empty() ? "none found" : cdainfo::VisibleText(choice.path)) << '\n';
    if (!FlushOutput()) {
        return 2;
    }
    if (choice.path.empty()) {
        return Refuse(cdainfo::NoPluginFound(choice));
    }
    std::string error;
    return cdainfo::OpenPlugin(choice.path, error) ? 0 : Refuse(error);
}

// The fill again, in a window of its own with the administrator's rights, which Windows asks
// the user for: once, since the elevated run never asks. Its exit status is the run's.
int RunAgainElevated(const std::string& chosenRelease) {
    Say("asking Windows for the administrator's rights to write the Windows folder; the fill "
        "runs again in a window of its own");
    int status = 2;
    std::string error;
    switch (cdainfo::RunElevated(
        cdainfo::ElevatedArguments(cdainfo::OwnCommandLine(), chosenRelease), status, error)) {
        case cdainfo::ElevatedRun::kRan:
            Say(std::string("the elevated fill ") +
                (status == 0 ? "wrote the titles"
                             : "ended with exit status " + std::to_string(status)));
            return status;
        case cdainfo::ElevatedRun::kDeclined:
            Say("the administrator's rights were declined; nothing written");
            return 2;
        case cdainfo::ElevatedRun::kFailed:
            break;
    }
    Say(error + "; nothing written");
    return 2;
}

int ShowReport(const cdainfo::Options& options) {
    const cdainfo::PluginChoice choice = cdainfo::ChoosePlugin(options.plugin);
    if (choice.path.empty()) {
        return RefuseRun(options, cdainfo::NoPluginFound(choice));
    }
    std::string error;
    const auto plugin = cdainfo::OpenPlugin(choice.path, error);
    if (!plugin) {
        return RefuseRun(options, error);
    }
    char expression[256] = {};
    plugin->GetDetectString(expression, sizeof expression);
    if (options.detect && !options.json) {
        std::cout << cdainfo::VisibleText(expression) << '\n';
    }

    std::vector<std::string> files;
    int passedOver = 0;
    if (!ExpandArguments(options.names, options.disc, files, passedOver, error)) {
        return RefuseRun(options, error);
    }
    if (options.disc) {
        cdainfo::DiscOptions disc;
        disc.json = options.json;
        disc.tsv = options.tsv;
        disc.enhanced = options.enhanced;
        disc.from = options.from;
        disc.release = options.release;
        disc.force = options.force;
        disc.fill = options.fill;
        disc.fillOptions = {options.database, options.replace, options.dryRun};
        disc.pluginPath = choice.path;
        disc.passedOver = passedOver;
        disc.musicBrainz = options.musicBrainz;
        if (options.musicBrainz && !SetUpService(options, disc, error)) {
            return RefuseRun(options, error + " (see cdainfo --help)");
        }
        const cdafields::disc::DigestServices* digest = cdainfo::PlatformDigest(error);
        if (digest == nullptr) {
            return RefuseRun(options, error);
        }
        // With --tsv or --json a script reads the output: it chooses among releases itself.
        const cdainfo::ConsoleFacts console = cdainfo::CurrentConsole();
        disc.askRelease =
            !options.json && !options.tsv && console.inputIsTerminal && console.outputIsTerminal;
        cdainfo::DiscRun run;
        const int status =
            Finish(cdainfo::RunDiscCommand(*plugin, files, disc, *digest, std::cout, run));
        if (!cdainfo::ShouldAskForElevation(options, run.folderDenied, cdainfo::SystemCanElevate(),
                                            cdainfo::ProcessIsElevated())) {
            return status;
        }
        return RunAgainElevated(run.chosenRelease);
    }
    const std::vector<cdainfo::Column> columns = cdainfo::WalkCatalogue(*plugin);
    std::vector<cdainfo::FileReport> reports;
    for (const std::string& file : files) {
        reports.push_back(cdainfo::QueryFile(*plugin, columns, file));
    }
    if (options.json && options.detect) {
        cdainfo::PrintJsonWithDetectString(std::cout, expression, columns, reports);
    } else if (options.json) {
        cdainfo::PrintJson(std::cout, columns, reports);
    } else {
        cdainfo::PrintTable(std::cout, columns, reports);
    }
    if (!FlushOutput()) {
        return 2;
    }
    bool anyFileError = false;
    for (const cdainfo::FileReport& report : reports) {
        if (report.fileError) {
            const std::string shown = report.file.empty() ? "\"\"" : report.file;
            Say(shown + ": " + cdainfo::FileErrorReason(report.file));
            anyFileError = true;
        }
    }
    return anyFileError ? 1 : 0;
}

// `options` is left as it was until the command line is found right.
int Run(int argc, char** argv, cdainfo::Options& options) {
    cdainfo::Options parsed;
    std::string error;
    if (!cdainfo::ParseOptions(argc, argv, parsed, error)) {
        return UsageError(error);
    }
    options = std::move(parsed);
    switch (options.mode) {
        case cdainfo::Mode::Help:
            std::cout << cdainfo::UsageText();
            return Finish(0);
        case cdainfo::Mode::Version:
            return ShowVersion(options);
        case cdainfo::Mode::Report:
            break;
    }
    return ShowReport(options);
}

}  // namespace

// Memory the system will not give ends the run with a line and the status of a refusal, never
// with an abort; once the command line is right, as any refusal of the run, with --tsv's
// outcome line too. By then what ran out is given back, so the few lines have room.
int main(int argc, char** argv) {
    cdainfo::BufferStandardOutput();
    cdainfo::Options options;
    int status = 2;
    try {
        status = Run(argc, argv, options);
    } catch (const std::bad_alloc&) {
        status = RefuseRun(options, "out of memory");
        SayWhatWasWritten();
    }
    // Started from a button, the window closes with cdainfo: the words stay until a key.
    if (cdainfo::OwnsItsConsole(cdainfo::CurrentConsole())) {
        std::cout << "\npress a key to close this window" << std::flush;
        cdainfo::WaitForKey();
    }
    return status;
}
