#include "command_line/options.h"

namespace cdainfo {

const char kUsage[] =
    "usage: cdainfo [--plugin PATH] [--json] [--detect] FILE|FOLDER...\n"
    "       cdainfo --disc [--plugin PATH] [--json] [--enhanced] FILE|FOLDER...\n"
    "       cdainfo --disc --from FILE [--release MBID] [--force] [--json] [--enhanced] ...\n"
    "       cdainfo --disc --musicbrainz [--contact TEXT] [--timeout SECONDS]\n"
    "               [--musicbrainz-url URL] [--release MBID] [--force] [--json] [--enhanced] ...\n"
    "       cdainfo --disc --fill (--from FILE | --musicbrainz ...) [--release MBID] [--force]\n"
    "               [--db PATH] [--replace] [--dry-run] [--json] [--enhanced] FILE|FOLDER...\n"
    "       cdainfo [--plugin PATH] --version\n"
    "       cdainfo --help\n"
    "  prints every field of each track file (every file of a FOLDER, not its subfolders)\n"
    "  --plugin PATH  the plugin library to load (or --plugin=PATH); without it, the first\n"
    "                 found beside cdainfo or where the packages and make install put it\n"
    "  --json         JSON instead of a table, always UTF-8 (U+FFFD for bytes that are not)\n"
    "  --detect       print the plugin's detection expression (with --json: in the document)\n"
    "  --version      print the version and the plugin a report would load, and load it:\n"
    "                 exit status 2 when none is found (\"plugin: none found\") or it cannot\n"
    "                 be loaded\n"
    "  --disc         sort the track files into discs and print each disc's tracks, table of\n"
    "                 contents, MusicBrainz and freedb disc IDs, MusicBrainz look-up address\n"
    "                 and CD player database entry\n"
    "  --enhanced     with --disc: an enhanced CD (a data session after the audio): the\n"
    "                 lead-out 11400 frames earlier, and no freedb ID (it counts the data track)\n"
    "  --from FILE    with --disc: the disc's titles from FILE, a MusicBrainz web-service JSON\n"
    "                 document (disc ID, TOC or release lookup) or an xmcd/CDDB entry\n"
    "  --musicbrainz  with --disc: the disc's titles from the MusicBrainz web service, asked\n"
    "                 for the disc ID, then the table of contents (nothing else is sent)\n"
    "  --contact TEXT with --musicbrainz: your e-mail or web address, for the User-Agent the\n"
    "                 service asks for (or CDAFIELDS_CONTACT)\n"
    "  --timeout SECONDS  with --musicbrainz: give up a request after this long (default 15),\n"
    "                 and the whole lookup after four times it\n"
    "  --musicbrainz-url URL  with --musicbrainz: another address of the service, up to\n"
    "                 /ws/2 (or CDAFIELDS_MUSICBRAINZ_URL); http:// only this way\n"
    "  --release MBID with --from or --musicbrainz: the release to take when several match\n"
    "  --force        with --from or --musicbrainz: take titles that do not match the disc\n"
    "  --fill         with --from or --musicbrainz: write the titles into the CD player\n"
    "                 database as the disc's\n"
    "                 section, the whole file replaced at once; every other byte stays\n"
    "  --db PATH      with --fill: the database to write; without it, the plugin's own\n"
    "                 (beside the library on Linux, in the Windows folder on Windows)\n"
    "  --replace      with --fill: replace the section the disc has already\n"
    "  --dry-run      with --fill: print the section and its file, write nothing\n"
    "  --help         print this text\n"
    "a file that gives FileError shows so in the report, and why on standard error\n"
    "exit status: 0 every file read, 1 some file gave FileError, 2 usage error, no plugin\n"
    "or one that cannot be loaded, a folder that cannot be listed, output not written\n"
    "  with --disc: 0 every disc identified (with --fill: the section written), 1 a file\n"
    "  could not be read or a disc not identified (not whole), 2 usage error, no plugin\n"
    "  or one that cannot be loaded, a folder that cannot be listed, output not written\n"
    "  (or the FILE of --from unreadable), 3 several\n"
    "  releases match and none was chosen, 4 FILE (or the service) has nothing for the disc\n"
    "  (a request that failed is 2), 5 with --fill:\n"
    "  the disc has a section already (see --replace) or another fill kept the database\n"
    "  locked; a database that could not be written is 2\n";

namespace {

// An option that takes a value, as "--name VALUE" or "--name=VALUE".
struct ValueOption {
    const char* name;
    const char* what;  // what the value is, for the usage error
    std::string Options::*slot;
};

const ValueOption kPluginOption = {"--plugin", "a path", &Options::plugin};
const ValueOption kValueOptions[] = {
    {"--from", "a file", &Options::from},
    {"--release", "an MBID", &Options::release},
    {"--db", "a path", &Options::database},
    {"--musicbrainz-url", "an address", &Options::serviceAddress},
    {"--contact", "a contact", &Options::contact},
    {"--timeout", "a number of seconds", &Options::timeout},
};

// The value of `option` at argv[i], moving `i` past it. False when the argument is not this
// option; `error` set when it is, but without a usable value or given a second time.
bool TakeValue(int argc, const char* const* argv, int& i, const ValueOption& option,
               Options& options, std::string& error) {
    const std::string arg = argv[i];
    const std::string name = option.name;
    const std::string joined = name + "=";
    std::string value;
    if (arg == name) {
        if (i + 1 == argc) {
            error = name + " needs " + option.what;
            return true;
        }
        value = argv[++i];
    } else if (arg.compare(0, joined.size(), joined) == 0) {
        value = arg.substr(joined.size());
    } else {
        return false;
    }
    std::string& slot = options.*option.slot;
    if (value.empty()) {
        error = name + " needs " + option.what + ", not an empty one";
    } else if (!slot.empty()) {
        error = name + " given twice: " + slot + " and " + value;
    } else {
        slot = value;
    }
    return true;
}

// What the mode does not take, or empty when the options fit it. `extra` is the first argument
// other than the mode's own, `extraBesidesPlugin` the first other than those and --plugin.
std::string Misfit(const Options& options, const std::string& extra,
                   const std::string& extraBesidesPlugin) {
    if (options.mode == Mode::Help && !extra.empty()) {
        return "--help takes nothing else, not " + extra;
    }
    if (options.mode == Mode::Version && !extraBesidesPlugin.empty()) {
        return "--version takes nothing but --plugin, not " + extraBesidesPlugin;
    }
    if (options.mode == Mode::Report && options.names.empty() && !options.detect) {
        return "no file or folder named";
    }
    if (options.enhanced && !options.disc) {
        return "--enhanced goes with --disc";
    }
    const bool titles = !options.from.empty() || options.musicBrainz;
    if (((!options.from.empty() || options.musicBrainz) && !options.disc) ||
        ((!options.release.empty() || options.force) && !titles)) {
        return "--from and --musicbrainz go with --disc, --release and --force with either";
    }
    if (!options.from.empty() && options.musicBrainz) {
        return "--from and --musicbrainz do not go together";
    }
    if ((!options.serviceAddress.empty() || !options.contact.empty() || !options.timeout.empty()) &&
        !options.musicBrainz) {
        return "--musicbrainz-url, --contact and --timeout go with --musicbrainz";
    }
    if (options.fill && !titles) {
        return "--fill needs the titles: --from FILE or --musicbrainz";
    }
    if ((!options.database.empty() || options.replace || options.dryRun) && !options.fill) {
        return "--db, --replace and --dry-run go with --fill";
    }
    return std::string();
}

// What is wrong with a --timeout value, or empty with `seconds` set.
std::string TimeoutMisfit(const std::string& text, long& seconds) {
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > 600) {
            value = 0;
            break;
        }
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 600) {
        return "--timeout takes a whole number of seconds from 1 to 600, not " + text;
    }
    seconds = value;
    return std::string();
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
    std::string modeFlag;  // the option that chose a mode other than the report, as given
    std::string extra, extraBesidesPlugin;
    for (int i = 1; i < argc && error.empty(); ++i) {
        const std::string arg = argv[i];
        if (TakeValue(argc, argv, i, kPluginOption, options, error)) {
            extra = extra.empty() ? arg : extra;
            continue;
        }
        bool tookValue = false;
        for (const ValueOption& option : kValueOptions) {
            tookValue = tookValue || TakeValue(argc, argv, i, option, options, error);
        }
        if (tookValue) {
            extra = extra.empty() ? arg : extra;
            extraBesidesPlugin = extraBesidesPlugin.empty() ? arg : extraBesidesPlugin;
            continue;
        }
        if (arg == "--help" || arg == "-h" || arg == "--version") {
            const Mode mode = arg == "--version" ? Mode::Version : Mode::Help;
            if (!modeFlag.empty() && mode != options.mode) {
                error = modeFlag + " and " + arg + " do not go together";
            }
            options.mode = mode;
            modeFlag = arg;
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-' && arg != "--json" && arg != "--detect" &&
            arg != "--disc" && arg != "--enhanced" && arg != "--force" && arg != "--fill" &&
            arg != "--replace" && arg != "--dry-run" && arg != "--musicbrainz" && arg != "--") {
            error = "unknown option " + arg;
            break;
        }
        extra = extra.empty() ? arg : extra;
        extraBesidesPlugin = extraBesidesPlugin.empty() ? arg : extraBesidesPlugin;
        if (arg == "--json") {
            options.json = true;
        } else if (arg == "--detect") {
            options.detect = true;
        } else if (arg == "--disc") {
            options.disc = true;
        } else if (arg == "--enhanced") {
            options.enhanced = true;
        } else if (arg == "--force") {
            options.force = true;
        } else if (arg == "--fill") {
            options.fill = true;
        } else if (arg == "--replace") {
            options.replace = true;
        } else if (arg == "--dry-run") {
            options.dryRun = true;
        } else if (arg == "--musicbrainz") {
            options.musicBrainz = true;
        } else if (arg == "--") {
            options.names.insert(options.names.end(), argv + i + 1, argv + argc);
            break;
        } else {
            options.names.push_back(arg);
        }
    }
    if (error.empty()) {
        error = Misfit(options, extra, extraBesidesPlugin);
    }
    if (error.empty() && !options.timeout.empty()) {
        error = TimeoutMisfit(options.timeout, options.timeoutSeconds);
    }
    return error.empty();
}

}  // namespace cdainfo
