// cdainfo's command line: which options go together, and what each takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line/options.h"

namespace cdainfo {
namespace {

// ParseOptions over `args` (argv[0] added): empty when it accepts them, else its error.
std::string Refusal(const std::vector<const char*>& args, Options& options) {
    // Unlike the argv that main receives, this list has no null pointer after its last entry, so
    // the count passed along is what marks its end.
    std::vector<const char*> argv{"cdainfo"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string error;
    const bool accepted = ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
    // The verdict and the message have to agree: accepted with an empty error, or refused with
    // some text. Checking it here lets the tests below compare a single string, where "" means
    // accepted.
    EXPECT_EQ(accepted, error.empty());
    return error;
}

TEST(ParseOptions, AcceptsWhatGoesTogetherAndSaysWhatDoesNot) {
    // The message ends just before the value, so a row appends what was typed: "601", "0" or
    // "15s". The refused text is quoted back as given, not as a number read from it.
    const std::string timeoutRange =
        "--timeout takes a whole number of seconds from 1 to 600, not ";
    // One message covers several misuses: an option that needs a service when none is named, and a
    // server address given for the other service. A change of its wording has to be made here
    // once, not in the rows.
    const std::string service =
        "--contact, --timeout and --save-answer go with --musicbrainz or --cddb, "
        "--musicbrainz-url with --musicbrainz, --cddb-url with --cddb";
    const struct {
        const char* name;
        // These arguments come after the program's name. Rows use both spellings of an option with
        // a value, "--timeout 601" and "--timeout=0", and the release named twice mixes them, so
        // the two must end in the same option.
        std::vector<const char*> args;
        // The whole message is compared, not a part of it, so any change of wording in the parser
        // shows up here.
        std::string error;  // empty: accepted
    } cases[] = {
        {"a report", {"track01.cda"}, ""},
        {"no file", {"--json"}, "no file or folder named"},
        {"titles from a file", {"--disc", "--from", "a.json", "d"}, ""},
        {"titles from the service", {"--disc", "--musicbrainz", "d"}, ""},
        {"titles from both",
         {"--disc", "--from", "a.json", "--musicbrainz", "d"},
         "--from and --musicbrainz do not go together"},
        {"--from without --disc",
         {"--from", "a.json", "d"},
         "--from, --musicbrainz and --cddb go with --disc, --release and --force with any of "
         "them"},
        {"both services", {"--disc", "--musicbrainz", "--cddb", "--contact", "a@b.org", "d"}, ""},
        {"a file and the CDDB service",
         {"--disc", "--from", "a.xmcd", "--cddb", "d"},
         "--from and --cddb do not go together"},
        {"--cddb without --disc",
         {"--cddb", "d"},
         "--from, --musicbrainz and --cddb go with "
         "--disc, --release and --force with any of "
         "them"},
        {"a CDDB server alone", {"--disc", "--cddb", "--cddb-url", "http://h/c", "d"}, ""},
        {"a CDDB server for MusicBrainz",
         {"--disc", "--musicbrainz", "--cddb-url", "http://h/c", "d"},
         service},
        {"a MusicBrainz address for CDDB",
         {"--disc", "--cddb", "--musicbrainz-url", "http://h/ws/2", "d"},
         service},
        {"a CDDB entry's lines and fill",
         {"--disc", "--cddb", "--tsv", "--fill", "--release", "rock/9d0b4e0b", "d"},
         ""},
        {"the shortest time-out", {"--disc", "--musicbrainz", "--timeout", "1", "d"}, ""},
        {"the longest time-out", {"--disc", "--musicbrainz", "--timeout", "600", "d"}, ""},
        {"a time-out too long",
         {"--disc", "--musicbrainz", "--timeout", "601", "d"},
         timeoutRange + "601"},
        {"no time-out", {"--disc", "--musicbrainz", "--timeout=0", "d"}, timeoutRange + "0"},
        {"a time-out of no number",
         {"--disc", "--musicbrainz", "--timeout", "15s", "d"},
         timeoutRange + "15s"},
        {"a time-out without the service", {"--disc", "--timeout", "15", "d"}, service},
        {"the answer saved", {"--disc", "--musicbrainz", "--save-answer", "a.json", "d"}, ""},
        {"the answer of a file saved",
         {"--disc", "--from", "b.json", "--save-answer", "a.json", "d"},
         service},
        {"lines and a document",
         {"--disc", "--tsv", "--json", "--musicbrainz", "d"},
         "--tsv and --json do not go together"},
        {"a dry run without a fill",
         {"--disc", "--from", "a.json", "--dry-run", "d"},
         "--db, --replace and --dry-run go with --fill"},
        {"a release named twice",
         {"--disc", "--from", "a.json", "--release", "x", "--release=y", "d"},
         "--release given twice: x and y"},
        {"an empty release",
         {"--disc", "--from", "a.json", "--release", "", "d"},
         "--release needs an ID, not an empty one"},
    };
    for (const auto& c : cases) {
        // ParseOptions writes into this object, so each row gets a new one. With a shared one, a
        // release or a service set by an earlier row could change the verdict on the next.
        Options options;
        EXPECT_EQ(c.error, Refusal(c.args, options)) << c.name;
    }
}

TEST(ParseOptions, KeepsTheValuesGiven) {
    Options options;
    // The "--" ends the options, so "--odd-folder" after it is taken as a name although it starts
    // with dashes. The assertion stops the test on a refusal, since the values checked below count
    // only for accepted arguments.
    ASSERT_EQ("", Refusal({"--disc", "--musicbrainz", "--timeout", "600", "--save-answer",
                           "answer.json", "--", "--odd-folder"},
                          options));
    EXPECT_EQ(600, options.timeoutSeconds);
    EXPECT_EQ("answer.json", options.saveAnswer);
    EXPECT_EQ(std::vector<std::string>{"--odd-folder"}, options.names);
    // A second object, parsed without --timeout, shows the value that stands when the option is
    // absent: 15 seconds, and not the 600 given above.
    Options defaults;
    ASSERT_EQ("", Refusal({"--disc", "--musicbrainz", "d"}, defaults));
    EXPECT_EQ(15, defaults.timeoutSeconds);
}

}  // namespace
}  // namespace cdainfo
