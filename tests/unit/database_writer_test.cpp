// The database writer's protocol over a stand-in file system: every step failing in turn, and
// each decision the protocol makes about what it finds (links, locks, sizes, marks, names).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "database/database_writer.h"
#include "stand_in_files.h"

namespace cdafields::database {
namespace {

using testing::StandInFiles;

// kOld and kNew are equally long and differ in the artist alone, so a test that tells them apart
// has to compare contents and cannot rely on sizes. Both are whole databases of one section.
const std::string kDatabase = "/db/cdplayer.ini";
const std::string kOld = "[11111111]\nartist=Old\n";
const std::string kNew = "[11111111]\nartist=New\n";

// An editor that puts kNew in place of whatever there was.
bool PutNew(const std::optional<std::string>& /*old*/, std::string& bytes) {
    // The old contents are ignored, so this editor serves a missing database as well as an
    // existing one. Returning true asks for the bytes to be written; an editor that returns false
    // makes the update end in kLeft, as a later test shows.
    bytes = kNew;
    return true;
}

struct FillRun {
    // Starts as a failure, so a run whose result was never stored cannot pass for a written
    // database.
    DatabaseUpdate update = DatabaseUpdate::kFailed;
    DatabaseWriteError error;
};

// Runs one UpdateDatabase with PutNew and keeps its result and its error together, so a test can
// print the error text when the result is not the expected one. Tests that need another editor
// call UpdateDatabase themselves.
FillRun Fill(StandInFiles& files, const std::string& path = kDatabase, int waitSeconds = 1) {
    FillRun run;
    run.update = UpdateDatabase(files, path, PutNew, waitSeconds, run.error);
    return run;
}

// The folder the tests fill in, owned by the one filling, which is user 1000.
void Prepare(StandInFiles& files, std::uint32_t folderMode = 0755) {
    // The filler and the owner of /db are the same user, and the default mode 0755 lets no one
    // else write there, so the rule for shared sticky folders does not come into play unless a
    // test builds its own folder.
    files.filler.user = 1000;
    files.filler.newFileMode = 0644;
    files.Folder("/db", folderMode, 1000);
}

// Each call of a fill fails in its own run: the database is then the old bytes or the new
// ones, the new file is gone, and a failure that loses nothing is said in one line.
TEST(DatabaseWriter, EveryStepFailingInTurnLeavesTheOldBytesOrTheNew) {
    // Three starting states, each with its own sequence of calls. An absent old value means that
    // no database file is made at all, which is different from an empty one.
    const struct {
        const char* name;
        std::optional<std::string> old;
        bool throughLink;
    } starts[] = {
        {"no database yet", std::nullopt, false},
        {"a database", kOld, false},
        {"a database reached through a link", kOld, true},
    };
    for (const auto& start : starts) {
        // Builds the same state anew for each run. The failing runs depend on that: a call number
        // taken from the clean run names the same step in a failing run only if both start from
        // identical files.
        const auto make = [&](StandInFiles& files) {
            Prepare(files);
            files.Folder("/real", 0755, 1000);
            // The extended attribute gives the fill something to carry over to the new file, so
            // the runs with an old database go through that work too.
            if (start.old) {
                files.File(start.throughLink ? "/real/cdplayer.ini" : kDatabase, *start.old)
                    ->attributes = {{"user.origin", "cd"}};
            }
            if (start.throughLink) {
                files.Link(kDatabase, "/real/cdplayer.ini", 1000);
            }
        };
        const std::string target = start.throughLink ? "/real/cdplayer.ini" : kDatabase;
        // Two references for the comparisons below: "before" is never filled and holds the names a
        // failed run must leave, while "clean" is filled without a failure and holds the names a
        // written run must leave.
        StandInFiles before;
        make(before);
        StandInFiles clean;
        make(clean);
        ASSERT_EQ(DatabaseUpdate::kWritten, Fill(clean).update) << start.name;
        ASSERT_EQ(kNew, clean.Bytes(target)) << start.name;
        // The calls recorded by the successful run become the list of steps to fail, so a step
        // added to the writer is covered without a change here.
        const std::vector<std::string> steps = clean.calls;
        // The 1-based position of the first OpenRead, to match the counting of failCall; found at
        // index 6, it gives 7. Without an OpenRead in the list, std::find returns the end and the
        // result is steps.size() + 1, which lies beyond every failing position.
        const std::size_t firstRead =
            static_cast<std::size_t>(std::find(steps.begin(), steps.end(), "OpenRead") -
                                     steps.begin()) +
            1;
        // Counts from 1 because failCall does, hence steps[failing - 1] for the name. Each
        // position gets fresh files, so no run sees what an earlier one left.
        for (std::size_t failing = 1; failing <= steps.size(); ++failing) {
            const std::string row = std::string(start.name) + ", call " + std::to_string(failing) +
                                    " (" + steps[failing - 1] + ") failing";
            StandInFiles files;
            make(files);
            files.failCall = failing;
            const FillRun run = Fill(files);
            const std::string now = files.Bytes(target);
            // A failing call need not fail the fill. Where the writer gets over it, the result may
            // be kWritten, but then the new bytes must be in place.
            if (run.update == DatabaseUpdate::kWritten) {
                EXPECT_EQ(kNew, now) << row;
            } else {
                // kFailed is the one other result accepted here: the old bytes must be intact, or
                // the file still absent, which Bytes reports as "(none)". The error must also pass
                // on the file system's own message, so that the cause is not lost.
                EXPECT_EQ(DatabaseUpdate::kFailed, run.update) << row;
                EXPECT_EQ(start.old ? *start.old : "(none)", now) << row;
                EXPECT_NE(std::string::npos, run.error.text.find("stand-in failure"))
                    << row << ": " << run.error.text;
            }
            // Nothing made is left, nothing else removed; but for an empty lock file when the
            // system failed the locking itself, which leaves a fill no proof the file is its own.
            std::vector<std::string> names = files.Names();
            // The lock lies beside the file that is really replaced. For the start through a link
            // that is /real/cdplayer.ini.lock, not a file beside the link in /db.
            const std::string lock =
                (start.throughLink ? "/real/cdplayer.ini" : kDatabase) + std::string(".lock");
            // A leftover lock file is excused only when the fill failed, the failing call came
            // before the first OpenRead, and the file is empty. Its name is then taken out of the
            // list. A lock file left by a later failure stays in the list and breaks the
            // comparison below.
            if (run.update == DatabaseUpdate::kFailed && files.At(lock) && failing < firstRead) {
                EXPECT_EQ("", files.At(lock)->bytes) << row;
                names.erase(std::find(names.begin(), names.end(), lock));
            }
            // Comparing whole name lists catches both a leftover and a wrongly removed file. The
            // reference depends on the result because a fill that starts without a database adds a
            // name when it succeeds.
            EXPECT_EQ(run.update == DatabaseUpdate::kWritten ? clean.Names() : before.Names(),
                      names)
                << row;
            // Renaming the new file over kDatabase would turn the link into a regular file and
            // leave the real database old. The kind is checked after failed runs as well as
            // written ones.
            if (start.throughLink) {
                EXPECT_EQ(FileStatus::Kind::kLink, files.At(kDatabase)->kind)
                    << row << ": the link is no longer a link";
            }
        }
    }
}

// The kernel's rule for sticky folders others may write, applied by the writer itself: a link
// or a lock file there is trusted when it belongs to the one filling or the folder's owner.
TEST(DatabaseWriter, FollowsLinksAndLocksInSharedFoldersAsTheKernelRuleDoes) {
    // A refusal needs three things at once: the sticky bit, write permission for others, and an
    // owner who is neither the filler (1000) nor the folder's owner (0). So 01777 with owner 2000
    // is refused, while 01775 and 0777 with the same owner are not, since each lacks one of the
    // two mode bits.
    const struct {
        const char* name;
        std::uint32_t folderMode;
        std::uint32_t owner;  // of the planted link or lock file; the folder's owner is 0
        bool lockFile;        // the lock file was planted, not the database's link
        bool refused;
    } cases[] = {
        {"another user's link in a sticky folder others may write", 01777, 2000, false, true},
        {"the filler's own link there", 01777, 1000, false, false},
        {"the folder owner's link there", 01777, 0, false, false},
        {"another user's link in a sticky folder only its group writes", 01775, 2000, false, false},
        {"another user's link in a folder others write, not sticky", 0777, 2000, false, false},
        {"another user's lock file in a sticky folder others may write", 01777, 2000, true, true},
        {"the filler's own lock file there", 01777, 1000, true, false},
        {"another user's lock file in a shared folder without the sticky bit", 0777, 2000, true,
         false},
    };
    for (const auto& c : cases) {
        StandInFiles files;
        // Prepare is not used here: the shared folder must belong to user 0, so that the folder's
        // owner and the filler are different users and each can be tested.
        files.filler.user = 1000;
        files.Folder("/tmp", c.folderMode, 0);
        files.Folder("/home", 0755, 1000);
        std::string path = "/tmp/cdplayer.ini";
        if (c.lockFile) {
            // The database itself belongs to the filler in both branches, so the owner of the
            // planted link or lock file is what differs between the rows.
            files.File(path, kOld)->owner = 1000;
            files.File(path + ".lock", "")->owner = c.owner;
        } else {
            files.File("/home/cdplayer.ini", kOld)->owner = 1000;
            files.Link(path, "/home/cdplayer.ini", c.owner);
        }
        const std::vector<std::string> before = files.Names();
        const FillRun run = Fill(files, path);
        if (c.refused) {
            EXPECT_EQ(DatabaseUpdate::kFailed, run.update) << c.name;
            EXPECT_NE(std::string::npos, run.error.text.find("another user")) << c.name;
            // The message must begin with the path that was refused. The colon matters:
            // "/tmp/cdplayer.ini:" is no prefix of "/tmp/cdplayer.ini.lock:", so blaming the
            // database for the lock file, or the reverse, fails the test.
            EXPECT_EQ(0u, run.error.text.find(c.lockFile ? path + ".lock:" : path + ":"))
                << c.name << ": " << run.error.text;
            // The names were taken after the planting and before the fill, so equal lists show
            // that a refused link left no lock file behind it.
            EXPECT_EQ(before, files.Names()) << c.name << ": something was made";
        } else {
            EXPECT_EQ(DatabaseUpdate::kWritten, run.update) << c.name << ": " << run.error.text;
        }
    }
}

TEST(DatabaseWriter, OpensNoLockThroughALink) {
    StandInFiles files;
    Prepare(files);
    files.File(kDatabase, kOld);
    // The link belongs to the filler and lies in a folder that others cannot write, so the
    // ownership rule gives no reason to refuse it; being a link is enough. Its target does not
    // exist, so an open that followed the link and created the file would show up under
    // /elsewhere.
    files.Link(kDatabase + ".lock", "/elsewhere/made-by-root", 1000);
    const FillRun run = Fill(files);
    EXPECT_EQ(DatabaseUpdate::kFailed, run.update);
    EXPECT_EQ(0u, run.error.text.find(kDatabase + ".lock: a symbolic link")) << run.error.text;
    EXPECT_EQ(nullptr, files.At("/elsewhere/made-by-root"));
    EXPECT_EQ(kOld, files.Bytes(kDatabase));
}

// What a path names is checked before anything is made: no lock file beside a device or in a
// folder named as the database.
TEST(DatabaseWriter, RefusesWhatIsNoRegularFileBeforeMakingAnything) {
    // The expected text is compared whole. For a link it names the target, /dev/null or /db/sub,
    // because that is what is not a regular file; a path given directly is repeated as it was
    // given, with its slash at the end.
    const struct {
        const char* name;
        std::string path;
        const char* said;
    } cases[] = {
        {"a folder, named with a slash at the end", "/db/", "/db/: not a regular file (a folder)"},
        {"a folder", "/db", "/db: not a regular file (a folder)"},
        {"a link to a device", "/db/null-link", "/dev/null: not a regular file"},
        {"a link to a folder", "/db/folder-link", "/db/sub: not a regular file (a folder)"},
    };
    for (const auto& c : cases) {
        StandInFiles files;
        Prepare(files);
        files.Folder("/dev", 0755);
        // kOther stands for whatever is neither file, folder nor link, here a device. Its message
        // has no "(a folder)" at the end.
        files.File("/dev/null", "")->kind = FileStatus::Kind::kOther;
        files.Folder("/db/sub", 0755, 1000);
        files.Link("/db/null-link", "/dev/null", 1000);
        files.Link("/db/folder-link", "/db/sub", 1000);
        const std::vector<std::string> before = files.Names();
        const FillRun run = Fill(files, c.path);
        EXPECT_EQ(DatabaseUpdate::kFailed, run.update) << c.name;
        EXPECT_EQ(c.said, run.error.text) << c.name;
        EXPECT_EQ(before, files.Names()) << c.name << ": something was made";
        // Reading without a fill must refuse the same paths, or a dry run would accept a database
        // that the fill then rejects.
        DatabaseWriteError error;
        std::optional<std::string> bytes;
        EXPECT_FALSE(ReadDatabase(files, c.path, bytes, error)) << c.name << ": read anyway";
    }
}

// Refusals from the old file's status, before the edit: nothing is read past the status, and
// nothing is written.
TEST(DatabaseWriter, RefusesADatabaseNotToBeReplaced) {
    // Each row changes a valid database in one respect through make, which also gets the file
    // system because some refusals depend on the filler or on other names. The said text is
    // searched for inside the message; the path in front of it is checked separately.
    const struct {
        const char* name;
        bool posix;
        std::function<void(StandInFiles&, StandInFiles::Node&)> make;
        const char* said;
    } cases[] = {
        {"too large to be a database", true,
         [](StandInFiles&, StandInFiles::Node& node) { node.claimedSize = (64u << 20) + 1; },
         "larger than a CD player database can be (64 MiB)"},
        {"read-only by its mode, to its owner", true,
         [](StandInFiles&, StandInFiles::Node& node) { node.mode = 0444; },
         "read-only, which says it is not to be changed; nothing written (chmod u+w "
         "/db/cdplayer.ini allows it)"},
        {"read-only by its mode, to root as well", true,
         [](StandInFiles& files, StandInFiles::Node& node) {
             // Mode 0464 takes write permission from the owner but leaves it to the group, so a
             // check for any write bit would let it pass. Root could write regardless of the mode,
             // yet the owner's missing bit still counts as a wish to keep the file unchanged.
             node.mode = 0464;
             files.filler.user = 0;
             files.filler.administrator = true;
         },
         "chmod u+w"},
        {"read-only by its Windows attribute", false,
         [](StandInFiles&, StandInFiles::Node& node) { node.windows.readOnly = true; },
         "(attrib -r /db/cdplayer.ini allows it)"},
        {"a second name", true,
         [](StandInFiles& files, StandInFiles::Node&) {
             // Two names now lead to one file. Renaming a new file over /db/cdplayer.ini would
             // leave /db/other.ini with the old contents.
             files.HardLink("/db/other.ini", kDatabase);
         },
         "has 2 names (hard links), which a new file would part; nothing written (copy it to a "
         "file of its own first)"},
        {"an extended attribute the new file cannot take", true,
         [](StandInFiles& files, StandInFiles::Node& node) {
             // One attribute can be set and the other cannot, so the message has to name the one
             // that was refused. Losing an access list silently would change who may read the
             // database, so the fill stops instead.
             node.attributes = {{"user.a", "1"}, {"system.posix_acl_access", "acl"}};
             files.refusedAttributes = {"system.posix_acl_access"};
         },
         "its extended attribute system.posix_acl_access cannot be given to a new file"},
    };
    for (const auto& c : cases) {
        StandInFiles files;
        Prepare(files);
        files.posix = c.posix;
        const auto node = files.File(kDatabase, kOld);
        c.make(files, *node);
        // Taken after make, since the hard link row adds a name that must still be there
        // afterwards.
        const std::vector<std::string> before = files.Names();
        const FillRun run = Fill(files);
        EXPECT_EQ(DatabaseUpdate::kFailed, run.update) << c.name;
        EXPECT_NE(std::string::npos, run.error.text.find(c.said))
            << c.name << ": " << run.error.text;
        EXPECT_EQ(0u, run.error.text.find(kDatabase + ": ")) << c.name << ": " << run.error.text;
        EXPECT_EQ(kOld, files.Bytes(kDatabase)) << c.name;
        EXPECT_EQ(kOld, files.At(kDatabase)->bytes) << c.name;
        EXPECT_EQ(before, files.Names()) << c.name;
    }
}

TEST(DatabaseWriter, ReadsNoByteOfADatabaseTooLargeToBeOne) {
    // Both ways to the bytes are tried, the fill that locks first and the plain read of a dry run,
    // since each has to look at the size for itself.
    for (const bool locked : {true, false}) {
        StandInFiles files;
        Prepare(files);
        // A claim of 1 TiB. The shift is done in std::uint64_t because 1 << 40 does not fit an
        // int.
        files.File(kDatabase, kOld)->claimedSize = std::uint64_t{1} << 40;
        DatabaseWriteError error;
        std::optional<std::string> bytes;
        const bool read = locked ? Fill(files).update != DatabaseUpdate::kFailed
                                 : ReadDatabase(files, kDatabase, bytes, error);
        EXPECT_FALSE(read);
        // Failing is not enough: a refusal after reading part of the file would also give false
        // above, so the read calls are counted.
        EXPECT_EQ(0u, files.readCalls) << (locked ? "the fill" : "the dry run");
    }
}

TEST(DatabaseWriter, CarriesOwnerModeAndExtendedAttributesOver) {
    // The carried lists keep the order of the database's attributes, because the loop below
    // compares them by index. A security label that an ordinary user cannot carry does not stop
    // the fill, unlike the refused access list in the test before.
    const struct {
        const char* name;
        bool administrator;
        std::vector<ExtendedAttribute> carried;
    } cases[] = {
        {"a user: security labels are the system's to give",
         false,
         {{"user.a", "1"}, {"system.posix_acl_access", "acl"}}},
        {"root: every attribute",
         true,
         {{"user.a", "1"}, {"system.posix_acl_access", "acl"}, {"security.selinux", "label"}}},
    };
    for (const auto& c : cases) {
        StandInFiles files;
        Prepare(files);
        files.filler.administrator = c.administrator;
        const auto node = files.File(kDatabase, kOld);
        // 0640 differs from the 0644 that Prepare sets for new files, so finding it afterwards
        // shows that the mode came from the old database.
        node->mode = 0640;
        node->owner = 1000;
        node->group = 33;
        node->attributes = {
            {"user.a", "1"}, {"system.posix_acl_access", "acl"}, {"security.selinux", "label"}};
        ASSERT_EQ(DatabaseUpdate::kWritten, Fill(files).update) << c.name;
        const auto now = files.At(kDatabase);
        EXPECT_EQ(0640u, now->mode) << c.name;
        // Only the administrator's run is expected to hand on group 33; for an ordinary user the
        // new file stays in group 0 and the fill still counts as written.
        EXPECT_EQ(c.administrator ? 33u : 0u, now->group) << c.name;
        // The assertion ends the test on different sizes, which keeps the loop from indexing past
        // the shorter list.
        ASSERT_EQ(c.carried.size(), now->attributes.size()) << c.name;
        for (std::size_t i = 0; i < c.carried.size(); ++i) {
            EXPECT_EQ(c.carried[i].name, now->attributes[i].name) << c.name;
            EXPECT_EQ(c.carried[i].value, now->attributes[i].value) << c.name;
        }
    }
}

// No file is removed for its name, whatever the fill does: only a lock file the fill made
// itself goes, and one a fill left (killed while writing into it) is written over and renamed.
TEST(DatabaseWriter, RemovesNoFileForItsName) {
    // Names close to cdplayer.ini.lock, differing by a suffix, by case or by the stem. A cleanup
    // that matched a pattern such as "cdplayer.ini.*" would take some of them.
    const std::vector<std::string> users = {
        "cdplayer.ini.fill-Ab3xZ9", "cdplayer.ini.fill-backup-2024.ini",
        "cdplayer.ini.lock~",       "cdplayer.ini.lock.bak",
        "cdplayer.ini.LOCK",        "cdplayer.ini.new",
        "other.ini.lock",           "cdplayer.ini-lock"};
    // The order matters: the value is used as an index into the array of expected results below.
    enum class Ends { kWritten, kLeft, kReadOnly, kBusy };
    const struct {
        const char* name;
        Ends ends;
        bool lockBefore;  // a lock file a killed fill left, half written
    } cases[] = {
        {"written", Ends::kWritten, false},
        {"written over a killed fill's lock file", Ends::kWritten, true},
        {"the edit declines (the section exists)", Ends::kLeft, false},
        {"declined, a killed fill's lock file there", Ends::kLeft, true},
        {"refused: read-only", Ends::kReadOnly, false},
        {"refused, a killed fill's lock file there", Ends::kReadOnly, true},
        {"another fill holds the lock", Ends::kBusy, true},
    };
    for (const auto& c : cases) {
        StandInFiles files;
        Prepare(files);
        files.File(kDatabase, kOld)->mode = c.ends == Ends::kReadOnly ? 0444 : 0644;
        for (const std::string& name : users) {
            files.File("/db/" + name, "the user's " + name);
        }
        if (c.lockBefore) {
            // The contents break off in the middle of a section header, and the attribute is one
            // the database never had, so neither may turn up in the finished database. The lock is
            // held only in the kBusy row; elsewhere the file is there, but free to be locked.
            const auto lock = files.File(kDatabase + ".lock", "[1111");
            lock->attributes = {{"user.left", "by a killed fill"}};
            lock->locked = c.ends == Ends::kBusy;
        }
        const std::vector<std::string> before = files.Names();
        DatabaseWriteError error;
        // The editor fills in new bytes even when it declines, so the kLeft rows show that its
        // return value decides and not whether the bytes differ.
        const DatabaseUpdate update = UpdateDatabase(
            files, kDatabase,
            [&](const std::optional<std::string>&, std::string& bytes) {
                bytes = kNew;
                return c.ends != Ends::kLeft;
            },
            1, error);
        // Listed in the order of Ends: kReadOnly maps to kFailed, since a refusal is a failure,
        // and kBusy has a result of its own.
        const DatabaseUpdate expected[] = {DatabaseUpdate::kWritten, DatabaseUpdate::kLeft,
                                           DatabaseUpdate::kFailed, DatabaseUpdate::kBusy};
        EXPECT_EQ(expected[static_cast<int>(c.ends)], update) << c.name << ": " << error.text;
        for (const std::string& name : users) {
            EXPECT_EQ("the user's " + name, files.Bytes("/db/" + name)) << c.name << ": " << name;
        }
        const auto lock = files.At(kDatabase + ".lock");
        if (c.ends == Ends::kWritten) {
            EXPECT_EQ(nullptr, lock) << c.name << ": the lock file was not renamed";
            EXPECT_EQ(kNew, files.Bytes(kDatabase)) << c.name;
            // The database is now the renamed lock file, so whatever a killed fill had attached to
            // that file must have been taken off before the rename.
            EXPECT_TRUE(files.At(kDatabase)->attributes.empty())
                << c.name << ": an attribute the database did not have";
        } else {
            EXPECT_EQ(kOld, files.Bytes(kDatabase)) << c.name;
            // Without a write, the lock file exists afterwards exactly when it existed before: one
            // made by this fill goes, one found there stays. A found one must also keep its five
            // bytes, so it may not be emptied before the edit is accepted.
            EXPECT_EQ(c.lockBefore, lock != nullptr) << c.name;
            if (lock) {
                EXPECT_EQ("[1111", lock->bytes) << c.name << ": a lock file it did not write to";
            }
        }
        // The expected names are those from before, less the lock file once it has been renamed.
        // Where no lock file existed, the erase removes nothing, so both written rows share this
        // code.
        std::vector<std::string> names = before;
        if (c.ends == Ends::kWritten) {
            names.erase(std::remove(names.begin(), names.end(), kDatabase + ".lock"), names.end());
        }
        EXPECT_EQ(names, files.Names()) << c.name << ": something made or removed";
    }
}

// A lock file taken away (and made anew by another fill) while this fill waited: the lock held
// is on a file no longer named, so the fill locks the one that is.
TEST(DatabaseWriter, ALockFileTakenAwayIsTakenAnew) {
    StandInFiles files;
    Prepare(files);
    files.File(kDatabase, kOld);
    int takenAway = 0;
    // Swaps the lock file at the first TryLock for a new one of the same name. The counter limits
    // this to once; otherwise each new attempt would lose its file again and the fill could not
    // succeed.
    files.meanwhile = [&](const std::string& operation) {
        if (operation == "TryLock" && takenAway == 0) {
            ++takenAway;
            files.Remove(kDatabase + ".lock");
            files.File(kDatabase + ".lock", "");
        }
    };
    bool namedFileLocked = false;
    DatabaseWriteError error;
    const DatabaseUpdate update = UpdateDatabase(
        files, kDatabase,
        [&](const std::optional<std::string>&, std::string& bytes) {
            // Looked at from inside the editor, while the fill must be holding its lock.
            // Afterwards it would be too late, because the rename has taken the lock's name away.
            namedFileLocked = files.At(kDatabase + ".lock")->locked;
            bytes = kNew;
            return true;
        },
        1, error);
    ASSERT_EQ(DatabaseUpdate::kWritten, update) << error.text;
    EXPECT_TRUE(namedFileLocked) << "the file the lock's name names was not locked";
    // One open for the file that was taken away and one for the file now bearing the name; a fill
    // that kept its first lock would show a single open.
    EXPECT_EQ(2, std::count(files.calls.begin(), files.calls.end(), "OpenLock"));
}

TEST(DatabaseWriter, GivesUpOnALockHeldPastTheWait) {
    StandInFiles files;
    Prepare(files);
    files.File(kDatabase, kOld);
    // Nothing ever releases this lock, so the wait has to run out. The result is kBusy and not
    // kFailed, which lets a caller tell a held lock from an error.
    files.File(kDatabase + ".lock", "")->locked = true;
    EXPECT_EQ(DatabaseUpdate::kBusy, Fill(files, kDatabase, 2).update);
    EXPECT_EQ(kOld, files.Bytes(kDatabase));
    EXPECT_NE(nullptr, files.At(kDatabase + ".lock")) << "another fill's lock file removed";
    // The new bytes are written into the lock file itself, so opening it for writing without
    // holding the lock could spoil another fill's work.
    EXPECT_EQ(0, std::count(files.calls.begin(), files.calls.end(), "OpenWrite"));
}

}  // namespace
}  // namespace cdafields::database
