// What lookups in one profile file found, kept across lookups so that asking again costs a
// look at the file's identity instead of a read of the file: the text of the section asked
// for, when it is no larger than a disc's section with long titles (a larger one is searched
// for again at each lookup); that a section is not in the file at all; and the names the
// file's headers may give (ProfileSectionNames), so that a disc without a section is answered
// without a read even the first time it is asked for.
//
// Everything is kept for one identity of the file, as the system reports it (device, file
// number, size, modification and status-change times). A lookup for another identity forgets
// it all and reads the file afresh, so any change that changes the identity shows at once.
// Two versions the system reports identically (same size and both times) are not told apart.
//
// Nothing is kept from a file whose status-change time is not older than the moment the read
// began by more than kProfileSettleSeconds: such a file is read afresh at each lookup until it
// settles. A system stamps a write's times when the write begins, then copies its bytes, so a
// read during a write can see the final identity with part of the old bytes; and a coarse
// clock (whole seconds; vfat's 2 seconds) gives two versions saved within one step the same
// times. Both are over once the change time is that far in the past: a later write stamps a
// later time.
// Kept text is checked as it is scanned (its header line must be there, as the section asked
// for); anything unexpected reads the file through. The answers are ReadProfileString's,
// always.
#pragma once

#include <cstddef>
#include <cstdint>

#include "profile/profile_byte_source.h"
#include "profile/profile_scan.h"

namespace cdafields {

// A file's identity as the system reports it; filled in by whoever opens the file (stat and
// fstat in the POSIX lookup; in the Windows benchmark, the size, the last write time as both
// times and the creation time as the file number, with the device 0). Two reports are the
// same file, unchanged, when every field is equal.
struct ProfileFileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
};

bool operator==(const ProfileFileIdentity& a, const ProfileFileIdentity& b);

// A moment on the clock the system stamps file times with (the same epoch and steps as
// ProfileFileIdentity's times), read by the platform.
struct ProfileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
};

// The coarsest step of a file time trusted: vfat's.
constexpr std::int64_t kProfileSettleSeconds = 2;

// Whether a file whose status changed at `identity`'s change time had settled when a read began
// at `readStarted`: the change lies more than kProfileSettleSeconds before it.
bool SettledBefore(const ProfileFileIdentity& identity, const ProfileTime& readStarted);

// An open profile file: its bytes from the start through Read, and from anywhere through ReadAt.
class ProfileFile : public ProfileByteSource {
  public:
    // As Read, from `offset` bytes into the file, without moving where Read goes on.
    virtual std::ptrdiff_t ReadAt(std::uint64_t offset, unsigned char* into,
                                  std::size_t capacity) = 0;
    // The identity of the open file now; false when the system cannot tell.
    virtual bool Identity(ProfileFileIdentity& identity) = 0;

  protected:
    ~ProfileFile() = default;
};

// Holds no heap and makes no allocation. Not safe to share between threads without a lock.
class ProfileMemory {
  public:
    ProfileMemory() = default;
    // Keeps the text of sections of at most `textLimit` bytes (up to its usual room); tests use
    // small limits to reach larger sections with small files.
    explicit ProfileMemory(std::size_t textLimit)
        : textShortfall_(textLimit < kSectionTextCapacity ? kSectionTextCapacity - textLimit : 0) {}
    ProfileMemory(const ProfileMemory&) = delete;
    ProfileMemory& operator=(const ProfileMemory&) = delete;

    // Lookups go through LookUpProfileStringInFile (profile_lookup.h), which asks Recall first and,
    // when the file must be read, runs its pass between StartRead and Learn. The memory never
    // writes an answer: it tells the lookup what text to scan, and learns from the scans.
    //
    // What is kept for `section` (trimmed) in the file whose identity is `identity`: that the
    // section is surely not in it (Absent), the section's text to scan (Text: from the "[" of
    // its header; a scan that does not find that header at the text's start, or that needs
    // more than the text, finds it is not what was kept, and the file is read), or nothing that
    // answers without a read (MustRead). Valid until the memory next changes.
    struct Recalled {
        enum class Kind { MustRead, Absent, Text };
        Kind kind = Kind::MustRead;
        const unsigned char* text = nullptr;
        std::size_t length = 0;
        bool atFileEnd = false;  // the section runs to the end of the file
    };
    Recalled Recall(const ProfileFileIdentity& identity, ProfileName section);

    // What a read of the open file may teach the memory, from StartRead to Learn.
    struct Reading {
        bool identified = false;  // the file's identity is known: the read may be kept
        bool settled = false;     // the file had settled when the read began
        ProfileFileIdentity before;
        // The set of section names the read fills in, for a file read for a new identity,
        // which is then read to its end once; null when there is none to fill.
        ProfileSectionNames* names = nullptr;
    };
    // A read of the open `file` begins; `readStarted`: the clock before the file was opened.
    Reading StartRead(ProfileFile& file, const ProfileTime& readStarted);
    // The read's pass went through (a pass that failed teaches nothing): `bounds` found where
    // `section` is in the file's text, which is its bytes (`passesBytes`) after a mark of
    // `markLength` bytes, or text converted from them. What a file not settled gives is not
    // kept; what was read must be all of one version of the file.
    void Learn(ProfileFile& file, const Reading& reading, ProfileName section,
               const ProfileScan& bounds, bool passesBytes, std::size_t markLength);

    void Forget();

  private:
    static constexpr std::size_t kSections = 4;
    static constexpr std::size_t kNameCapacity = 64;
    // Room for a disc's section with long titles; a larger one is not kept.
    static constexpr std::size_t kSectionTextCapacity = 4096;

    struct Section {
        enum class Kind { Unused, Absent, Text };
        Kind kind = Kind::Unused;
        unsigned char name[kNameCapacity] = {};  // as asked for, trimmed
        std::size_t nameLength = 0;
        bool atFileEnd = false;  // the section runs to the end of the file
        std::size_t textLength = 0;
        unsigned char text[kSectionTextCapacity] =
            {};  // Text: from the "[" of its header to its end
    };

    Section* Find(ProfileName section);
    void Remember(ProfileFile& file, ProfileName section, const ProfileScan& bounds,
                  bool passesBytes, std::size_t markLength);

    // The usual room less the limit kept: zero by default, so that the process's memory is all
    // zero bytes and takes no room in the library's file (its data would otherwise be stored).
    std::size_t textShortfall_ = 0;
    bool known_ = false;  // the rest holds for identity_
    ProfileFileIdentity identity_;
    ProfileSectionNames names_;
    Section sections_[kSections];
    std::size_t next_ = 0;  // the entry taken next, the oldest
};

// The one ProfileMemory of the process, for the library's own lookups. It needs no lock of
// its own: profile lookups happen only inside value queries, which hold the process-wide
// QueryLock from start to end.
ProfileMemory& SharedProfileMemory();

}  // namespace cdafields
