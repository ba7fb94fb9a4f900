#include "profile_reader_checks.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "profile/profile_lookup.h"
#include "profile/profile_reader.h"
#include "profile_bytes.h"
#include "reference_profile_reader.h"

namespace fuzz_checks {

namespace {

// Byte 0: the largest piece (bits 0-3), pieces of varying size up to it (bit 4), and reading
// that fails (bit 7) at the start, a third of the way, two thirds of the way or at the end of
// the file (bits 5-6).
constexpr std::size_t kWhole = SIZE_MAX;
constexpr std::size_t kPieceSizes[16] = {1,  2,  3,  4,  5,   6,    7,     8,
                                         11, 16, 31, 64, 255, 4096, 65536, kWhole};
// Byte 1, bits 0-3.
constexpr std::size_t kWorkSizes[16] = {16, 17, 18, 19, 20, 21,  23,   24,
                                        25, 31, 32, 33, 64, 100, 4096, 64 * 1024};
// Byte 2, bits 0-4.
constexpr std::int32_t kDestinationSizes[32] = {
    260, 0,  -1, INT_MIN, 1,  2,  3,   4,   5,   6,   7,   8,   9,   10,  11,   16,
    17,  31, 32, 33,      64, 99, 257, 258, 259, 261, 262, 263, 300, 520, 1000, 4096};

// A file in memory handed out in pieces as `plan` (byte 0) says, with a read error where it
// says; ReadAt hands out pieces of the same largest size and fails from the same place on.
testing_support::ProfileBytes Planned(const std::string& bytes, std::uint8_t plan,
                                      std::uint64_t seed) {
    testing_support::ProfileBytes file(bytes);
    file.Pieces(kPieceSizes[plan & 0x0F], (plan & 0x10) != 0, seed);
    if ((plan & 0x80) != 0) {
        file.FailFrom(bytes.size() * ((plan >> 5) & 3) / 3);
    }
    return file;
}

// A version of the file as a lookup finds it, with a stand-in clock.
class Opener final : public cdafields::ProfileFileOpener {
  public:
    Opener(testing_support::ProfileBytes& file, const cdafields::ProfileFileIdentity& identity,
           const cdafields::ProfileTime& now)
        : file_(file), identity_(identity), now_(now) {}
    bool IdentityByName(cdafields::ProfileFileIdentity& identity) override {
        identity = identity_;
        return true;
    }
    cdafields::ProfileTime Now() override { return now_; }
    cdafields::ProfileFile* Open() override { return &file_; }

  private:
    testing_support::ProfileBytes& file_;
    cdafields::ProfileFileIdentity identity_;
    cdafields::ProfileTime now_;
};

std::uint64_t Hash(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) {
        h = (h ^ data[i]) * 1099511628211ull;
    }
    return h;
}

std::string Escaped(const std::string& text, std::size_t limit = 200) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    out += text.size() > limit ? "\"... (" + std::to_string(text.size()) + " bytes)" : "\"";
    return out;
}

std::string Show(const ProfileAnswer& answer) {
    return std::to_string(answer.count) + " " + Escaped(answer.text, 300);
}

struct Lookup {
    std::string section, key;
};

struct Run {
    std::uint8_t pieces, work, destination;
};

// One ReadProfileString call, in buffers of exactly the sizes it is given so that
// AddressSanitizer sees any step outside them. Answers "" when the destination is left as the
// contract says, with the answer in `answer`.
std::string CallReader(const ProfileInput& input, const Lookup& lookup, const Run& run,
                       std::uint64_t seed, ProfileAnswer& answer, bool& failed,
                       bool& failedAtOnce) {
    testing_support::ProfileBytes source = Planned(input.file, run.pieces, seed);
    const std::int32_t destinationSize = kDestinationSizes[run.destination & 0x1F];
    std::vector<unsigned char> work(kWorkSizes[run.work & 0x0F]);
    std::vector<char> destination(destinationSize > 0 ? destinationSize : 1, '\x5A');
    const std::int32_t count = cdafields::ReadProfileString(
        source, lookup.section.c_str(), lookup.key.c_str(), input.defaultText.c_str(),
        destination.data(), destinationSize, work.data(), work.size());
    failed = source.fails();
    failedAtOnce = source.failsAtOnce();
    if (destinationSize <= 0) {
        answer = {count, ""};
        return destination[0] == '\x5A' ? "" : "wrote into a destination of size 0 or less";
    }
    if (count < 0 || count >= destinationSize) {
        answer = {count, ""};
        return "answered " + std::to_string(count) + " for a destination of " +
               std::to_string(destinationSize) + " bytes";
    }
    if (destination[count] != '\0') {
        answer = {count, std::string(destination.data(), count)};
        return "no NUL after the " + std::to_string(count) + " characters copied";
    }
    answer = {count, std::string(destination.data(), count)};
    return "";
}

std::string Describe(const ProfileInput& input, const Lookup& lookup, const Run& run) {
    return "section " + Escaped(lookup.section) + " key " + Escaped(lookup.key) + " default " +
           Escaped(input.defaultText) + ", pieces " +
           Escaped(std::string(1, static_cast<char>(run.pieces))) + " work " +
           std::to_string(kWorkSizes[run.work & 0x0F]) + " destination " +
           std::to_string(kDestinationSizes[run.destination & 0x1F]) + ", file " +
           Escaped(input.file, 400);
}

std::string Check(const ProfileInput& input, const Lookup& lookup, const Run& run,
                  std::uint64_t seed) {
    ProfileAnswer got{};
    bool failed = false;
    bool failedAtOnce = false;
    const std::string fault = CallReader(input, lookup, run, seed, got, failed, failedAtOnce);
    if (!fault.empty()) {
        return fault + "; " + Describe(input, lookup, run);
    }
    const std::int32_t destinationSize = kDestinationSizes[run.destination & 0x1F];
    const ProfileAnswer read = ReferenceProfileString(input.file, lookup.section, lookup.key,
                                                      input.defaultText, destinationSize);
    const ProfileAnswer unread = ReferenceDefaultOnly(input.defaultText, destinationSize);
    // A read error answers as a file that cannot be read, unless the answer was known before
    // the reader came to it; it never reads further than that, so either answer may be right,
    // except when the very first read fails.
    const bool right = failed ? got == unread || (!failedAtOnce && got == read) : got == read;
    if (right) {
        return "";
    }
    return "answered " + Show(got) + ", the reference " + Show(read) +
           (failed ? " (or " + Show(unread) + " for the read error)" : "") + "; " +
           Describe(input, lookup, run);
}

// Names as the file spells them, white space, letter case and all, so that lookups find
// something: the key of the line `pick` selects, and the section of the nearest header above.
Lookup NamesFromFile(const std::string& file, std::uint64_t pick) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : ReferenceProfileText(file)) {
        if (c == '\n' || c == '\r') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    const std::size_t chosen = pick % lines.size();
    Lookup lookup;
    lookup.key = lines[chosen].substr(0, lines[chosen].find('='));
    for (std::size_t i = chosen + 1; i-- > 0;) {
        const std::size_t open = lines[i].find('[');
        const std::size_t close = lines[i].rfind(']');
        if (open != std::string::npos && close != std::string::npos && close > open) {
            lookup.section = lines[i].substr(open + 1, close - open - 1);
            break;
        }
    }
    // Names are C strings; and every other time in the other letter case.
    for (std::string* name : {&lookup.section, &lookup.key}) {
        name->resize(std::strlen(name->c_str()));
        if ((pick >> 40 & 1) != 0) {
            for (char& c : *name) {
                c = static_cast<char>(c >= 'a' && c <= 'z'   ? c - 'a' + 'A'
                                      : c >= 'A' && c <= 'Z' ? c - 'A' + 'a'
                                                             : c);
            }
        }
    }
    return lookup;
}

// The bytes up to the next NUL, or to the end; `p` moves past the NUL.
std::string NextPart(const std::uint8_t*& p, const std::uint8_t* end) {
    const void* nul = std::memchr(p, 0, static_cast<std::size_t>(end - p));
    const std::uint8_t* stop = nul != nullptr ? static_cast<const std::uint8_t*>(nul) : end;
    std::string part(reinterpret_cast<const char*>(p), static_cast<std::size_t>(stop - p));
    p = stop == end ? end : stop + 1;
    return part;
}

// Steps of a sequence, drawn from a generator seeded by the input.
class Steps {
  public:
    explicit Steps(std::uint64_t seed) : state_(seed | 1) {}
    std::uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }

  private:
    std::uint64_t state_;
};

// The next version of the file: bytes replaced in place (its size kept, and its modification
// time put back as utimensat can, so only the status-change time tells it apart), bytes put in
// or taken out, a line cut, the first version again, or the same bytes written again. The
// identity changes whenever the bytes do; for the same bytes the step may keep it.
void ChangeFile(Steps& steps, const std::string& first, std::string& file,
                cdafields::ProfileFileIdentity& identity) {
    static const char kBytes[] = "[]=\n\r \"aAkK0";
    const std::uint64_t r = steps.Next();
    const std::string before = file;
    const std::size_t at = file.empty() ? 0 : static_cast<std::size_t>(r >> 16) % file.size();
    const char byte = kBytes[(r >> 8) % (sizeof kBytes - 1)];
    switch (r % 6) {
        case 0:
            if (!file.empty()) {
                file[at] = byte;
            }
            break;
        case 1:
            file.insert(at, 1, byte);
            break;
        case 2:
            if (!file.empty()) {
                file.erase(at, 1 + static_cast<std::size_t>(r >> 40) % 8);
            }
            break;
        case 3:
            file = first;
            break;
        case 4: {
            const std::size_t end = file.find('\n', at);
            file.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
            break;
        }
        default:
            break;  // written again, the same
    }
    if (file == before && (r >> 60 & 1) == 0) {
        return;  // nothing changed, and the system reports the same identity
    }
    const bool sameSize = file.size() == identity.size;
    identity.size = file.size();
    if (!sameSize || (r >> 61 & 1) != 0) {
        ++identity.modifiedNanoseconds;
    }
    ++identity.changedNanoseconds;
    if ((r >> 62 & 1) != 0) {
        ++identity.inode;  // written beside and renamed over the old one
    }
}

// A sequence of lookups through one ProfileMemory, as the library makes them, over a file
// that changes between them; every answer must be the reference reader's for the bytes the
// file holds at that moment.
std::string CheckSequence(const ProfileInput& input, std::uint64_t hash) {
    static constexpr std::size_t kTextLimits[] = {0, 1, 24, 64, 4096};
    // Static: a ProfileMemory is too large for a fuzzer's stack, and is not to be allocated
    // for every input.
    static cdafields::ProfileMemory memories[] = {
        cdafields::ProfileMemory(kTextLimits[0]), cdafields::ProfileMemory(kTextLimits[1]),
        cdafields::ProfileMemory(kTextLimits[2]), cdafields::ProfileMemory(kTextLimits[3]),
        cdafields::ProfileMemory(kTextLimits[4])};
    cdafields::ProfileMemory& memory = memories[hash % 5];
    memory.Forget();
    Steps steps(hash);
    std::string file = input.file;
    cdafields::ProfileFileIdentity identity;
    identity.size = file.size();
    const Run asGiven{input.pieces, input.work, input.destination};
    const Run asTheField{kWholeFilePieces, kFieldWorkBuffer, kFieldDestination};
    for (int step = 0; step < 24; ++step) {
        const std::uint64_t r = steps.Next();
        if (r % 4 == 0) {
            ChangeFile(steps, input.file, file, identity);
            continue;
        }
        const Lookup lookup = (r >> 8) % 3 == 0 ? Lookup{input.section, input.key}
                                                : NamesFromFile(file, steps.Next());
        const Run run = (r >> 12) % 4 == 0 ? asGiven : asTheField;
        const std::int32_t destinationSize = kDestinationSizes[run.destination & 0x1F];
        std::vector<unsigned char> work(kWorkSizes[run.work & 0x0F]);
        std::vector<char> destination(destinationSize > 0 ? destinationSize : 1, '\x5A');
        testing_support::ProfileBytes opened = Planned(file, run.pieces, r);
        opened.Identities({identity});
        // The file changed at most 24 ns after the epoch: a read 3 seconds after it may keep
        // what it reads; one 2 seconds after may not.
        Opener opener(opened, identity, {(r >> 20) % 4 == 0 ? 2 : 3, 0});
        const std::int32_t count = cdafields::LookUpProfileStringInFile(
            memory, opener, lookup.section.c_str(), lookup.key.c_str(), input.defaultText.c_str(),
            destination.data(), destinationSize, work.data(), work.size());
        ProfileAnswer got{count, ""};
        if (destinationSize > 0 && count >= 0 && count < destinationSize) {
            got.text.assign(destination.data(), static_cast<std::size_t>(count));
            if (destination[count] != '\0') {
                got.text += "<no NUL>";
            }
        } else if (destinationSize <= 0 && destination[0] != '\x5A') {
            got.text = "<written>";
        }
        const ProfileAnswer read = ReferenceProfileString(file, lookup.section, lookup.key,
                                                          input.defaultText, destinationSize);
        const ProfileAnswer unread = ReferenceDefaultOnly(input.defaultText, destinationSize);
        // What is remembered may answer without reading, so a read error may go unseen.
        if (!(got == read || (opened.fails() && got == unread))) {
            return "lookup " + std::to_string(step) + " of a sequence answered " + Show(got) +
                   ", the reference " + Show(read) + "; " + Describe(input, lookup, run) +
                   ", the file now " + Escaped(file, 400);
        }
    }
    return "";
}

}  // namespace

ProfileInput ProfileInput::Parse(const std::uint8_t* data, std::size_t size) {
    ProfileInput input;
    if (size < 3) {
        return input;
    }
    input.pieces = data[0];
    input.work = data[1];
    input.destination = data[2];
    const std::uint8_t* p = data + 3;
    const std::uint8_t* const end = data + size;
    input.section = NextPart(p, end);
    input.key = NextPart(p, end);
    input.defaultText = NextPart(p, end);
    input.file.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
    return input;
}

std::string ProfileInput::Bytes() const {
    std::string bytes;
    bytes += static_cast<char>(pieces);
    bytes += static_cast<char>(work);
    bytes += static_cast<char>(destination);
    for (const std::string* part : {&section, &key, &defaultText}) {
        bytes += *part;
        bytes += '\0';
    }
    return bytes + file;
}

std::string CheckProfileInput(const std::uint8_t* data, std::size_t size) {
    const ProfileInput input = ProfileInput::Parse(data, size);
    const std::uint64_t hash = Hash(data, size);
    const Lookup lookups[] = {
        {input.section, input.key},
        NamesFromFile(input.file, hash),
        NamesFromFile(input.file, hash >> 20 | hash << 44),
    };
    const Run asGiven{input.pieces, input.work, input.destination};
    const Run asTheField{kWholeFilePieces, kFieldWorkBuffer, kFieldDestination};
    for (const Lookup& lookup : lookups) {
        for (const Run& run : {asGiven, asTheField}) {
            const std::string fault = Check(input, lookup, run, hash);
            if (!fault.empty()) {
                return fault;
            }
        }
    }
    return CheckSequence(input, hash);
}

}  // namespace fuzz_checks
