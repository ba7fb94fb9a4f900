#include "command_line/options.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "text/number_text.h"

namespace cdainfo {

namespace {

// The first lines of the usage, before the options.
constexpr char kSynopsis[] =
    "usage: cdainfo [--plugin PATH] [--json] [--detect] FILE|FOLDER...\n"
    "       cdainfo --disc [--plugin PATH] [--json] [--enhanced] FILE|FOLDER...\n"
    "       cdainfo --disc --from FILE [--release ID] [--force] [--json|--tsv] [--enhanced] ...\n"
    "       cdainfo --disc [--musicbrainz] [--cddb] [--contact TEXT] [--timeout SECONDS]\n"
    "               [--musicbrainz-url URL] [--cddb-url URL] [--save-answer FILE]\n"
    "               [--release ID] [--force] [--json|--tsv] [--enhanced] ...\n"
    "       cdainfo --disc --fill (--from FILE | --musicbrainz | --cddb ...) [--release ID]\n"
    "               [--force] [--db PATH] [--replace] [--dry-run] [--json|--tsv]\n"
    "               [--enhanced] FILE|FOLDER...\n"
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
    "--from, --musicbrainz and --cddb go with --disc, --release and --force with any of them";
constexpr char kServiceMisfit[] =
    "--contact, --timeout and --save-answer go with --musicbrainz or --cddb, --musicbrainz-url "
    "with --musicbrainz, --cddb-url with --cddb";
constexpr char kFillMisfit[] = "--db, --replace and --dry-run go with --fill";
constexpr char kLinesMisfit[] = "--tsv goes with --from, --musicbrainz or --cddb";

// One option of the command line. The parser takes options by this table, the usage shows
// their lines in its order, and every check of an option reads it: the options it needs one
// of, the one it never goes with, and the range of a number, in the table's order. A row is
// made by the function of its kind below, then With and Not.
struct Flag {
    const char* name;
    const char* help;                      // its lines in the usage, each after the first indented
    Mode mode = Mode::Report;              // the mode it chooses; Mode::Report for any other option
    bool Options::*on = nullptr;           // where a switch is kept
    const char* value = nullptr;           // the value's name in the usage; null for a switch
    const char* valueWhat = nullptr;       // what the value is, for the usage error
    std::string Options::*text = nullptr;  // where a value is kept as given
    long Options::*number = nullptr;       // where a value that is a whole number is kept
    long least = 0;                        // and its range
    long most = 0;
    const char* goesWith = nullptr;  // the options, one of which it needs; null for none
    const char* misfit = nullptr;    // the usage error when none of them is given
    const char* notWith = nullptr;   // the options it never goes with; null for none

    constexpr Flag With(const char* options, const char* error) const {
        Flag flag = *this;
        flag.goesWith = options;
        flag.misfit = error;
        return flag;
    }
    constexpr Flag Not(const char* options) const {
        Flag flag = *this;
        flag.notWith = options;
        return flag;
    }
    bool TakesValue() const { return value != nullptr; }
};

constexpr Flag ModeFlag(const char* name, Mode mode, const char* help) {
    Flag flag{name, help};
    flag.mode = mode;
    return flag;
}

constexpr Flag Switch(const char* name, bool Options::*on, const char* help) {
    Flag flag{name, help};
    flag.on = on;
    return flag;
}

constexpr Flag Text(const char* name, const char* value, const char* what,
                    std::string Options::*text, const char* help) {
    Flag flag{name, help};
    flag.value = value;
    flag.valueWhat = what;
    flag.text = text;
    return flag;
}

// A whole number of `what`, from `least` to `most`.
constexpr Flag Number(const char* name, const char* value, const char* what, long Options::*number,
                      long least, long most, const char* help) {
    Flag flag{name, help};
    flag.value = value;
    flag.valueWhat = what;
    flag.number = number;
    flag.least = least;
    flag.most = most;
    return flag;
}

constexpr Flag kFlags[] = {
    Text("--plugin", "PATH", "a path", &Options::plugin,
         "the plugin library to load (or --plugin=PATH); without it, the first\n"
         "found beside cdainfo or where the packages and make install put it"),
    Switch("--json", &Options::json,
           "JSON instead of a table, always UTF-8 (U+FFFD for bytes that are not)"),
    Switch("--detect", &Options::detect,
           "print the plugin's detection expression (with --json: in the document)"),
    ModeFlag("--version", Mode::Version,
             "print the version and the plugin a report would load, and load it:\n"
             "exit status 2 when none is found (\"plugin: none found\") or it cannot\n"
             "be loaded"),
    Switch("--disc", &Options::disc,
           "sort the track files into discs and print each disc's tracks, table of\n"
           "contents, MusicBrainz and freedb disc IDs, MusicBrainz look-up address\n"
           "and CD player database entry"),
    Switch("--enhanced", &Options::enhanced,
           "with --disc: an enhanced CD (a data session after the audio): the\n"
           "lead-out 11400 frames earlier, and no freedb ID (it counts the data track)")
        .With("--disc", "--enhanced goes with --disc"),
    Text("--from", "FILE", "a file", &Options::from,
         "with --disc: the disc's titles from FILE, a MusicBrainz web-service JSON\n"
         "document (disc ID, TOC or release lookup) or an xmcd/CDDB entry")
        .With("--disc", kTitlesMisfit)
        .Not("--musicbrainz --cddb"),
    Switch("--musicbrainz", &Options::musicBrainz,
           "with --disc: the disc's titles from the MusicBrainz web service, asked\n"
           "for the disc ID, then the table of contents (nothing else is sent)")
        .With("--disc", kTitlesMisfit),
    Switch("--cddb", &Options::cddb,
           "with --disc: the disc's titles from the CDDB service, asked with the\n"
           "freedb ID and the table of contents, and the e-mail address of\n"
           "--contact; with --musicbrainz, only for a disc MusicBrainz has no\n"
           "release for")
        .With("--disc", kTitlesMisfit),
    Text("--contact", "TEXT", "a contact", &Options::contact,
         "with --musicbrainz or --cddb: your e-mail or web address, for the\n"
         "User-Agent MusicBrainz asks for; --cddb needs an e-mail address, which\n"
         "the CDDB service asks for (or CDAFIELDS_CONTACT)")
        .With("--musicbrainz --cddb", kServiceMisfit),
    Number("--timeout", "SECONDS", "seconds", &Options::timeoutSeconds, 1, 600,
           "with --musicbrainz or --cddb: give up a request after this long\n"
           "(default 15), and the whole lookup, both services, after four times it")
        .With("--musicbrainz --cddb", kServiceMisfit),
    Text("--musicbrainz-url", "URL", "an address", &Options::serviceAddress,
         "with --musicbrainz: another address of the service, up to\n"
         "/ws/2 (or CDAFIELDS_MUSICBRAINZ_URL); http:// only this way")
        .With("--musicbrainz", kServiceMisfit),
    Text("--cddb-url", "URL", "an address", &Options::cddbAddress,
         "with --cddb: another CDDB server, the whole address of its cddb.cgi\n"
         "(or CDAFIELDS_CDDB_URL); http:// only this way")
        .With("--cddb", kServiceMisfit),
    Text("--save-answer", "FILE", "a file", &Options::saveAnswer,
         "with --musicbrainz or --cddb: write the service's answer the titles\n"
         "came from (the CDDB entry taken) to FILE (none for a disc it does not\n"
         "know), for --from to read again without a second lookup")
        .With("--musicbrainz --cddb", kServiceMisfit),
    Text("--release", "ID", "an ID", &Options::release,
         "with --from, --musicbrainz or --cddb: the release to take when several\n"
         "match, by its MBID, or a CDDB entry as CATEGORY/DISCID")
        .With("--from --musicbrainz --cddb", kTitlesMisfit),
    Switch("--force", &Options::force,
           "with --from, --musicbrainz or --cddb: take titles that do not match\n"
           "the disc")
        .With("--from --musicbrainz --cddb", kTitlesMisfit),
    Switch("--fill", &Options::fill,
           "with --from, --musicbrainz or --cddb: write the titles into the CD\n"
           "player database as the disc's section, the whole file replaced at\n"
           "once; every other byte stays")
        .With("--from --musicbrainz --cddb",
              "--fill needs the titles: --from FILE, --musicbrainz or --cddb"),
    Text("--db", "PATH", "a path", &Options::database,
         "with --fill: the database to write; without it, the plugin's own\n"
         "(beside the library on Linux, in the Windows folder on Windows)")
        .With("--fill", kFillMisfit),
    Switch("--replace", &Options::replace, "with --fill: replace the section the disc has already")
        .With("--fill", kFillMisfit),
    Switch("--dry-run", &Options::dryRun,
           "with --fill: print the section and its file, write nothing")
        .With("--fill", kFillMisfit),
    Switch("--tsv", &Options::tsv,
           "with --from, --musicbrainz or --cddb: lines of TAB-separated fields\n"
           "for a script instead of the table, UTF-8, a backslash as \\\\, each byte\n"
           "of a control character or of U+2028/U+2029 as \\xHH: for each\n"
           "release found \"release\", its ID, title, artist, date, country,\n"
           "medium/media, tracks, source (musicbrainz, cddb, file); last\n"
           "\"outcome\", the exit status, a word (added, replaced,\n"
           "would-add, would-replace, exists, busy, chosen, several,\n"
           "none, unidentified, failed) and its detail (the database, or why)")
        .With("--from --musicbrainz --cddb", kLinesMisfit)
        .Not("--json"),
    ModeFlag("--help", Mode::Help, "print this text"),
};

constexpr std::size_t kFlagCount = sizeof kFlags / sizeof kFlags[0];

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

std::size_t IndexOf(const Flag& flag) {
    return static_cast<std::size_t>(&flag - kFlags);
}

// What the parser saw of each option of the table, by its row.
struct Seen {
    bool given[kFlagCount] = {};
    std::string values[kFlagCount];  // each value as given

    // The first of the space-separated option names in `names` that was given; empty for
    // none.
    std::string FirstOf(const std::string& names) const {
        std::size_t start = 0;
        while (start < names.size()) {
            const std::size_t end = std::min(names.find(' ', start), names.size());
            const std::string name = names.substr(start, end - start);
            const Flag* flag = FindFlag(name);
            if (flag != nullptr && given[IndexOf(*flag)]) {
                return name;
            }
            start = end + 1;
        }
        return std::string();
    }
};

// The value of `flag`, an option with a value, at argv[i], moving `i` past it. False when the
// argument is not this option; `error` set when it is, but without a usable value or given a
// second time.
bool TakeValue(int argc, const char* const* argv, int& i, const Flag& flag, Seen& seen,
               std::string& error) {
    const std::string arg = argv[i];
    const std::string name = flag.name;
    const std::string joined = name + "=";
    const std::string what =
        flag.number != nullptr ? std::string("a number of ") + flag.valueWhat : flag.valueWhat;
    std::string value;
    if (arg == name) {
        if (i + 1 == argc) {
            error = name + " needs " + what;
            return true;
        }
        value = argv[++i];
    } else if (arg.compare(0, joined.size(), joined) == 0) {
        value = arg.substr(joined.size());
    } else {
        return false;
    }
    std::string& slot = seen.values[IndexOf(flag)];
    if (value.empty()) {
        error = name + " needs " + what + ", not an empty one";
    } else if (!slot.empty()) {
        error = name + " given twice: " + slot + " and " + value;
    } else {
        slot = value;
        seen.given[IndexOf(flag)] = true;
    }
    return true;
}

// What is wrong with `flag`'s value, or empty with the value kept in `options`.
std::string Keep(const Flag& flag, const std::string& value, Options& options) {
    if (flag.text != nullptr) {
        options.*flag.text = value;
        return std::string();
    }
    std::uint64_t number = 0;
    if (!cdafields::ReadWholeNumber(value, static_cast<std::uint64_t>(flag.least),
                                    static_cast<std::uint64_t>(flag.most), number)) {
        return std::string(flag.name) + " takes a whole number of " + flag.valueWhat + " from " +
               std::to_string(flag.least) + " to " + std::to_string(flag.most) + ", not " + value;
    }
    options.*flag.number = static_cast<long>(number);
    return std::string();
}

// What the mode does not take, or what does not go together, or empty when the options fit.
// `extra` is the first argument other than the mode's own, `extraBesidesPlugin` the first other
// than those and --plugin.
std::string Misfit(const Options& options, const Seen& seen, const std::string& extra,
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
        if (!seen.given[IndexOf(flag)]) {
            continue;
        }
        if (flag.goesWith != nullptr && seen.FirstOf(flag.goesWith).empty()) {
            return flag.misfit;
        }
        if (const std::string other = seen.FirstOf(flag.notWith != nullptr ? flag.notWith : "");
            !other.empty()) {
            return std::string(flag.name) + " and " + other + " do not go together";
        }
    }
    return std::string();
}

// Each value kept where the table says, or what is wrong with the first that cannot be.
std::string KeepValues(const Seen& seen, Options& options) {
    for (const Flag& flag : kFlags) {
        if (seen.given[IndexOf(flag)] && flag.TakesValue()) {
            if (std::string error = Keep(flag, seen.values[IndexOf(flag)], options);
                !error.empty()) {
                return error;
            }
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

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
    Seen seen;
    std::string modeFlag;  // the option that chose a mode other than the report, as given
    std::string extra, extraBesidesPlugin;
    for (int i = 1; i < argc && error.empty(); ++i) {
        const std::string arg = argv[i];
        const Flag* taken = nullptr;
        for (const Flag& flag : kFlags) {
            if (flag.TakesValue() && TakeValue(argc, argv, i, flag, seen, error)) {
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
            seen.given[IndexOf(*flag)] = true;
        } else if (arg == "--") {
            options.names.insert(options.names.end(), argv + i + 1, argv + argc);
            break;
        } else if (flag == nullptr) {
            options.names.push_back(arg);
        }
    }
    if (error.empty()) {
        error = Misfit(options, seen, extra, extraBesidesPlugin);
    }
    if (error.empty()) {
        error = KeepValues(seen, options);
    }
    return error.empty();
}

}  // namespace cdainfo
