#include "profile/profile_scan.h"

#include <cstring>

namespace cdafields {

namespace {

bool IsBlank(unsigned char c) {
    return IsProfileBlank(c);
}

bool IsLineBreak(unsigned char c) {
    return IsProfileLineBreak(c);
}

unsigned char FoldCase(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The first LF or CR in [p, end), or end.
const unsigned char* FindLineBreak(const unsigned char* p, const unsigned char* end) {
    const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const unsigned char* limit = lf != nullptr ? static_cast<const unsigned char*>(lf) : end;
    const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(limit - p));
    return cr != nullptr ? static_cast<const unsigned char*>(cr) : limit;
}

// Whether the bytes before `at` back to the last line break are all white space; `cleanBefore`
// answers for the bytes before `begin`.
bool OnlyBlanksBefore(const unsigned char* begin, const unsigned char* at, bool cleanBefore) {
    while (at != begin) {
        const unsigned char c = *--at;
        if (IsLineBreak(c)) {
            return true;
        }
        if (!IsBlank(c)) {
            return false;
        }
    }
    return cleanBefore;
}

// Whether the line whose "[" is at `open` can be the header of the section `wanted`, judged
// by the bytes after the "[" that are in this piece: white space, then the name asked for in
// either letter case. A piece that ends first leaves it open. Most headers of other sections
// fail at their first byte, without the walk through the header that the scan makes.
bool MayOpenWanted(const unsigned char* open, const unsigned char* end, ProfileName wanted) {
    const unsigned char* p = open + 1;
    while (p != end && IsBlank(*p)) {
        if (IsLineBreak(*p)) {
            return false;  // the line is over before any "]"
        }
        ++p;
    }
    for (std::size_t i = 0; i < wanted.length && p != end; ++i, ++p) {
        if (FoldCase(*p) != FoldCase(wanted.text[i])) {
            return false;
        }
    }
    return true;
}

// The first "[" in [from, end) that `accept` takes and that has only white space before it on
// its line, or null; `begin` is where the piece starts, and `clean` tells whether its line held
// only white space before it. A header needs a "[" that opens a line, so the search for the
// section asked for and the set of the file's section names both jump from "[" to "[" instead
// of walking the lines, and every line the one can take for a header the other sees too.
template <typename Accept>
const unsigned char* FindHeaderOpen(const unsigned char* begin, const unsigned char* from,
                                    const unsigned char* end, bool clean, Accept accept) {
    for (;;) {
        const void* hit = std::memchr(from, '[', static_cast<std::size_t>(end - from));
        if (hit == nullptr) {
            return nullptr;
        }
        const auto open = static_cast<const unsigned char*>(hit);
        if (accept(open) && OnlyBlanksBefore(begin, open, clean)) {
            return open;
        }
        from = open + 1;
    }
}

// The first "[" in [p, end) that opens a line and may open the section `wanted`
// (MayOpenWanted), or null. `clean` tells whether the line held only white space before p, and
// is brought up to date for end. Outside the section asked for nothing but its header matters,
// and other sections' headers are passed over at their first byte.
const unsigned char* FindWantedHeader(const unsigned char* p, const unsigned char* end,
                                      ProfileName wanted, bool& clean) {
    const unsigned char* open = FindHeaderOpen(
        p, p, end, clean, [&](const unsigned char* at) { return MayOpenWanted(at, end, wanted); });
    if (open == nullptr) {
        clean = OnlyBlanksBefore(p, end, clean);
    }
    return open;
}

}  // namespace

ProfileName TrimmedProfileName(const char* name) {
    auto begin = reinterpret_cast<const unsigned char*>(name);
    while (IsBlank(*begin)) {
        ++begin;
    }
    const unsigned char* end = begin + std::strlen(reinterpret_cast<const char*>(begin));
    while (end != begin && IsBlank(end[-1])) {
        --end;
    }
    return {begin, static_cast<std::size_t>(end - begin)};
}

void ProfileNameMatcher::Feed(unsigned char c) {
    switch (state_) {
        case State::Leading:
            if (IsBlank(c)) {
                return;
            }
            state_ = State::Comparing;
            [[fallthrough]];
        case State::Comparing:
            if (matched_ < wanted_.length) {
                // A NUL never matches: the wanted name holds none.
                const bool same = FoldCase(c) == FoldCase(wanted_.text[matched_]);
                state_ = same ? State::Comparing : State::Lost;
                matched_ += same ? 1 : 0;
            } else if (c == '\0') {
                state_ = State::Sealed;  // the name ends here, whatever follows
            } else {
                state_ = IsBlank(c) ? State::Trailing : State::Lost;
            }
            return;
        case State::Trailing:
            // White space then a NUL still leaves the white space in the name.
            if (!IsBlank(c)) {
                state_ = State::Lost;
            }
            return;
        case State::Sealed:
        case State::Lost:
            return;
    }
}

bool ProfileNameMatcher::Matches() const {
    switch (state_) {
        case State::Leading:
        case State::Comparing:
            return matched_ == wanted_.length;
        case State::Trailing:
        case State::Sealed:
            return true;
        case State::Lost:
            break;
    }
    return false;
}

ProfileScan::ProfileScan(ProfileName section, ProfileName key, unsigned char* destination,
                         std::size_t capacity)
    : header_(section),
      key_(key),
      destination_(destination),
      capacity_(capacity),
      section_(section) {
    Restart();
}

ProfileScan::ProfileScan(ProfileName section)
    : ProfileScan(section, ProfileName{nullptr, 0}, nullptr, 0) {
    keys_ = false;
}

void ProfileScan::Restart() {
    header_.Reset();
    key_.Reset();
    // The lines before the first header form the section with the empty name.
    mode_ = section_.length == 0 ? Mode::LineStart : Mode::SeekHeader;
    entered_ = section_.length == 0;
    outcome_ = Outcome::NotFound;
    lineClean_ = true;
    closed_ = false;
    headerIsWanted_ = false;
    bracketLine_ = false;
    valueLength_ = 0;
    trimmedLength_ = 0;
    lastByte_ = 0;
    lastNonBlank_ = 0;
    valueCut_ = false;
    fed_ = 0;
    headerAt_ = 0;
    lineAt_ = 0;
    endedByHeader_ = false;
}

bool ProfileScan::Scan(const unsigned char* p, const unsigned char* end) {
    const unsigned char* const begin = p;
    const std::uint64_t base = fed_;
    while (p != end && mode_ != Mode::Done) {
        if (mode_ == Mode::SeekHeader) {
            const unsigned char* open = FindWantedHeader(p, end, section_, lineClean_);
            if (open == nullptr) {
                break;
            }
            headerAt_ = base + static_cast<std::uint64_t>(open - begin);
            header_.Reset();
            closed_ = false;
            headerIsWanted_ = false;
            mode_ = Mode::Header;
            p = open + 1;
            continue;
        }
        if (mode_ == Mode::Rest && !bracketLine_) {
            p = FindLineBreak(p, end);
            if (p == end) {
                break;
            }
        }
        const unsigned char c = *p++;
        if (IsLineBreak(c)) {
            EndLine();
        } else {
            if (c == '[' && mode_ == Mode::LineStart) {
                lineAt_ = base + static_cast<std::uint64_t>(p - 1 - begin);
            }
            TakeByte(c);
        }
    }
    fed_ = base + static_cast<std::uint64_t>((mode_ == Mode::Done ? p : end) - begin);
    return mode_ != Mode::Done;
}

void ProfileScan::Finish() {
    if (mode_ != Mode::Done && mode_ != Mode::SeekHeader) {
        EndLine();
    }
}

void ProfileScan::TakeByte(unsigned char c) {
    if (mode_ == Mode::Header) {
        // The name runs to the line's last "]": judge it at every "]", keep the last verdict.
        if (c == ']') {
            closed_ = true;
            headerIsWanted_ = header_.Matches();
        }
        header_.Feed(c);
        if (header_.Lost() && !headerIsWanted_) {
            mode_ = Mode::SeekHeader;
            lineClean_ = false;
        }
        return;
    }
    if (mode_ == Mode::LineStart) {
        if (IsBlank(c)) {
            return;
        }
        bracketLine_ = c == '[';
        key_.Reset();
        mode_ = Mode::KeyName;
    } else if (bracketLine_ && c == ']') {
        Stop(Outcome::NotFound);  // a header: the section is over
        endedByHeader_ = true;
        return;
    }
    switch (mode_) {
        case Mode::KeyName:
            if (!keys_) {
                mode_ = Mode::Rest;
                return;
            }
            if (c == '=') {
                mode_ = key_.Matches() ? Mode::ValueStart : Mode::Rest;
                return;
            }
            key_.Feed(c);
            if (key_.Lost()) {
                mode_ = Mode::Rest;
            }
            return;
        case Mode::ValueStart:
            if (IsBlank(c)) {
                return;
            }
            mode_ = Mode::Value;
            [[fallthrough]];
        case Mode::Value:
            TakeValue(c);
            return;
        default:
            return;
    }
}

void ProfileScan::TakeValue(unsigned char c) {
    if (valueCut_) {
        return;
    }
    if (c == '\0') {
        valueCut_ = true;
        if (!bracketLine_) {
            Stop(Outcome::Value);  // nothing after the NUL counts
        }
        return;
    }
    if (valueLength_ < capacity_) {
        destination_[valueLength_] = c;
    }
    ++valueLength_;
    lastByte_ = c;
    if (!IsBlank(c)) {
        trimmedLength_ = valueLength_;
        lastNonBlank_ = c;
    }
}

void ProfileScan::EndLine() {
    switch (mode_) {
        case Mode::Header:
            if (closed_ && headerIsWanted_) {
                mode_ = Mode::LineStart;
                entered_ = true;
            } else {
                mode_ = Mode::SeekHeader;
                lineClean_ = true;
            }
            return;
        case Mode::KeyName:
            if (key_.Matches()) {
                Stop(Outcome::KeyWithoutValue);
                return;
            }
            break;
        case Mode::ValueStart:
        case Mode::Value:
            Stop(Outcome::Value);
            return;
        default:
            break;
    }
    mode_ = Mode::LineStart;
}

namespace {

constexpr std::uint64_t kHashStart = 14695981039346656037ull;

std::uint64_t HashStep(std::uint64_t hash, unsigned char c) {
    return (hash ^ FoldCase(c)) * 1099511628211ull;
}

// Where a header's first word ends; a line end ends the header too.
bool EndsWord(unsigned char c) {
    return c == '\0' || c == ']' || IsBlank(c);
}

}  // namespace

void ProfileSectionNames::Clear() {
    std::memset(bits_, 0, sizeof bits_);
    dirty_ = false;
    inWord_ = false;
    wordStarted_ = false;
    hash_ = 0;
}

std::size_t ProfileSectionNames::BitOf(std::uint64_t hash, int probe) {
    return static_cast<std::size_t>(hash >> (21 * probe)) % kBits;
}

void ProfileSectionNames::Add(std::uint64_t hash) {
    for (int probe = 0; probe < kProbes; ++probe) {
        const std::size_t bit = BitOf(hash, probe);
        bits_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
}

bool ProfileSectionNames::MayHold(ProfileName section) const {
    std::uint64_t hash = kHashStart;
    for (std::size_t i = 0; i < section.length && !EndsWord(section.text[i]); ++i) {
        hash = HashStep(hash, section.text[i]);
    }
    for (int probe = 0; probe < kProbes; ++probe) {
        const std::size_t bit = BitOf(hash, probe);
        if ((bits_[bit / 64] >> (bit % 64) & 1) == 0) {
            return false;
        }
    }
    return true;
}

// Follows the first word of a header from `p`, and adds it once it ends; answers where it
// ended, or `end` when it runs on.
const unsigned char* ProfileSectionNames::TakeWord(const unsigned char* p,
                                                   const unsigned char* end) {
    for (; p != end; ++p) {
        const unsigned char c = *p;
        if (!wordStarted_ && IsBlank(c) && !IsLineBreak(c)) {
            continue;
        }
        wordStarted_ = true;
        if (EndsWord(c)) {
            Add(hash_);
            inWord_ = false;
            return p;
        }
        hash_ = HashStep(hash_, c);
    }
    return end;
}

void ProfileSectionNames::Scan(const unsigned char* p, const unsigned char* end) {
    const unsigned char* const begin = p;
    const bool cleanAtBegin = !dirty_;
    if (inWord_) {
        p = TakeWord(p, end);
    }
    while (p != end) {
        const unsigned char* open =
            FindHeaderOpen(begin, p, end, cleanAtBegin, [](const unsigned char*) { return true; });
        if (open == nullptr) {
            break;
        }
        inWord_ = true;
        wordStarted_ = false;
        hash_ = kHashStart;
        p = TakeWord(open + 1, end);
    }
    dirty_ = !OnlyBlanksBefore(begin, end, cleanAtBegin);
}

}  // namespace cdafields
