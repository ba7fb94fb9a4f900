// cdainfo: a command-line host for the plugin. It loads the library as a file manager would
// and prints every field, in every unit, of the track files it is given. It only reads.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "disc_command.h"
#include "platform_digest.h"
#include "plugin_library.h"
#include "report.h"

namespace {

#if defined(_WIN32)
// A set of single characters for find_first_of, not one string. The colon is in it because
// "C:name.dll" already names a drive and must not get "./" in front.
constexpr char kSeparators[] = "\\/:";
#else
constexpr char kSeparators[] = "/";
#endif

constexpr char kUsage[] =
    "usage: cdainfo [--plugin PATH] [--json] [--detect] FILE|FOLDER...\n"
    "       cdainfo --disc [--plugin PATH] [--json] [--enhanced] FILE|FOLDER...\n"
    "       cdainfo --disc --from FILE [--release MBID] [--force] [--json] [--enhanced] ...\n"
    "       cdainfo --version\n"
    "  prints every field of each track file (every file of a FOLDER, not its subfolders)\n"
    "  --plugin PATH  the plugin library to load (default: see --version)\n"
    "  --json         JSON instead of a table, always UTF-8 (U+FFFD for bytes that are not)\n"
    "  --detect       print the plugin's detection expression (with --json: in the document)\n"
    "  --version      print the version and the plugin cdainfo loads when none is named\n"
    "  --disc         sort the track files into discs and print each disc's tracks, table of\n"
    "                 contents, MusicBrainz and freedb disc IDs, MusicBrainz look-up address\n"
    "                 and CD player database entry\n"
    "  --enhanced     with --disc: an enhanced CD (a data session after the audio): the\n"
    "                 lead-out 11400 frames earlier, and no freedb ID (it counts the data track)\n"
    "  --from FILE    with --disc: the disc's titles from FILE, a MusicBrainz web-service JSON\n"
    "                 document (disc ID, TOC or release lookup) or an xmcd/CDDB entry\n"
    "  --release MBID with --from: the release to take when several match\n"
    "  --force        with --from: take titles that do not match the disc\n"
    "exit status: 0 every file read, 1 some file gave FileError, 2 usage, loading, listing\n"
    "or writing error\n"
    "  with --disc: 0 every disc identified, 1 a file could not be read or a disc not\n"
    "  identified, 2 usage, loading or listing error (or FILE of --from unreadable), 3 several\n"
    "  releases match and none was chosen, 4 FILE has nothing for the disc\n";

// Returns the status as well as printing, so that main can leave with `return UsageError(...)`.
int UsageError(const std::string& message) {
    std::cerr << "cdainfo: " << message << " (see cdainfo --help)\n";
    return 2;
}

// Standard output is where the results go: output that could not be written all is a failure.
int Finish(int status) {
    // Buffered output may fail only when it is flushed, so the stream is tested after this. A
    // failure overrides the status passed in: a run that would have ended with 0 or 1 ends with 2.
    std::cout.flush();
    if (!std::cout) {
        const int why = errno;
        std::cerr << "cdainfo: cannot write to standard output: "
                  << (why != 0 ? std::strerror(why) : "write error") << '\n';
        return 2;
    }
    return status;
}

// A named folder stands for its files, in name order; anything else is passed on as named,
// so that a missing file is reported by the plugin like any other. A folder that cannot be
// listed is an error: false, with `error` saying which and why.
bool ExpandArguments(const std::vector<std::string>& names, std::vector<std::string>& files,
                     std::string& error) {
    namespace fs = std::filesystem;
    for (const std::string& name : names) {
        std::error_code code;
        // With an error code the test does not throw; for a missing path it answers false, and the
        // name is passed on.
        if (!fs::is_directory(name, code)) {
            files.push_back(name);
            continue;
        }
        std::vector<std::string> inside;
        // If the folder cannot be opened, `code` is set and the loop is not entered; a failing
        // increment sets the same `code` and ends it. The one test after the loop covers both.
        fs::directory_iterator entry(name, code);
        for (; !code && entry != fs::directory_iterator(); entry.increment(code)) {
            std::error_code ignored;  // an entry that cannot be looked at is no track file
            if (entry->is_regular_file(ignored)) {
                inside.push_back(entry->path().string());
            }
        }
        if (code) {
            error = "cannot list the folder " + name + ": " + code.message();
            return false;
        }
        // The order in which a folder is listed is unspecified. Sorting each folder's files by
        // themselves keeps the order of the arguments: "z.cda" followed by a folder "a" gives
        // z.cda first, then the files of a. Nothing removes duplicates, so a file named twice is
        // listed twice.
        std::sort(inside.begin(), inside.end());
        files.insert(files.end(), inside.begin(), inside.end());
    }
    return true;
}

// The plugin named, or the first of the default places that holds a file (else the first).
std::string ChoosePlugin(const std::string& named, bool wasNamed) {
    if (wasNamed) {
        // A name without a slash means the file in the current folder, not a search.
        return named.find_first_of(kSeparators) == std::string::npos ? "./" + named : named;
    }
    const std::vector<std::string> places = cdainfo::DefaultPluginPaths();
    for (const std::string& place : places) {
        std::error_code ignored;
        if (std::filesystem::is_regular_file(place, ignored)) {
            // Tidied as text only, without asking the file system: "/opt/bin/../lib/x" becomes
            // "/opt/lib/x".
            return std::filesystem::path(place).lexically_normal().string();
        }
    }
    // With no file in any of the places, the first still gives the later error message a path to
    // name. The list must not be empty, or front() is undefined.
    return places.front();
}

// Only a regular file is loaded: a FIFO would block the loader, a folder or device fail in it.
bool IsPluginFile(const std::string& path, std::string& error) {
    std::error_code code;
    // status follows symbolic links, so a link to a regular file is accepted.
    const auto status = std::filesystem::status(path, code);
    if (code) {
        error = path + ": " + code.message();
    } else if (!std::filesystem::is_regular_file(status)) {
        error = path + ": not a regular file";
    }
    // The answer rests on `error` alone, so the caller must pass it in empty; text left from an
    // earlier failure would refuse a good file.
    return error.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::string pluginPath;
    bool pluginNamed = false;
    bool json = false;
    bool detect = false;
    bool version = false;
    cdainfo::DiscOptions disc;
    bool discWanted = false;
    std::vector<std::string> names;
    // Most options are only noted here; whether they go together is checked after the loop, so
    // that their order on the command line does not matter.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Answered on the spot, so anything wrong later on the command line is not reported.
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return Finish(0);
        } else if (arg == "--plugin") {
            // Steps on to the option's value; reaching argc means that the option was the last
            // argument.
            if (++i == argc) {
                return UsageError("--plugin needs a path");
            }
            pluginPath = argv[i];
            pluginNamed = true;
            if (pluginPath.empty()) {
                return UsageError("--plugin needs a path, not an empty one");
            }
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--detect") {
            detect = true;
        } else if (arg == "--disc") {
            discWanted = true;
        } else if (arg == "--enhanced") {
            disc.enhanced = true;
        } else if (arg == "--from") {
            // The bound is tested first, so argv[i] is read only when there is one. An empty value
            // is refused because an empty `from` means "not given" in the checks below.
            if (++i == argc || argv[i][0] == '\0') {
                return UsageError("--from needs a file");
            }
            disc.from = argv[i];
        } else if (arg == "--release") {
            if (++i == argc || argv[i][0] == '\0') {
                return UsageError("--release needs an MBID");
            }
            disc.release = argv[i];
        } else if (arg == "--force") {
            disc.force = true;
        } else if (arg == "--") {
            // Everything after "--" is a name, which is how a file whose name starts with a dash
            // can be given.
            names.insert(names.end(), argv + i + 1, argv + argc);
            break;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option " + arg);
        } else {
            names.push_back(arg);
        }
    }
    // Done before --version is answered, since that prints the path; the plugin is not loaded for
    // it.
    pluginPath = ChoosePlugin(pluginPath, pluginNamed);
    if (version) {
        std::cout << "cdainfo " << CDAFIELDS_VERSION << "\nplugin: " << pluginPath << '\n';
        return Finish(0);
    }
    // --detect needs only the plugin, so it may stand without files.
    if (names.empty() && !detect) {
        return UsageError("no file or folder named");
    }
    if (disc.enhanced && !discWanted) {
        return UsageError("--enhanced goes with --disc");
    }
    // The options form a chain: --release and --force need --from, which needs --disc. So "--disc
    // --force" is refused for want of --from, and "--from x" for want of --disc.
    if ((!disc.from.empty() && !discWanted) ||
        ((!disc.release.empty() || disc.force) && disc.from.empty())) {
        return UsageError("--from goes with --disc, --release and --force with --from");
    }

    std::string error;
    if (!IsPluginFile(pluginPath, error)) {
        std::cerr << "cdainfo: " << error << '\n';
        return 2;
    }
    const auto plugin = cdainfo::PluginLibrary::Load(pluginPath, error);
    if (!plugin) {
        std::cerr << "cdainfo: " << error << '\n';
        return 2;
    }
    char expression[256] = {};
    plugin->GetDetectString(expression, sizeof expression);
    // A bare line ahead of the document would make the output invalid JSON, so with --json the
    // expression is held back for the printing at the end.
    if (detect && !json) {
        std::cout << expression << '\n';
    }

    std::vector<std::string> files;
    // One folder that cannot be listed ends the run before any file is queried, rather than giving
    // a report with files left out.
    if (!ExpandArguments(names, files, error)) {
        std::cerr << "cdainfo: " << error << '\n';
        return 2;
    }
    if (discWanted) {
        disc.json = json;
        // The command's status goes through Finish too, so that a failed write of its results is
        // not lost.
        return Finish(
            cdainfo::RunDiscCommand(*plugin, files, disc, cdainfo::PlatformDigest(), std::cout));
    }
    // The catalogue is walked once, and its columns then serve the query of each file.
    const std::vector<cdainfo::Column> columns = cdainfo::WalkCatalogue(*plugin);
    std::vector<cdainfo::FileReport> reports;
    bool anyFileError = false;
    for (const std::string& file : files) {
        reports.push_back(cdainfo::QueryFile(*plugin, columns, file));
        // One failure is remembered and does not stop the loop: with the second of three files
        // bad, all three are reported and the exit status is 1.
        anyFileError = anyFileError || reports.back().fileError;
    }
    // The case with both options must be tested first, or the plain --json branch would take it
    // and drop the expression.
    if (json && detect) {
        cdainfo::PrintJsonWithDetectString(std::cout, expression, columns, reports);
    } else if (json) {
        cdainfo::PrintJson(std::cout, columns, reports);
    } else {
        cdainfo::PrintTable(std::cout, columns, reports);
    }
    return Finish(anyFileError ? 1 : 0);
}
