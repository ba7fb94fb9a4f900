// cdainfo: a command-line host for the plugin. It loads the library as a file manager would
// and prints every field, in every unit, of the track files it is given. It writes only when
// asked to fill the CD player database (--fill).
#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "command_line/elevation.h"
#include "command_line/options.h"
#include "command_line/own_console.h"
#include "disc_command/disc_command.h"
#include "disc_command/disc_lines.h"
#include "output/say.h"
#include "output/visible_text.h"
#include "plugin_host/named_files.h"
#include "plugin_host/plugin_choice.h"
#include "plugin_host/report.h"
#include "plugin_host/report_print.h"
#include "system/standard_output.h"
#include "system/system_console.h"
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
void SayWhatWasWritten(const cdainfo::DiscRun& run) {
    if (!run.writtenDatabase.empty()) {
        Say(run.writtenDatabase + ": the disc's section was written all the same");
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
        return false;
    }
    return true;
}

// A refusal of a run whose command line is right; with --tsv its outcome line goes last on
// standard output, as every such run's does.
int RefuseRun(const cdainfo::Options& options, const std::string& message) {
    const int status = Refuse(message);
    if (!options.tsv) {
        return status;
    }
    cdainfo::PrintOutcomeLine(
        std::cout, {cdainfo::RunOutcome::kFailed, status, cdainfo::SystemTextToUtf8(message)});
    return FlushOutput() ? status : 2;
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

// What every report begins with: the plugin loaded (from `path`), its detection expression
// shown when asked, and the files named (with `onlyTracks`, those a host would ask about).
// Null, with `error` saying why, when there is no plugin to load or a folder cannot be listed.
std::unique_ptr<cdainfo::PluginLibrary> OpenRun(const cdainfo::Options& options, bool onlyTracks,
                                                std::string& path, cdainfo::NamedFiles& named,
                                                std::string& error) {
    auto plugin = cdainfo::LoadChosenPlugin(options.plugin, path, error);
    if (plugin && options.detect && !options.json) {
        std::cout << cdainfo::VisibleText(cdainfo::DetectString(*plugin)) << '\n';
    }
    if (!plugin || !cdainfo::ExpandArguments(options.names, onlyTracks, named, error)) {
        return nullptr;
    }
    return plugin;
}

// Every field, in every unit, of the files named: exit status 1 when one gives FileError, said
// with why on standard error.
int ShowReport(const cdainfo::Options& options) {
    std::string path, error;
    cdainfo::NamedFiles named;
    const auto plugin = OpenRun(options, false, path, named, error);
    if (!plugin) {
        return Refuse(error);
    }
    const cdainfo::FieldsReport report = cdainfo::QueryFiles(*plugin, named.files);
    cdainfo::PrintReport(std::cout, report, options.json, options.detect);
    return FlushOutput() ? cdainfo::SayFileErrors(report) : 2;
}

// The discs the files make, with their titles and the fill when asked.
int RunDisc(const cdainfo::Options& options, cdainfo::DiscRun& run) {
    std::string path, error;
    cdainfo::NamedFiles named;
    const auto plugin = OpenRun(options, true, path, named, error);
    if (!plugin) {
        return RefuseRun(options, error);
    }
    int status = cdainfo::RunDiscCommand(*plugin, path, named, options, std::cout, run);
    if (!FlushOutput()) {
        SayWhatWasWritten(run);
        status = 2;
    }
    if (!cdainfo::ShouldAskForElevation(options, run.folderDenied, cdainfo::SystemCanElevate(),
                                        cdainfo::ProcessIsElevated())) {
        return status;
    }
    return RunAgainElevated(run.chosenRelease);
}

// `options` and `run` are left as they were until the command line is found right.
int Run(int argc, char** argv, cdainfo::Options& options, cdainfo::DiscRun& run) {
    cdainfo::Options parsed;
    std::string error;
    if (!cdainfo::ParseOptions(argc, argv, parsed, error)) {
        return UsageError(error);
    }
    options = std::move(parsed);
    switch (options.mode) {
        case cdainfo::Mode::Help:
            std::cout << cdainfo::UsageText();
            return FlushOutput() ? 0 : 2;
        case cdainfo::Mode::Version:
            return ShowVersion(options);
        case cdainfo::Mode::Report:
            break;
    }
    return options.disc ? RunDisc(options, run) : ShowReport(options);
}

}  // namespace

// Memory the system will not give ends the run with a line and the status of a refusal, never
// with an abort; once the command line is right, as any refusal of the run, with --tsv's
// outcome line too. By then what ran out is given back, so the few lines have room.
int main(int argc, char** argv) {
    cdainfo::BufferStandardOutput();
    cdainfo::Options options;
    cdainfo::DiscRun run;
    int status = 2;
    try {
        status = Run(argc, argv, options, run);
    } catch (const std::bad_alloc&) {
        status = RefuseRun(options, "out of memory");
        SayWhatWasWritten(run);
    }
    // Started from a button, the window closes with cdainfo: the words stay until a key.
    if (cdainfo::OwnsItsConsole(cdainfo::CurrentConsole())) {
        std::cout << "\npress a key to close this window" << std::flush;
        cdainfo::WaitForKey();
    }
    return status;
}
