// cdainfo: a command-line host for the plugin. It loads the library as a file manager would
// and prints every field, in every unit, of the track files it is given. It only reads.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "plugin_library.h"
#include "report.h"

namespace {

constexpr char kUsage[] =
    "usage: cdainfo [--plugin PATH] [--json] [--detect] FILE|FOLDER...\n"
    "  prints every field of each track file (every file of a FOLDER, not its subfolders)\n"
    "  --plugin PATH  the plugin library to load (default: the one beside cdainfo)\n"
    "  --json         JSON instead of a table\n"
    "  --detect       print the plugin's detection expression\n"
    "exit status: 0 every file read, 1 some file gave FileError, 2 usage or loading error\n";

int UsageError(const std::string& message) {
    std::cerr << "cdainfo: " << message << " (see cdainfo --help)\n";
    return 2;
}

// A named folder stands for its files, in name order; anything else is passed on as named,
// so that a missing file is reported by the plugin like any other.
std::vector<std::string> ExpandArguments(const std::vector<std::string>& names) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const std::string& name : names) {
        std::error_code error;
        if (!fs::is_directory(name, error)) {
            files.push_back(name);
            continue;
        }
        std::vector<std::string> inside;
        for (const auto& entry : fs::directory_iterator(name, error)) {
            if (entry.is_regular_file(error)) {
                inside.push_back(entry.path().string());
            }
        }
        std::sort(inside.begin(), inside.end());
        files.insert(files.end(), inside.begin(), inside.end());
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    std::string pluginPath;
    bool json = false;
    bool detect = false;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--plugin") {
            if (++i == argc) {
                return UsageError("--plugin needs a path");
            }
            pluginPath = argv[i];
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--detect") {
            detect = true;
        } else if (arg == "--") {
            names.insert(names.end(), argv + i + 1, argv + argc);
            break;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option " + arg);
        } else {
            names.push_back(arg);
        }
    }
    if (names.empty() && !detect) {
        return UsageError("no file or folder named");
    }
    if (pluginPath.empty()) {
        pluginPath = cdainfo::ExecutableFolder() + cdainfo::PluginFileName();
    }

    std::string error;
    const auto plugin = cdainfo::PluginLibrary::Load(pluginPath, error);
    if (!plugin) {
        std::cerr << "cdainfo: " << error << '\n';
        return 2;
    }
    if (detect) {
        char expression[256] = {};
        plugin->GetDetectString(expression, sizeof expression);
        std::cout << expression << '\n';
    }

    const std::vector<cdainfo::Column> columns = cdainfo::WalkCatalogue(*plugin);
    std::vector<cdainfo::FileReport> reports;
    bool anyFileError = false;
    for (const std::string& file : ExpandArguments(names)) {
        reports.push_back(cdainfo::QueryFile(*plugin, columns, file));
        anyFileError = anyFileError || reports.back().fileError;
    }
    if (json) {
        cdainfo::PrintJson(std::cout, columns, reports);
    } else {
        cdainfo::PrintTable(std::cout, columns, reports);
    }
    return anyFileError ? 1 : 0;
}
