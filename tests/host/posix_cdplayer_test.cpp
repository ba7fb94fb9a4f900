// What only a POSIX system shows of the CD player database: where it is looked for, which files
// are opened and how, files that are no files, a huge sparse file, and the character set of
// the texts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "host_plugin.h"
#include "installed_plugin.h"
#include "temp_folder.h"
#include "track_builder.h"

namespace {

using testing_support::BuiltPluginPath;
using testing_support::InstalledPlugin;
using testing_support::LoadPluginOrDie;
using testing_support::TempFolder;
using testing_support::TrackBuilder;

constexpr std::int32_t kCdPlayerField = 8;
// Longer than the 2 seconds after a change in which the library keeps nothing it reads.
constexpr std::chrono::milliseconds kSettling{2100};

// The kernel's record of what was done to one file: every open, read, write and close.
class FileEvents {
  public:
    explicit FileEvents(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(inotify_add_watch(fd_, path.c_str(), IN_ALL_EVENTS), 0);
    }
    ~FileEvents() { close(fd_); }
    FileEvents(const FileEvents&) = delete;
    FileEvents& operator=(const FileEvents&) = delete;

    // The events since the last call, or-ed together. The kernel queues them during the
    // system call itself, so they are all there once the query has returned.
    std::uint32_t Take() {
        std::uint32_t seen = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0) {
                return seen;
            }
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                seen |= event->mask;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

  private:
    int fd_;
};

class PosixCdPlayer : public ::testing::Test {
  protected:
    std::string Track() const {
        return tracks_.Write("track.cda", TrackBuilder().Serial(0x8A0F2C1D).Track(1).File());
    }

    InstalledPlugin installed_;
    TempFolder tracks_;
};

TEST_F(PosixCdPlayer, UnitsOutsideTheListNeverOpenTheDatabase) {
    installed_.WriteDatabase("[8A0F2C1D]\nartist=The Lanterns\n");
    const std::string track = Track();
    FileEvents events(installed_.DatabasePath());
    for (const std::int32_t unit : {4, -1, INT32_MIN, INT32_MAX}) {
        const auto answer = installed_.Query(track, kCdPlayerField, unit);
        EXPECT_EQ(cdafields::NoSuchField, answer.result) << unit;
        EXPECT_TRUE(answer.value->Untouched()) << unit;
        EXPECT_EQ(0u, events.Take()) << unit;
    }
    // The watch does see a lookup.
    EXPECT_EQ(cdafields::String, installed_.Query(track, kCdPlayerField, 1).result);
    EXPECT_NE(0u, events.Take() & IN_OPEN);
}

TEST_F(PosixCdPlayer, TheDatabaseIsOnlyRead) {
    installed_.WriteDatabase("[8A0F2C1D]\nartist=The Lanterns\n");
    const std::string track = Track();
    FileEvents events(installed_.DatabasePath());
    for (std::int32_t unit = 0; unit < 4; ++unit) {
        installed_.Query(track, kCdPlayerField, unit);
    }
    const std::uint32_t seen = events.Take();
    EXPECT_EQ(IN_OPEN | IN_ACCESS | IN_CLOSE_NOWRITE, seen);
}

TEST_F(PosixCdPlayer, ADatabaseThatIsNoFileIsNone) {
    const std::string track = Track();
    const std::string database = installed_.DatabasePath();
    // Opened without O_NONBLOCK, a FIFO without a writer would hang the query.
    ASSERT_EQ(0, mkfifo(database.c_str(), 0600));
    auto answer = installed_.Query(track, kCdPlayerField, 1);
    EXPECT_EQ(cdafields::FieldEmpty, answer.result);
    EXPECT_TRUE(answer.value->Untouched());
    ASSERT_EQ(0, unlink(database.c_str()));

    for (const char* target : {"/dev/zero", "/dev/null", "/nonexistent/cdplayer.ini", "/"}) {
        ASSERT_EQ(0, symlink(target, database.c_str()));
        answer = installed_.Query(track, kCdPlayerField, 1);
        EXPECT_EQ(cdafields::FieldEmpty, answer.result) << target;
        EXPECT_TRUE(answer.value->Untouched()) << target;
        ASSERT_EQ(0, unlink(database.c_str()));
    }

    ASSERT_EQ(0, mkdir(database.c_str(), 0700));
    EXPECT_EQ(cdafields::FieldEmpty, installed_.Query(track, kCdPlayerField, 1).result);
}

TEST_F(PosixCdPlayer, ALinkToADatabaseIsFollowed) {
    const std::string elsewhere = tracks_.Write("real.ini", "[8A0F2C1D]\nartist=linked\n");
    ASSERT_EQ(0, symlink(elsewhere.c_str(), installed_.DatabasePath().c_str()));
    EXPECT_EQ("linked", installed_.Query(Track(), kCdPlayerField, 1).value->Text());
}

// 100 MB of NUL bytes that take no disk space, with the disc's section after them.
TEST_F(PosixCdPlayer, AHugeSparseDatabaseIsReadThrough) {
    const std::string tail = "\n[8A0F2C1D]\nartist=Far Away\n";
    const off_t hole = off_t{100} << 20;
    const int fd = open(installed_.DatabasePath().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(static_cast<ssize_t>(tail.size()), pwrite(fd, tail.data(), tail.size(), hole));
    close(fd);
    const auto answer = installed_.Query(Track(), kCdPlayerField, 1);
    EXPECT_EQ(cdafields::String, answer.result);
    EXPECT_EQ("Far Away", answer.value->Text());
}

TEST_F(PosixCdPlayer, TheDatabaseIsTheOneBesideTheLibrary) {
    tracks_.Write("cdplayer.ini", "[8A0F2C1D]\nartist=beside the track\n");
    const std::string track = Track();
    EXPECT_EQ(cdafields::FieldEmpty, installed_.Query(track, kCdPlayerField, 1).result);
    installed_.WriteDatabase("[8A0F2C1D]\nartist=beside the library\n");
    const auto answer = installed_.Query(track, kCdPlayerField, 1);
    EXPECT_EQ(cdafields::String, answer.result);
    EXPECT_EQ("beside the library", answer.value->Text());
}

// A lookup asked again answers from memory, without opening the database, while the system
// reports the file unchanged; a rewrite of the same size with its old modification time put
// back still shows, by its status-change time.
TEST_F(PosixCdPlayer, ARewriteOfTheSameSizeAndTimeShowsAtTheNextQuery) {
    const std::string database = installed_.DatabasePath();
    installed_.WriteDatabase("[8A0F2C1D]\nartist=first\n");
    const std::string track = Track();
    // The library keeps nothing read from a file that changed in the last 2 seconds.
    std::this_thread::sleep_for(kSettling);
    EXPECT_EQ("first", installed_.Query(track, kCdPlayerField, 1).value->Text());
    FileEvents events(database);
    EXPECT_EQ("first", installed_.Query(track, kCdPlayerField, 1).value->Text());
    EXPECT_EQ(cdafields::FieldEmpty, installed_.Query(track, kCdPlayerField, 2).result);
    EXPECT_EQ(0u, events.Take() & IN_OPEN);

    struct stat old;
    ASSERT_EQ(0, stat(database.c_str(), &old));
    installed_.WriteDatabase("[8A0F2C1D]\nartist=other\n");
    const struct timespec times[2] = {old.st_atim, old.st_mtim};
    struct stat now;
    // Setting the times changes the status-change time; on a coarse clock, until it ticks.
    do {
        ASSERT_EQ(0, utimensat(AT_FDCWD, database.c_str(), times, 0));
        ASSERT_EQ(0, stat(database.c_str(), &now));
    } while (now.st_ctim.tv_sec == old.st_ctim.tv_sec &&
             now.st_ctim.tv_nsec == old.st_ctim.tv_nsec);
    ASSERT_EQ(old.st_size, now.st_size);
    ASSERT_EQ(old.st_mtim.tv_sec, now.st_mtim.tv_sec);
    ASSERT_EQ(old.st_mtim.tv_nsec, now.st_mtim.tv_nsec);
    EXPECT_EQ("other", installed_.Query(track, kCdPlayerField, 1).value->Text());
    EXPECT_NE(0u, events.Take() & IN_OPEN);
}

// Another thread rewrites the database in place, one pwrite of the whole file per version and
// the size kept, while queries ask for the title: the system stamps a write's times when it
// begins, so a read during a write sees the final identity with part of the old bytes. No
// answer may be older than a version completely written before the query began, and once the
// writes stop the answer is the file's. The asked disc's section is the file's last, so a read
// that runs ahead of a write meets its old bytes.
TEST_F(PosixCdPlayer, InPlaceRewritesNeverLeaveAnOlderAnswer) {
    std::string others;
    for (unsigned disc = 0; others.size() < 1000 * 1000; ++disc) {
        char section[96];
        std::snprintf(section, sizeof section, "[%X]\r\nartist=Someone\r\ntitle=Some title\r\n",
                      0x5EED0000u + disc);
        others += section;
    }
    // The version twice, so that a title torn inside one read shows as such.
    const auto version = [&others](unsigned v) {
        char title[64];
        std::snprintf(title, sizeof title, "[8A0F2C1D]\r\ntitle=%08u %08u\r\n", v, v);
        return others + title;
    };
    installed_.WriteDatabase(version(0));
    const std::string track = Track();
    const int fd = open(installed_.DatabasePath().c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::atomic<unsigned> written{0};
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (unsigned v = 1; !stop.load(); ++v) {
            const std::string bytes = version(v);
            if (pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
                return;
            }
            written.store(v);
        }
    });
    long answers = 0, older = 0, torn = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < end) {
        const unsigned before = written.load();
        const std::string title = installed_.Query(track, kCdPlayerField, 2).value->Text();
        unsigned first = 0, second = 0;
        ++answers;
        if (std::sscanf(title.c_str(), "%u %u", &first, &second) != 2 || first != second) {
            ++torn;
        } else if (first < before) {
            ++older;
        }
    }
    stop.store(true);
    writer.join();
    close(fd);
    std::printf(
        "%ld answers, %ld older than a version written before the query, %ld torn; %u "
        "versions\n",
        answers, older, torn, written.load());
    EXPECT_EQ(0, older) << "of " << answers << " answers";
    char last[32];
    std::snprintf(last, sizeof last, "%08u %08u", written.load(), written.load());
    EXPECT_EQ(last, installed_.Query(track, kCdPlayerField, 2).value->Text());
    // And still, once the file has settled and what is read is kept.
    std::this_thread::sleep_for(kSettling);
    EXPECT_EQ(last, installed_.Query(track, kCdPlayerField, 2).value->Text());
    EXPECT_EQ(last, installed_.Query(track, kCdPlayerField, 2).value->Text());
}

// A write held part way: the bytes it writes come from memory whose second page is not there
// yet, so the kernel copies the first page into the file, then waits in the write until this
// test supplies the second (userfaultfd). The file's times were stamped when the write began,
// so a query now sees the identity the file keeps afterwards, with a title half new and half
// old. Once the write is done, the query answers the whole new title, not what it read then.
TEST_F(PosixCdPlayer, AWriteHeldPartWayLeavesNoHalfTitleBehind) {
    const int uffd = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC));
    if (uffd < 0) {
        GTEST_SKIP() << "userfaultfd for kernel faults needs root here: " << std::strerror(errno);
    }
    uffdio_api api{};
    api.api = UFFD_API;
    ASSERT_EQ(0, ioctl(uffd, UFFDIO_API, &api));
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Another disc's section fills the first page but for the asked disc's header and the
    // first 20 bytes of its title; the rest of the title is on the second page.
    const auto version = [page](const char* word) {
        std::string text = "[12345678]\r\n;";
        text += std::string(page - 20 - text.size() - 20, ';') + "\r\n[8A0F2C1D]\r\ntitle=";
        for (int i = 0; i < 10; ++i) {
            text += std::string(i > 0 ? " " : "") + word;
        }
        return text + "\r\n";
    };
    const std::string before = version("OLD");
    const std::string after = version("NEW");
    ASSERT_EQ(page - 20, before.find("OLD"));
    installed_.WriteDatabase(before);
    const std::string track = Track();
    EXPECT_EQ("OLD OLD OLD OLD OLD OLD OLD OLD OLD OLD",
              installed_.Query(track, kCdPlayerField, 2).value->Text());

    void* const mapped =
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, mapped);
    auto* const source = static_cast<char*>(mapped);
    std::memcpy(source, after.data(), page);  // the first page is there; the second is not
    uffdio_register missing{};
    missing.range.start = reinterpret_cast<std::uintptr_t>(source + page);
    missing.range.len = page;
    missing.mode = UFFDIO_REGISTER_MODE_MISSING;
    ASSERT_EQ(0, ioctl(uffd, UFFDIO_REGISTER, &missing));
    const int fd = open(installed_.DatabasePath().c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ssize_t wrote = 0;
    std::thread writer([&] { wrote = pwrite(fd, source, after.size(), 0); });

    pollfd held{uffd, POLLIN, 0};
    const bool heldInTime = poll(&held, 1, 10000) == 1;
    uffd_msg fault{};
    const bool faulted = heldInTime && read(uffd, &fault, sizeof fault) == sizeof fault &&
                         fault.event == UFFD_EVENT_PAGEFAULT;
    EXPECT_TRUE(faulted);
    // The file as it is now: the write's first page, then the old second page.
    EXPECT_EQ("NEW NEW NEW NEW NEW OLD OLD OLD OLD OLD",
              installed_.Query(track, kCdPlayerField, 2).value->Text());

    // The rest of the write, from a page that is there.
    void* const rest =
        mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, rest);
    std::memcpy(rest, after.data() + page, after.size() - page);
    uffdio_copy copy{};
    copy.dst = reinterpret_cast<std::uintptr_t>(source + page);
    copy.src = reinterpret_cast<std::uintptr_t>(rest);
    copy.len = page;
    EXPECT_EQ(0, ioctl(uffd, UFFDIO_COPY, &copy));
    writer.join();
    EXPECT_EQ(static_cast<ssize_t>(after.size()), wrote);
    close(fd);
    munmap(rest, page);
    munmap(mapped, 2 * page);
    close(uffd);

    EXPECT_EQ("NEW NEW NEW NEW NEW NEW NEW NEW NEW NEW",
              installed_.Query(track, kCdPlayerField, 2).value->Text());
    std::this_thread::sleep_for(kSettling);
    EXPECT_EQ("NEW NEW NEW NEW NEW NEW NEW NEW NEW NEW",
              installed_.Query(track, kCdPlayerField, 2).value->Text());
}

// Our own reader hands texts over in UTF-8, this build's ANSI code page.
std::string Utf16Le(const std::u16string& text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

TEST_F(PosixCdPlayer, AUtf16DatabaseComesBackAsUtf8) {
    installed_.WriteDatabase(Utf16Le(u"\xFEFF[8A0F2C1D]\r\nartist=Caf\u00E9 \U0001F3B5\r\n"));
    const auto answer = installed_.Query(Track(), kCdPlayerField, 1);
    EXPECT_EQ(cdafields::String, answer.result);
    EXPECT_EQ("Caf\xC3\xA9 \xF0\x9F\x8E\xB5", answer.value->Text());
}

// The 259-character limit counts bytes of the converted text; it never leaves half of a
// character for the host to show as a broken one.
TEST_F(PosixCdPlayer, AUtf16TitleAtTheLimitKeepsWholeCharacters) {
    const std::u16string title = std::u16string(257, u'a') + u"\U0001F3B5";  // 261 bytes in UTF-8
    installed_.WriteDatabase(Utf16Le(u"\xFEFF[8A0F2C1D]\r\nartist=" + title + u"\r\n"));
    const auto answer = installed_.Query(Track(), kCdPlayerField, 1);
    EXPECT_EQ(cdafields::String, answer.result);
    EXPECT_EQ(std::string(257, 'a'), answer.value->Text());
    EXPECT_TRUE(answer.value->OnlyWrote(258));
}

// A host that loads the library through a relative path and then changes its current folder
// still reads the database beside the library, not a "cdplayer.ini" the new folder happens to
// have on the same relative path.
TEST_F(PosixCdPlayer, ALibraryLoadedByARelativePathKeepsItsOwnDatabase) {
    TempFolder home, other;
    std::filesystem::create_directory(home.path() / "plug");
    std::filesystem::create_directory(other.path() / "plug");
    std::filesystem::copy_file(BuiltPluginPath(), home.path() / "plug" / "libcdafields.so");
    home.Write("plug/cdplayer.ini", "[8A0F2C1D]\nartist=beside the library\n");
    other.Write("plug/cdplayer.ini", "[8A0F2C1D]\nartist=another folder's\n");
    const std::string track = Track();

    const auto started = std::filesystem::current_path();
    std::filesystem::current_path(home.path());
    const auto plugin = LoadPluginOrDie("./plug/libcdafields.so");
    std::filesystem::current_path(other.path());
    char value[260] = {};
    const std::int32_t result = plugin->GetValue(track.c_str(), kCdPlayerField, 1, value, 260, 0);
    std::filesystem::current_path(started);
    EXPECT_EQ(cdafields::String, result);
    EXPECT_STREQ("beside the library", value);
}

}  // namespace
