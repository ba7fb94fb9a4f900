// Our profile reader, with its memory of earlier lookups, against the platform's
// GetPrivateProfileStringA, on the same database files, in one Windows process (make
// bench-win64 runs it under wine64). Prints medians and
// their ratio for databases of 10 KB, 1 MB and 10 MB; both readers must give the same text.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cdplayer_database.h"
#include "profile/profile_lookup.h"

namespace {

using Clock = std::chrono::steady_clock;

// The identity a Windows file can report both by its name (GetFileAttributesExA, which needs no
// open, as stat on POSIX) and by a handle: its size, its last write time and, where POSIX has
// a file number, its creation time (a file put in its place was created at another time).
// Times are in 100 ns steps. The handle's volume serial and change time are left out: the name
// cannot report them, and under Wine the volume query alone costs more than a whole lookup. The
// last write time stands in for the change time, which the memory's settling rule reads.
cdafields::ProfileFileIdentity IdentityOf(std::uint64_t size, std::int64_t written,
                                          std::int64_t created) {
    cdafields::ProfileFileIdentity identity;
    identity.size = size;
    identity.modifiedSeconds = written / 10000000;
    identity.modifiedNanoseconds = written % 10000000 * 100;
    identity.changedSeconds = identity.modifiedSeconds;
    identity.changedNanoseconds = identity.modifiedNanoseconds;
    identity.inode = static_cast<std::uint64_t>(created);
    return identity;
}

std::int64_t Ticks(const FILETIME& time) {
    return static_cast<std::int64_t>(std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime);
}

// A Windows file as the reader's file.
class WindowsFile final : public cdafields::ProfileFile {
  public:
    explicit WindowsFile(HANDLE file) : file_(file) {}
    std::ptrdiff_t Read(unsigned char* into, std::size_t capacity) override {
        DWORD got = 0;
        if (!ReadFile(file_, into, static_cast<DWORD>(capacity), &got, nullptr)) {
            return -1;
        }
        return static_cast<std::ptrdiff_t>(got);
    }
    std::ptrdiff_t ReadAt(std::uint64_t offset, unsigned char* into,
                          std::size_t capacity) override {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (!ReadFile(file_, into, static_cast<DWORD>(capacity), &got, &at)) {
            return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
        }
        return static_cast<std::ptrdiff_t>(got);
    }
    bool Identity(cdafields::ProfileFileIdentity& identity) override {
        FILE_BASIC_INFO basic;
        FILE_STANDARD_INFO standard;
        if (!GetFileInformationByHandleEx(file_, FileBasicInfo, &basic, sizeof basic) ||
            !GetFileInformationByHandleEx(file_, FileStandardInfo, &standard, sizeof standard)) {
            return false;
        }
        identity = IdentityOf(static_cast<std::uint64_t>(standard.EndOfFile.QuadPart),
                              basic.LastWriteTime.QuadPart, basic.CreationTime.QuadPart);
        return true;
    }

  private:
    HANDLE file_;
};

unsigned char gWork[512 * 1024];

// The database by its name, as the Linux build finds it: the identity by name before any open,
// the system clock, the file opened for reading.
class NameOpener final : public cdafields::ProfileFileOpener {
  public:
    explicit NameOpener(const std::string& path) : path_(path) {}
    ~NameOpener() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    NameOpener(const NameOpener&) = delete;
    NameOpener& operator=(const NameOpener&) = delete;

    bool IdentityByName(cdafields::ProfileFileIdentity& identity) override {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(path_.c_str(), GetFileExInfoStandard, &data)) {
            return false;
        }
        identity = IdentityOf(std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow,
                              Ticks(data.ftLastWriteTime), Ticks(data.ftCreationTime));
        return true;
    }
    cdafields::ProfileTime Now() override {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        const std::int64_t ticks = Ticks(now);
        return {ticks / 10000000, ticks % 10000000 * 100};
    }
    cdafields::ProfileFile* Open() override {
        handle_ = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            return nullptr;
        }
        file_.emplace(handle_);
        return &*file_;
    }

  private:
    const std::string& path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::optional<WindowsFile> file_;
};

// The reader with its memory, as the Linux build calls it.
std::int32_t OurLookup(const std::string& path, const char* section, const char* key, char* value) {
    NameOpener opener(path);
    return cdafields::LookUpProfileStringInFile(cdafields::SharedProfileMemory(), opener, section,
                                                key, "", value, 260, gWork, sizeof gWork);
}

template <typename Lookup>
double MedianMicroseconds(std::vector<double>& samples, Lookup lookup) {
    const auto start = Clock::now();
    lookup();
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

}  // namespace

int main() {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::printf("%-10s %14s %14s %8s\n", "database", "ours (us)", "platform (us)", "ratio");
    int status = 0;
    for (std::size_t size : {std::size_t{10} << 10, std::size_t{1} << 20, std::size_t{10} << 20}) {
        const std::string path =
            std::string(folder) + "cdafields-bench-" + std::to_string(size) + ".ini";
        // Track 12 of the last disc: the file's last line.
        char section[16];
        std::snprintf(section, sizeof section, "%X",
                      static_cast<unsigned>(testing_support::WriteCdPlayerDatabase(path, size)));
        // Repeated lookups are measured: the memory keeps nothing of a file until it settles.
        Sleep(static_cast<DWORD>(cdafields::kProfileSettleSeconds * 1000 + 100));
        const int rounds = size > (std::size_t{1} << 20) ? 30 : 200;
        std::vector<double> ours, platform;
        double oursMedian = 0, platformMedian = 0;
        for (int round = 0; round < rounds; ++round) {
            char a[300] = {}, b[300] = {};
            // Alternate which goes first, so neither always finds the file in a warmer cache.
            auto runOurs = [&] { OurLookup(path, section, "11", a); };
            auto runPlatform = [&] {
                GetPrivateProfileStringA(section, "11", "", b, 260, path.c_str());
            };
            if (round % 2 == 0) {
                oursMedian = MedianMicroseconds(ours, runOurs);
                platformMedian = MedianMicroseconds(platform, runPlatform);
            } else {
                platformMedian = MedianMicroseconds(platform, runPlatform);
                oursMedian = MedianMicroseconds(ours, runOurs);
            }
            if (std::string(a) != b || std::string(a).rfind("Track 12 of Disc ", 0) != 0) {
                std::printf("answers differ: \"%s\" and \"%s\"\n", a, b);
                status = 1;
            }
        }
        std::printf("%-10s %14.1f %14.1f %7.3fx\n", (std::to_string(size >> 10) + " KB").c_str(),
                    oursMedian, platformMedian, oursMedian / platformMedian);
        DeleteFileA(path.c_str());
    }
    return status;
}
