// What only a POSIX system can show: locks held by others, files that are no files, links,
// permissions, the system's limits on names, names that differ only in letter case, and names
// longer than a Windows program can open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "expect_file_error.h"
#include "query.h"
#include "temp_folder.h"
#include "track_builder.h"

namespace {

using testing_support::ExpectFileErrorEverywhere;
using testing_support::Query;
using testing_support::Serial;
using testing_support::TempFolder;
using testing_support::TrackBuilder;

TEST(PosixFiles, AnExclusiveLockHolderKeepsReadersOut) {
    TempFolder folder;
    const auto file = folder.Write("locked.cda", TrackBuilder().Serial(0x10C).File());
    const int holder = open(file.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(0, flock(holder, LOCK_EX));
    const auto refused = Query(file, 0, 0);
    EXPECT_EQ(cdafields::FileError, refused.result);
    EXPECT_TRUE(refused.value->Untouched());
    // A shared holder is no obstacle, and the lock's release lets the file be read.
    ASSERT_EQ(0, flock(holder, LOCK_SH));
    EXPECT_EQ("10C", Query(file, 0, 0).value->Text());
    close(holder);
}

// Names and files a host may hand over, made inside a fresh folder. None may block, crash or
// write to the buffer; a file that is not a regular one never reads as a track. A FIFO or a
// device that blocked would hang the test until ctest's timeout fails it.
struct Hostile {
    const char* what;
    std::function<std::string(const TempFolder&)> make;  // answers the name to ask for
    const char* serial;                                  // null: FileError everywhere
};

std::string Link(const TempFolder& folder, const std::string& name, const std::string& target) {
    const std::string link = folder.PathOf(name);
    EXPECT_EQ(0, symlink(target.c_str(), link.c_str())) << name;
    return link;
}

std::string Fifo(const TempFolder& folder, const std::string& name) {
    const std::string fifo = folder.PathOf(name);
    EXPECT_EQ(0, mkfifo(fifo.c_str(), 0600)) << name;
    return fifo;
}

std::string Track(const TempFolder& folder, const std::string& name) {
    return folder.Write(name, TrackBuilder().Serial(0x600D).File());
}

// A name `length` bytes long that leads to `file` through "./" steps.
std::string PaddedName(const std::string& file, std::size_t length) {
    const std::size_t slash = file.rfind('/');
    std::string name = file.substr(0, slash + 1);
    while (name.size() + 2 + (file.size() - slash - 1) <= length) {
        name += "./";
    }
    name += file.substr(slash + 1);
    if (name.size() < length) {
        name.insert(slash + 1, "/");  // "//" is one separator
    }
    EXPECT_EQ(length, name.size());
    return name;
}

const Hostile kHostile[] = {
    {"a folder named like a track",
     [](const TempFolder& f) {
         std::filesystem::create_directory(f.PathOf("d.cda"));
         return f.PathOf("d.cda");
     },
     nullptr},
    {"a symlink to a folder", [](const TempFolder& f) { return Link(f, "l.cda", "/"); }, nullptr},
    {"a FIFO with no writer", [](const TempFolder& f) { return Fifo(f, "p.cda"); }, nullptr},
    {"a symlink to a FIFO with no writer",
     [](const TempFolder& f) { return Link(f, "lp.cda", Fifo(f, "p.cda")); }, nullptr},
    {"a Unix socket",
     [](const TempFolder& f) {
         const std::string path = f.PathOf("s.cda");
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         EXPECT_LT(path.size(), sizeof address.sun_path);
         std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
         const int s = socket(AF_UNIX, SOCK_STREAM, 0);
         EXPECT_EQ(0, bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address));
         close(s);  // the socket file stays
         return path;
     },
     nullptr},
    {"/dev/zero, endless zeros", [](const TempFolder&) { return std::string("/dev/zero"); },
     nullptr},
    {"/dev/null, nothing at all", [](const TempFolder&) { return std::string("/dev/null"); },
     nullptr},
    {"/proc/self/mem, a regular file whose read fails",
     [](const TempFolder&) { return std::string("/proc/self/mem"); }, nullptr},
    {"a dangling symlink", [](const TempFolder& f) { return Link(f, "gone.cda", f.PathOf("no")); },
     nullptr},
    {"a symlink to itself",
     [](const TempFolder& f) { return Link(f, "self.cda", f.PathOf("self.cda")); }, nullptr},
    {"two symlinks to each other",
     [](const TempFolder& f) {
         Link(f, "ping.cda", f.PathOf("pong.cda"));
         return Link(f, "pong.cda", f.PathOf("ping.cda"));
     },
     nullptr},
    {"a track's name with a slash after it",
     [](const TempFolder& f) { return Track(f, "t.cda") + "/"; }, nullptr},
    {"a name of 10,000 bytes", [](const TempFolder& f) { return f.PathOf(std::string(9990, 'n')); },
     nullptr},
    {"a 10,000-byte name of a track",
     [](const TempFolder& f) { return PaddedName(Track(f, "t.cda"), 10000); }, nullptr},
    {"a 4,096-byte name of a track, one past the system's limit",
     [](const TempFolder& f) { return PaddedName(Track(f, "t.cda"), 4096); }, nullptr},
    {"a last part of 256 bytes",
     [](const TempFolder& f) { return f.PathOf(std::string(256, 'x')); }, nullptr},
    // Odd but valid: these read as tracks.
    {"a 4,095-byte name of a track, the longest the system takes",
     [](const TempFolder& f) { return PaddedName(Track(f, "t.cda"), 4095); }, "600D"},
    {"a last part of 255 bytes",
     [](const TempFolder& f) { return Track(f, std::string(255, 'x')); }, "600D"},
    {"a symlink to a track",
     [](const TempFolder& f) { return Link(f, "l.cda", Track(f, "t.cda")); }, "600D"},
    {"every byte a name may hold, control and high bytes included",
     [](const TempFolder& f) {
         std::string name;
         for (int c = 1; c < 256; ++c) {
             if (c != '/' && c != '*' && c != '?') {
                 name += static_cast<char>(c);
             }
         }
         return Track(f, name);
     },
     "600D"},
};

TEST(PosixFiles, HostileNamesAndFiles) {
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.what);
        const TempFolder folder;
        const std::string name = h.make(folder);
        if (h.serial == nullptr) {
            ExpectFileErrorEverywhere(name);
        } else {
            EXPECT_EQ(h.serial, Serial(name));
        }
    }
}

TEST(PosixFiles, AFifoHoldingARecordIsNeitherReadNorDrained) {
    TempFolder folder;
    const auto fifo = folder.PathOf("p.cda");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // Opened for both ends, so the open itself never blocks and the record waits in the pipe.
    const int pipe = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(pipe, 0);
    const std::string record = TrackBuilder().File();
    ASSERT_EQ(44, write(pipe, record.data(), record.size()));
    ExpectFileErrorEverywhere(fifo);
    char back[64] = {};
    EXPECT_EQ(44, read(pipe, back, sizeof back));
    EXPECT_EQ(record, std::string(back, 44));
    close(pipe);
}

// As root every file is readable, so the unreadable one is asked for by a child process that
// has become the unprivileged user "nobody".
TEST(PosixFiles, AFileWithoutReadPermission) {
    TempFolder folder;
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));
    const auto locked = folder.Write("locked.cda", TrackBuilder().Serial(0x10C).File());
    const auto open = folder.Write("open.cda", TrackBuilder().Serial(0x0FE).File());
    ASSERT_EQ(0, chmod(locked.c_str(), 0));
    ASSERT_EQ(0, chmod(open.c_str(), 0644));

    // What the child checks, as an exit status: 0 when all is as it should be.
    const auto check = [&]() -> int {
        for (int field = 0; field <= 8; ++field) {
            const auto answer = Query(locked, field, 0);
            if (answer.result != -2 || !answer.value->Untouched()) {
                return 10 + field;
            }
        }
        return Serial(open) == "FE" ? 0 : 2;  // the same user can read a file it may read
    };
    if (geteuid() != 0) {
        EXPECT_EQ(0, check());
        return;
    }
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
        GTEST_SKIP() << "no user nobody to drop to";
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    testing_support::Plugin();  // loaded before the fork
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || geteuid() == 0) {
            _exit(3);
        }
        _exit(check());
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "3: could not drop root; 2: the readable file failed; "
                                         "10 + n: field n of the unreadable file did not fail";
}

TEST(PosixFiles, ReadingLeavesTheFileAsItWas) {
    TempFolder folder;
    const std::string content = TrackBuilder().File(60);
    const auto file = folder.Write("same.cda", content);
    struct stat before {};
    ASSERT_EQ(0, stat(file.c_str(), &before));
    for (int field = 0; field <= 8; ++field) {
        Query(file, field, 0);
    }
    struct stat after {};
    ASSERT_EQ(0, stat(file.c_str(), &after));
    EXPECT_EQ(before.st_size, after.st_size);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(before.st_mode, after.st_mode);
}

TEST(PosixFiles, LetterCaseCounts) {
    TempFolder folder;
    const auto lower = folder.Write("c.cda", TrackBuilder().Serial(0xC).File());
    const auto upper = folder.Write("C.cda", TrackBuilder().Serial(0xD).File());
    EXPECT_EQ("C", Serial(lower));
    EXPECT_EQ("D", Serial(upper));
    EXPECT_EQ("C", Serial(lower));
}

TEST(PosixFiles, NamesLongerThan259CharactersAreReadEveryTime) {
    TempFolder folder;
    for (std::size_t length : {260, 600}) {
        const auto name = folder.WriteWithNameLength(length, TrackBuilder().Serial(0x1).File());
        EXPECT_EQ("1", Serial(name)) << length;
        TempFolder::WriteTo(name, TrackBuilder().Serial(0xE).File());
        EXPECT_EQ("E", Serial(name)) << length;
        std::filesystem::remove(name);
        EXPECT_EQ(cdafields::FileError, Query(name, 0, 0).result) << length;
    }
}

TEST(PosixFiles, TheFirst259CharactersOfALongerNameNeverHit) {
    // The cache keeps only the first 259 characters of this name; a query for exactly those
    // characters names another file, and must read that one.
    TempFolder folder;
    const auto longName = folder.WriteWithNameLength(400, TrackBuilder().Serial(0x400).File());
    EXPECT_EQ("400", Serial(longName));
    const std::string prefix = longName.substr(0, 259);
    ASSERT_NE('/', prefix.back());
    ASSERT_FALSE(std::filesystem::exists(prefix));
    TempFolder::WriteTo(prefix, TrackBuilder().Serial(0x259).File());
    EXPECT_EQ("259", Serial(prefix));
}

}  // namespace
