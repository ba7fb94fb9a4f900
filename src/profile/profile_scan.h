// The search for one key of one section in a profile file's text, fed piece by piece, by the
// reading rules of profile_reader.h. Lines may be longer than any piece.
#pragma once

#include <cstddef>
#include <cstdint>

#include "profile/profile_pass.h"

namespace cdafields {

// The white space of profile files, which names and values lose at their ends: the ASCII
// controls from tab to CR, the space, and the end-of-file mark 0x1A.
inline bool IsProfileBlank(unsigned char c) {
    return (c >= '\t' && c <= '\r') || c == ' ' || c == 0x1A;
}

// What ends a line of a profile file: LF or CR (CR LF ends one line).
inline bool IsProfileLineBreak(unsigned char c) {
    return c == '\n' || c == '\r';
}

// A name as asked for: trimmed, without NULs.
struct ProfileName {
    const unsigned char* text;
    std::size_t length;
};

// The name asked for, trimmed of white space.
ProfileName TrimmedProfileName(const char* name);

// Follows a name from the file byte by byte and tells whether it equals the wanted one: white
// space around it does not count, it ends at its first NUL, and ASCII letters match in either
// case.
class ProfileNameMatcher {
  public:
    explicit ProfileNameMatcher(ProfileName wanted) : wanted_(wanted) {}

    void Reset() {
        matched_ = 0;
        state_ = State::Leading;
    }
    void Feed(unsigned char c);
    // Whether the name equals the wanted one if it ends before the next byte.
    bool Matches() const;
    // Whether no byte to come can make it equal.
    bool Lost() const { return state_ == State::Lost; }

  private:
    enum class State { Leading, Comparing, Trailing, Sealed, Lost };

    ProfileName wanted_;
    std::size_t matched_ = 0;
    State state_ = State::Leading;
};

class ProfileScan final : public ProfileTextSink {
  public:
    enum class Outcome { NotFound, KeyWithoutValue, Value };

    // The value, once found, is gathered in `destination`, of `capacity` bytes (at least 1).
    ProfileScan(ProfileName section, ProfileName key, unsigned char* destination,
                std::size_t capacity);
    // A scan that matches no key and so runs to the end of the section: where the section
    // starts and ends, whatever key is asked for.
    explicit ProfileScan(ProfileName section);
    ProfileScan(const ProfileScan&) = delete;
    ProfileScan& operator=(const ProfileScan&) = delete;

    // Forgets all it took in, to scan another text from its start for the same names, into
    // the same destination.
    void Restart();

    // Reads on through the next piece of text; false once the answer is known.
    bool Scan(const unsigned char* p, const unsigned char* end);
    bool Take(const unsigned char* p, const unsigned char* end) override { return Scan(p, end); }
    // The end of the file, which also ends its last line.
    void Finish() override;

    Outcome outcome() const { return outcome_; }
    // For Outcome::Value: its length and last byte, for the quote rule and the cut. Its first
    // min(length, capacity) bytes are at the start of the destination.
    std::uint64_t valueLength() const { return valueCut_ ? valueLength_ : trimmedLength_; }
    unsigned char valueLast() const { return valueCut_ ? lastByte_ : lastNonBlank_; }

    // Offsets in the text fed so far. Whether the section was entered; where the "[" of its
    // header is; and, once the scan is done, where it stopped (just after the byte that ended
    // it). A scan that matches no key is done only at the "]" of the next header.
    bool entered() const { return entered_; }
    bool done() const { return mode_ == Mode::Done; }
    std::uint64_t headerAt() const { return headerAt_; }
    std::uint64_t stoppedAt() const { return fed_; }
    // Where the section entered ends: at the "[" of the header that ended the scan, or where
    // the text fed so far ends.
    std::uint64_t sectionEndAt() const { return endedByHeader_ ? lineAt_ : fed_; }

  private:
    enum class Mode {
        SeekHeader,  // before the section: looking for a "[" that opens a line
        Header,      // before the section: in a line opened by "["
        LineStart,   // in the section: white space at the start of a line
        KeyName,     // in the section: the line's key so far can be the one asked for
        ValueStart,  // in the section: the key is the one asked for; white space after "="
        Value,       // in the section: its value
        Rest,        // in the section: nothing more to learn, unless a "]" makes it a header
        Done,
    };

    void TakeByte(unsigned char c);
    void TakeValue(unsigned char c);
    void EndLine();
    void Stop(Outcome outcome) {
        outcome_ = outcome;
        mode_ = Mode::Done;
    }

    ProfileNameMatcher header_;
    ProfileNameMatcher key_;
    bool keys_ = true;  // false: no line is the key asked for
    unsigned char* const destination_;
    const std::size_t capacity_;
    const ProfileName section_;

    // The state of the scan, which Restart sets for the start of a text.
    Mode mode_;
    Outcome outcome_;

    bool lineClean_;       // SeekHeader: only white space since the last line end
    bool closed_;          // Header: a "]" came after the "["
    bool headerIsWanted_;  // Header: the name up to the latest "]" is the one asked for
    bool bracketLine_;     // in the section: the line starts with "["

    // The value: one line at most is ever gathered, since the first line with the key decides.
    std::uint64_t valueLength_;    // bytes so far
    std::uint64_t trimmedLength_;  // bytes up to the last non-blank one
    unsigned char lastByte_;
    unsigned char lastNonBlank_;
    bool valueCut_;  // a NUL ended it

    std::uint64_t fed_;  // bytes of text taken, up to where the scan stopped
    std::uint64_t headerAt_;
    std::uint64_t lineAt_;  // in the section: where the latest line starting with "[" starts
    bool entered_;
    bool endedByHeader_;
};

// A set of the names that the headers of a file may give their sections, kept as a fixed
// array of bits (a Bloom filter): a name not in it is surely no section of the file, a name in
// it may be one. Each header adds its name's first word: the bytes after "[" and white space,
// up to the first white space, NUL or "]", in one letter case. A section name asked for can
// only match a header whose first word is its own, so the set never misses a section; it also
// takes in words of lines that turn out to be no headers, which only makes it less sure.
class ProfileSectionNames {
  public:
    void Clear();
    // Takes in the first words of the headers in the next piece of text.
    void Scan(const unsigned char* p, const unsigned char* end);
    // Whether the file may have a section of the name asked for (trimmed, not empty).
    bool MayHold(ProfileName section) const;

  private:
    static constexpr std::size_t kBits = std::size_t{1} << 20;
    static constexpr int kProbes = 3;  // bits set for each name, from one 64-bit hash
    static std::size_t BitOf(std::uint64_t hash, int probe);
    void Add(std::uint64_t hash);
    const unsigned char* TakeWord(const unsigned char* p, const unsigned char* end);

    std::uint64_t bits_[kBits / 64] = {};
    // Something but white space since the last line end. Every member starts as zero bytes, so
    // that the process's memory holding this set takes no room in the library's file.
    bool dirty_ = false;
    bool inWord_ = false;       // a header's first word runs on into the next piece
    bool wordStarted_ = false;  // past the white space after "["
    std::uint64_t hash_ = 0;
};

}  // namespace cdafields
