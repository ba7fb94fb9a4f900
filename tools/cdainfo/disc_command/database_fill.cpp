/*
 * Carries one disc section into the CD player database and reports what came of it. FillDatabase
 * settles the path first, because Fill reads it from the result it completes. Fill hands an
 * editing callback to the locked update, or for a dry run calls it on a plain read, and then
 * judges the run by the Edit the callback left behind. Refusals are said at once and kept in the
 * result, while the two printers work from the finished result alone.
 */
#include "disc_command/database_fill.h"

#include <sstream>

#include "database/database_edit.h"
#include "disc_command/database_file.h"
#include "output/say.h"
#include "output/visible_text.h"
#include "system/system_text.h"

namespace cdainfo {

namespace {

namespace database = cdafields::database;
using database::Edit;

// How long a fill waits for another to finish with the database.
constexpr int kLockWaitSeconds = 10;

#if defined(_WIN32)
// Starts with a semicolon because Fill appends it to the writer's error to make one line.
constexpr char kDeniedWayOut[] =
    "; run cdainfo from an elevated prompt, or name another database with --db PATH";
#else
constexpr char kDeniedWayOut[] = "; name another database with --db PATH";
#endif

// Decides both whether the callback lets the writer go ahead and whether Fill reports a change or
// a refusal, so the two cannot disagree.
bool Changed(const Edit& edit) {
    return edit.outcome == Edit::Outcome::kAdded || edit.outcome == Edit::Outcome::kReplaced;
}

// Says `message`, in the system's text, and answers it in UTF-8.
std::string Said(const std::string& message) {
    Say(message);
    return SystemTextToUtf8(message);
}

// Says why `edit` changed nothing, with `why` set to what it said, in UTF-8; answers the
// outcome.
RunOutcome Refusal(const Edit& edit, const std::string& path, const std::string& serial,
                   std::string& why) {
    // Expects an edit that changed nothing: whatever is neither kExists nor kOddLength falls
    // through to the message about a character that does not fit.
    if (edit.outcome == Edit::Outcome::kExists) {
        why = Said(path + ": the disc has a section [" + serial +
                   "] already; it is left as it is (--replace replaces it)");
        return RunOutcome::kExists;
    }
    if (edit.outcome == Edit::Outcome::kOddLength) {
        why = Said(path + ": " + database::EncodingName(edit.encoding) +
                   " with an odd number of bytes, whose last belongs to no character; nothing "
                   "written");
        return RunOutcome::kFailed;
    }
    // The character is named in UTF-8, which no ANSI code page holds all of.
    why = SystemTextToUtf8(path) + ": " + database::EncodingName(edit.encoding) +
          ", the file's encoding, cannot hold " + edit.unfit +
          " of the titles; nothing written (the plugin reads only the Windows folder's "
          "cdplayer.ini, and a UTF-16 file there is read back in the host's ANSI code page, "
          "where such a character shows as \"?\")";
    // The message is UTF-8 already; Said would convert it a second time.
    SayUtf8(why);
    return RunOutcome::kFailed;
}

// What a fill that changed the database (or with --dry-run would) came to.
RunOutcome Changing(const Edit& edit, bool dryRun) {
    // Anything but kReplaced counts as added here, so the caller has to rule out refusals first.
    const bool replaced = edit.outcome == Edit::Outcome::kReplaced;
    if (dryRun) {
        return replaced ? RunOutcome::kWouldReplace : RunOutcome::kWouldAdd;
    }
    return replaced ? RunOutcome::kReplaced : RunOutcome::kAdded;
}

// What the edit did, or why it did nothing, in the words of the fill's report.
const char* ChangeWord(const Edit& edit) {
    switch (edit.outcome) {
        case Edit::Outcome::kAdded:
            return "added";
        case Edit::Outcome::kReplaced:
            return "replaced";
        case Edit::Outcome::kExists:
            return "exists";
        case Edit::Outcome::kUnfit:
            return "unfit";
        case Edit::Outcome::kOddLength:
            // Leaves the switch for the return below, which gives the function an answer on every
            // path.
            break;
    }
    return "odd length";
}

// Needs `result.database` set. On a failed or busy update it returns before `change`, `encoding`
// and `section` are filled, so they stay empty.
RunOutcome Fill(const database::DiscSection& section, const FillOptions& options,
                FillResult& result) {
    database::EditRules rules = PlatformEditRules();
    rules.replace = options.replace;
    Edit edit;
    // Captures `edit` by reference so that the outcome outlives the call: the writer learns only
    // true or false, and the reason for a refusal is read from `edit` afterwards.
    const auto editor = [&](const std::optional<std::string>& old, std::string& bytes) {
        edit = database::EditDatabase(old, section, rules);
        if (!Changed(edit)) {
            return false;
        }
        // Only the bytes are moved out; the outcome and encoding in `edit` are still read below.
        bytes = std::move(edit.bytes);
        return true;
    };
    DatabaseWriteError error;
    DatabaseUpdate update = DatabaseUpdate::kLeft;
    if (options.dryRun) {
        std::optional<std::string> old;
        std::string ignored;
        // A successful read maps to kLeft, since a dry run leaves the file alone, and so shares
        // the switch below with a real update.
        update = ReadDatabaseFile(result.database, old, error) ? DatabaseUpdate::kLeft
                                                               : DatabaseUpdate::kFailed;
        if (update == DatabaseUpdate::kLeft) {
            // The answer and the new bytes are dropped; what counts is the outcome this call
            // leaves in `edit`.
            editor(old, ignored);
        }
    } else {
        update = UpdateDatabaseFile(result.database, editor, kLockWaitSeconds, error);
    }
    switch (update) {
        case DatabaseUpdate::kFailed:
            result.why = Said(error.text + (error.folderDenied ? kDeniedWayOut : ""));
            result.folderDenied = error.folderDenied;
            return RunOutcome::kFailed;
        case DatabaseUpdate::kBusy:
            result.why = Said(result.database + ": another fill held the database for " +
                              std::to_string(kLockWaitSeconds) + " s; nothing written");
            return RunOutcome::kBusy;
        // kLeft covers both a declined edit and a dry run, so `edit` has to tell them apart. A dry
        // run that would add a section arrives with kLeft and kAdded: `written` is false, `change`
        // is "added" and the outcome is kWouldAdd.
        case DatabaseUpdate::kLeft:
        case DatabaseUpdate::kWritten:
            break;
    }
    result.written = update == DatabaseUpdate::kWritten;
    // Set before the refusal check, so that a refused fill still reports a word such as "exists".
    result.change = ChangeWord(edit);
    if (!Changed(edit)) {
        return Refusal(edit, result.database, section.serial, result.why);
    }
    result.encoding = database::EncodingName(edit.encoding);
    // Joined with a bare line feed whatever line end the platform's rules give the file, because
    // PrintFillTable splits the text there.
    result.section = database::SectionText(section, "\n");
    result.cut = database::KeysShownCut(section);
    return Changing(edit, options.dryRun);
}

}  // namespace

FillResult FillDatabase(const database::DiscSection& section, const FillOptions& options,
                        const std::string& pluginPath) {
    FillResult result;
    // A database named in the options wins; the plugin's own is used only when that is empty.
    result.database = options.database.empty() ? DefaultDatabasePath(pluginPath) : options.database;
    result.outcome = Fill(section, options, result);
    result.status = OutcomeStatus(result.outcome);
    return result;
}

void PrintFillTable(std::ostream& out, const FillResult& fill, bool dryRun) {
    // An empty section means the fill failed, was busy or was refused, which Fill has already
    // said.
    if (fill.section.empty()) {
        return;
    }
    // Gathered in UTF-8 and converted once at the end, which is why the path, held in the system's
    // text, is converted on its way in.
    std::ostringstream lines;
    lines << "  database      " << VisibleText(SystemTextToUtf8(fill.database)) << '\n';
    if (dryRun) {
        lines << "  dry run       section to be " << fill.change << ", " << fill.encoding
              << "; nothing written:\n";
    } else {
        lines << "  wrote         section " << fill.change << ", " << fill.encoding << ":\n";
    }
    std::size_t from = 0;
    while (from < fill.section.size()) {
        const std::size_t end = fill.section.find('\n', from);
        lines << "    " << VisibleText(fill.section.substr(from, end - from)) << '\n';
        from = end + 1;
    }
    if (!fill.cut.empty()) {
        std::string keys;
        for (const std::string& key : fill.cut) {
            // The separator goes before every key but the first: keys "a" and "b" give "a, b".
            keys += (keys.empty() ? "" : ", ") + key;
        }
        lines << "  cut           field 8 shows " << keys
              << " cut at 259 bytes; the file keeps them whole\n";
    }
    out << Utf8ToSystemText(lines.str());
}

Json FillObject(const FillResult& fill, bool dryRun) {
    // Made an array from the start, so that a fill with no cut keys gives an empty list and not
    // null.
    Json cut = Json::array();
    for (const std::string& key : fill.cut) {
        cut.push_back(JsonText(key, TextKind::kUtf8));
    }
    // The path is the one value here in the system's text; the others are UTF-8, and each is
    // labelled accordingly.
    return {{"database", JsonText(fill.database, TextKind::kSystem)},
            {"dry_run", dryRun},
            {"outcome", JsonTextOrNull(fill.change, TextKind::kUtf8)},
            {"encoding", JsonTextOrNull(fill.encoding, TextKind::kUtf8)},
            {"section", JsonTextOrNull(fill.section, TextKind::kUtf8)},
            {"cut", cut}};
}

}  // namespace cdainfo
