#include "command_line/options.h"

#include <algorithm>
#include <cstddef>

namespace cdainfo {

namespace {

// The first lines of the usage, before the options.
constexpr char kSynopsis[] =
    "usage: cdainfo [--plugin PATH] [--json] [--detect] FILE|FOLDER...\n"
    "       cdainfo --disc [--plugin PATH] [--json] [--enhanced] FILE|FOLDER...\n"
    "       cdainfo --disc --from FILE [--release MBID] [--force] [--json|--tsv] [--enhanced] ...\n"
    "       cdainfo --disc --musicbrainz [--contact TEXT] [--timeout SECONDS]\n"
    "               [--musicbrainz-url URL] [--save-answer FILE] [--release MBID]\n"
    "               [--force] [--json|--tsv] [--enhanced] ...\n"
    "       cdainfo --disc --fill (--from FILE | --musicbrainz ...) [--release MBID] [--force]\n"
    "               [--db PATH] [--replace] [--dry-run] [--json|--tsv] [--enhanced]\n"
    "               FILE|FOLDER...\n"
    "       cdainfo [--plugin PATH] --version\n"
    "       cdainfo --help\n"
    "  prints every field of each track file (every file of a FOLDER, not its subfolders)\n";

// The last lines of the usage, after the options.
constexpr char kStatuses[] =
    "a file that gives FileError shows so in the report, and why on standard error\n"
    "exit status: 0 every file read, 1 some file gave FileError, 2 usage error, no plugin\n"
    "or one that cannot be loaded, a folder that cannot be listed, output not written\n"
    "  with --disc: 0 every disc identified (with --fill: the section written), 1 a file\n"
    "  could not be read or a disc not identified (not whole), 2 usage error, no plugin\n"
    "  or one that cannot be loaded, a folder that cannot be listed, output not written\n"
    "  (or the FILE of --from unreadable, a library the command needs missing), 3 several\n"
    "  releases match and none was chosen, 4 FILE (or the service) has nothing for the disc\n"
    "  (a request that failed is 2), 5 with --fill:\n"
    "  the disc has a section already (see --replace) or another fill kept the database\n"
    "  locked; a database that could not be written is 2\n"
    "the manual page cdainfo(1) (cdainfo.txt in the Windows package) tells every option,\n"
    "message and exit status\n";

constexpr char kTitlesMisfit[] =
    "--from and --musicbrainz go with --disc, --release and --force with either";
constexpr char kServiceMisfit[] =
    "--musicbrainz-url, --contact, --timeout and --save-answer go with --musicbrainz";
constexpr char kFillMisfit[] = "--db, --replace and --dry-run go with --fill";
constexpr char kLinesMisfit[] = "--tsv goes with --from or --musicbrainz";

// One option of the command line. The parser takes options by this table, the usage shows
// their lines in its order, and the checks of which options go together read it in that order.
struct Flag {
    const char* name;
    const char* value;           // the value's name in the usage; null for a switch
    const char* valueWhat;       // what the value is, for the usage error
    std::string Options::*text;  // where an option with a value keeps it
    bool Options::*on;           // where a switch is kept
    Mode mode;                   // the mode it chooses; Mode::Report for any other option
    const char* goesWith;        // the options, one of which it needs; null for none
    const char* misfit;          // the usage error when none of them is given
    const char* notWith;         // an option it never goes with; null for none
    const char* help;            // its lines in the usage, each after the first indented
};

const Flag kFlags[] = {
    {"--plugin", "PATH", "a path", &Options::plugin, nullptr, Mode::Report, nullptr, nullptr,
     nullptr,
     "the plugin library to load (or --plugin=PATH); without it, the first\n"
     "found beside cdainfo or where the packages and make install put it"},
    {"--json", nullptr, nullptr, nullptr, &Options::json, Mode::Report, nullptr, nullptr, nullptr,
     "JSON instead of a table, always UTF-8 (U+FFFD for bytes that are not)"},
    {"--detect", nullptr, nullptr, nullptr, &Options::detect, Mode::Report, nullptr, nullptr,
     nullptr, "print the plugin's detection expression (with --json: in the document)"},
    {"--version", nullptr, nullptr, nullptr, nullptr, Mode::Version, nullptr, nullptr, nullptr,
     "print the version and the plugin a report would load, and load it:\n"
     "exit status 2 when none is found (\"plugin: none found\") or it cannot\n"
     "be loaded"},
    {"--disc", nullptr, nullptr, nullptr, &Options::disc, Mode::Report, nullptr, nullptr, nullptr,
     "sort the track files into discs and print each disc's tracks, table of\n"
     "contents, MusicBrainz and freedb disc IDs, MusicBrainz look-up address\n"
     "and CD player database entry"},
    {"--enhanced", nullptr, nullptr, nullptr, &Options::enhanced, Mode::Report, "--disc",
     "--enhanced goes with --disc", nullptr,
     "with --disc: an enhanced CD (a data session after the audio): the\n"
     "lead-out 11400 frames earlier, and no freedb ID (it counts the data track)"},
    {"--from", "FILE", "a file", &Options::from, nullptr, Mode::Report, "--disc", kTitlesMisfit,
     "--musicbrainz",
     "with --disc: the disc's titles from FILE, a MusicBrainz web-service JSON\n"
     "document (disc ID, TOC or release lookup) or an xmcd/CDDB entry"},
    {"--musicbrainz", nullptr, nullptr, nullptr, &Options::musicBrainz, Mode::Report, "--disc",
     kTitlesMisfit, nullptr,
     "with --disc: the disc's titles from the MusicBrainz web service, asked\n"
     "for the disc ID, then the table of contents (nothing else is sent)"},
    {"--contact", "TEXT", "a contact", &Options::contact, nullptr, Mode::Report, "--musicbrainz",
     kServiceMisfit, nullptr,
     "with --musicbrainz: your e-mail or web address, for the User-Agent the\n"
     "service asks for (or CDAFIELDS_CONTACT)"},
    {"--timeout", "SECONDS", "a number of seconds", &Options::timeout, nullptr, Mode::Report,
     "--musicbrainz", kServiceMisfit, nullptr,
     "with --musicbrainz: give up a request after this long (default 15),\n"
     "and the whole lookup after four times it"},
    {"--musicbrainz-url", "URL", "an address", &Options::serviceAddress, nullptr, Mode::Report,
     "--musicbrainz", kServiceMisfit, nullptr,
     "with --musicbrainz: another address of the service, up to\n"
     "/ws/2 (or CDAFIELDS_MUSICBRAINZ_URL); http:// only this way"},
    {"--save-answer", "FILE", "a file", &Options::saveAnswer, nullptr, Mode::Report,
     "--musicbrainz", kServiceMisfit, nullptr,
     "with --musicbrainz: write the service's answer the titles came from\n"
     "to FILE (none for a disc it does not know), for --from to read again\n"
     "without a second lookup"},
    {"--release", "MBID", "an MBID", &Options::release, nullptr, Mode::Report,
     "--from --musicbrainz", kTitlesMisfit, nullptr,
     "with --from or --musicbrainz: the release to take when several match"},
    {"--force", nullptr, nullptr, nullptr, &Options::force, Mode::Report, "--from --musicbrainz",
     kTitlesMisfit, nullptr,
     "with --from or --musicbrainz: take titles that do not match the disc"},
    {"--fill", nullptr, nullptr, nullptr, &Options::fill, Mode::Report, "--from --musicbrainz",
     "--fill needs the titles: --from FILE or --musicbrainz", nullptr,
     "with --from or --musicbrainz: write the titles into the CD player\n"
     "database as the disc's section, the whole file replaced at once;\n"
     "every other byte stays"},
    {"--db", "PATH", "a path", &Options::database, nullptr, Mode::Report, "--fill", kFillMisfit,
     nullptr,
     "with --fill: the database to write; without it, the plugin's own\n"
     "(beside the library on Linux, in the Windows folder on Windows)"},
    {"--replace", nullptr, nullptr, nullptr, &Options::replace, Mode::Report, "--fill", kFillMisfit,
     nullptr, "with --fill: replace the section the disc has already"},
    {"--dry-run", nullptr, nullptr, nullptr, &Options::dryRun, Mode::Report, "--fill", kFillMisfit,
     nullptr, "with --fill: print the section and its file, write nothing"},
    {"--tsv", nullptr, nullptr, nullptr, &Options::tsv, Mode::Report, "--from --musicbrainz",
     kLinesMisfit, "--json",
     "with --from or --musicbrainz: lines of TAB-separated fields for a\n"
     "script instead of the table, UTF-8, a backslash as \\\\, each byte of a\n"
     "control character or of U+2028/U+2029 as \\xHH: for each release\n"
     "found \"release\", MBID, title, artist, date, country, medium/media,\n"
     "tracks; last \"outcome\", the exit status, a word (added, replaced,\n"
     "would-add, would-replace, exists, busy, chosen, several,\n"
     "none, unidentified, failed) and its detail (the database, or why)"},
    {"--help", nullptr, nullptr, nullptr, nullptr, Mode::Help, nullptr, nullptr, nullptr,
     "print this text"},
};

// Where the usage puts an option's help: after its name and value, or two blanks after a
// longer one; its further lines start there too.
constexpr std::size_t kHelpColumn = 17;

const Flag* FindFlag(const std::string& name) {
    for (const Flag& flag : kFlags) {
        if (name == flag.name) {
            return &flag;
        }
    }
    return nullptr;
}

bool Given(const Flag& flag, const Options& options) {
    if (flag.text != nullptr) {
        return !(options.*flag.text).empty();
    }
    return flag.on != nullptr && options.*flag.on;
}

// Whether one of the space-separated option names in `names` was given.
bool AnyGiven(const std::string& names, const Options& options) {
    std::size_t start = 0;
    while (start < names.size()) {
        const std::size_t end = std::min(names.find(' ', start), names.size());
        const Flag* flag = FindFlag(names.substr(start, end - start));
        if (flag != nullptr && Given(*flag, options)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The value of `flag`, an option with a value, at argv[i], moving `i` past it. False when the
// argument is not this option; `error` set when it is, but without a usable value or given a
// second time.
bool TakeValue(int argc, const char* const* argv, int& i, const Flag& flag, Options& options,
               std::string& error) {
    const std::string arg = argv[i];
    const std::string name = flag.name;
    const std::string joined = name + "=";
    std::string value;
    if (arg == name) {
        if (i + 1 == argc) {
            error = name + " needs " + flag.valueWhat;
            return true;
        }
        value = argv[++i];
    } else if (arg.compare(0, joined.size(), joined) == 0) {
        value = arg.substr(joined.size());
    } else {
        return false;
    }
    std::string& slot = options.*flag.text;
    if (value.empty()) {
        error = name + " needs " + flag.valueWhat + ", not an empty one";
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
    for (const Flag& flag : kFlags) {
        if (!Given(flag, options)) {
            continue;
        }
        if (flag.goesWith != nullptr && !AnyGiven(flag.goesWith, options)) {
            return flag.misfit;
        }
        if (flag.notWith != nullptr && AnyGiven(flag.notWith, options)) {
            return std::string(flag.name) + " and " + flag.notWith + " do not go together";
        }
    }
    return std::string();
}

}  // namespace

std::string UsageText() {
    std::string usage = kSynopsis;
    for (const Flag& flag : kFlags) {
        std::string line = std::string("  ") + flag.name;
        if (flag.value != nullptr) {
            line = line + ' ' + flag.value;
        }
        line.append(line.size() < kHelpColumn ? kHelpColumn - line.size() : 2, ' ');
        for (const char* c = flag.help; *c != '\0'; ++c) {
            line += *c;
            if (*c == '\n') {
                line.append(kHelpColumn, ' ');
            }
        }
        usage += line + '\n';
    }
    return usage + kStatuses;
}

namespace {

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
        const Flag* taken = nullptr;
        for (const Flag& flag : kFlags) {
            if (flag.text != nullptr && TakeValue(argc, argv, i, flag, options, error)) {
                taken = &flag;
                break;
            }
        }
        const Flag* flag = taken != nullptr ? taken : FindFlag(arg == "-h" ? "--help" : arg);
        if (flag == nullptr && arg.size() > 1 && arg[0] == '-' && arg != "--") {
            error = "unknown option " + arg;
            break;
        }
        if (flag != nullptr && flag->mode != Mode::Report) {
            if (!modeFlag.empty() && flag->mode != options.mode) {
                error = modeFlag + " and " + arg + " do not go together";
            }
            options.mode = flag->mode;
            modeFlag = arg;
            continue;
        }
        extra = extra.empty() ? arg : extra;
        if (flag == FindFlag("--plugin")) {
            continue;  // the one option --version takes
        }
        extraBesidesPlugin = extraBesidesPlugin.empty() ? arg : extraBesidesPlugin;
        if (flag != nullptr && flag->on != nullptr) {
            options.*flag->on = true;
        } else if (arg == "--") {
            options.names.insert(options.names.end(), argv + i + 1, argv + argc);
            break;
        } else if (flag == nullptr) {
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
