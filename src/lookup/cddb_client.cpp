/*
 * Looks a disc up in two stages: one query yields matches, then each match's entry is read, parsed
 * and kept if its titles are new. Both commands take the same path: CddbCommandAddress builds the
 * address, PacedRequests sends it, SplitAnswer parts the status line from the rest, and
 * TerminatedLines takes a body up to its ".". The status code decides how the answer is read. The
 * first failure ends the lookup, with the address of the last request in the error.
 */
#include "lookup/cddb_client.h"

#include <utility>

#include "disc/disc_track.h"
#include "titles/title_source.h"

namespace cdafields::lookup {

namespace {

constexpr long kHttpOk = 200;
constexpr char kClientName[] = "cdafields";

// The protocol's codes, as the service documents them for `cddb query` and `cddb read`.
constexpr int kExactMatch = 200;
constexpr int kNoMatch = 202;
constexpr int kListFollows = 210;  // several exact matches; or, for a read, the entry
constexpr int kInexactMatches = 211;
constexpr int kEntryNotFound = 401;
constexpr int kServerError = 402;
constexpr int kEntryCorrupt = 403;
constexpr int kNoHandshake = 409;

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Encodes byte by byte, so a multi-byte UTF-8 character becomes several escapes. A '+' inside a
// word becomes "%2B" and can't be taken for the '+' that joins words.
std::string PercentEncoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // Unsigned, because a plain char may be negative for bytes past 0x7F, and the shift below
        // would then index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

// Bytes past ASCII fail whether char is signed (they are negative, so <= 0x20) or unsigned (>=
// 0x7F). An empty text passes, so callers test for emptiness themselves.
bool IsVisibleAscii(const std::string& text) {
    for (const char c : text) {
        if (c <= 0x20 || c >= 0x7F) {
            return false;
        }
    }
    return true;
}

// An answer of the protocol: the code and text of its first line, and the lines after it
// (without their CR LF or LF).
struct ProtocolAnswer {
    int code = 0;
    std::string text;
    std::vector<std::string> lines;
};

// Whether `line` is "<3-digit code> <text>" (or the code alone).
bool ReadStatusLine(const std::string& line, ProtocolAnswer& answer) {
    // The fourth character must be a blank, so "2000 x" is refused rather than read as code 200.
    if (line.size() < 3 || (line.size() > 3 && line[3] != ' ')) {
        return false;
    }
    // The caller reuses one answer for several requests, so the code of the last one is cleared
    // before the digits add up: "210" goes 2, 21, 210.
    answer.code = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (line[i] < '0' || line[i] > '9') {
            return false;
        }
        answer.code = answer.code * 10 + (line[i] - '0');
    }
    answer.text = line.size() > 4 ? line.substr(4) : "";
    return true;
}

// Cuts the body at each line feed and reads the first line as the status. A last line without a
// line feed still counts, and a body that ends in one gives no extra empty line. An empty body
// fails, having no status line.
bool SplitAnswer(const std::string& body, ProtocolAnswer& answer) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string::npos) {
            end = body.size();
        }
        std::string line = body.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    if (lines.empty() || !ReadStatusLine(lines.front(), answer)) {
        return false;
    }
    // assign replaces the lines of the previous answer; appending would mix a query's list into
    // the entry read next.
    answer.lines.assign(lines.begin() + 1, lines.end());
    return true;
}

// The lines of a list or an entry up to its terminating ".", dot-stuffing undone; false when
// no line is the terminator.
bool TerminatedLines(const std::vector<std::string>& lines, std::vector<std::string>& body) {
    for (const std::string& line : lines) {
        // Only a line that is exactly "." ends the body; whatever follows it is ignored. A text
        // line that starts with a dot arrives with a second one, so ".." is the text "." and not
        // the end.
        if (line == ".") {
            return true;
        }
        body.push_back(line.compare(0, 2, "..") == 0 ? line.substr(1) : line);
    }
    return false;
}

// One match of a query: "<category> <discid> <dtitle>".
struct Match {
    std::string category;
    std::string discId;
};

// Splits at the first two blanks: "rock 1234abcd Some / Title" gives category "rock" and disc ID
// "1234abcd". The title is dropped, since titles are taken from the entry itself. A line without a
// title is accepted; two blanks in a row leave the disc ID empty and fail. Both parts must be
// visible ASCII, as they go into the read command and the release's id.
bool ReadMatch(const std::string& line, Match& match) {
    const std::size_t first = line.find(' ');
    if (first == std::string::npos || first == 0) {
        return false;
    }
    const std::size_t second = line.find(' ', first + 1);
    match.category = line.substr(0, first);
    match.discId = line.substr(
        first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    return !match.discId.empty() && IsVisibleAscii(match.category) && IsVisibleAscii(match.discId);
}

// What a failing code of either command means, in words.
std::string FailureText(const ProtocolAnswer& answer, const CddbHello& hello) {
    const std::string said = " (" + std::to_string(answer.code) + " " + answer.text + ")";
    switch (answer.code) {
        case kEntryNotFound:
            return "the service has no such entry" + said;
        case kServerError:
            return "the server failed" + said;
        case kEntryCorrupt:
            return "the service says the entry is corrupt" + said;
        case kNoHandshake:
            return "the server refused the contact address " + hello.user + "@" + hello.host + said;
        default:
            break;
    }
    if (answer.code >= 500 && answer.code <= 599) {
        return "the server failed" + said;
    }
    // Also reached by a code that is valid elsewhere but not here, such as 200 in answer to a
    // read.
    return "the protocol has no such answer to it" + said;
}

std::string NotTheProtocol(const std::string& what) {
    return "the answer is not the CDDB protocol's: " + what;
}

// Compares what a person would see: disc title, credit text and track titles, medium by medium.
// The ids are left out, because they differ between categories even when the titles agree. Sizes
// are compared before the elements, so the indexes stay in range for both releases.
bool SameTitles(const titles::Release& a, const titles::Release& b) {
    if (a.title != b.title || titles::CreditText(a.artist) != titles::CreditText(b.artist) ||
        a.media.size() != b.media.size()) {
        return false;
    }
    for (std::size_t m = 0; m < a.media.size(); ++m) {
        const auto& x = a.media[m].tracks;
        const auto& y = b.media[m].tracks;
        if (x.size() != y.size()) {
            return false;
        }
        for (std::size_t t = 0; t < x.size(); ++t) {
            if (x[t].title != y[t].title) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool MakeCddbHello(const std::string& contact, const std::string& version, CddbHello& hello,
                   std::string& why) {
    // The last '@' splits, so "a@b@c" gives user "a@b" and host "c".
    const std::size_t at = contact.rfind('@');
    if (at == std::string::npos) {
        why = "it is no e-mail address: it has no '@'";
        return false;
    }
    const std::string user = contact.substr(0, at);
    const std::string host = contact.substr(at + 1);
    if (user.empty() || host.empty()) {
        why = std::string("it has nothing ") + (user.empty() ? "before" : "after") + " its '@'";
        return false;
    }
    if (!IsVisibleAscii(contact)) {
        why = "it holds a blank, a control character or a byte past ASCII";
        return false;
    }
    // Assigned only after every check has passed, so a refused contact leaves the caller's hello
    // as it was.
    hello = CddbHello{user, host, kClientName, version};
    return true;
}

std::string CddbCommandAddress(const std::string& base, const std::vector<std::string>& words,
                               const CddbHello& hello) {
    std::string command;
    for (const std::string& word : words) {
        // Each word is encoded by itself and the '+' added afterwards; encoding the joined command
        // would turn the separators into "%2B" and make it one word.
        command += (command.empty() ? "" : "+") + PercentEncoded(word);
    }
    return base + "?cmd=" + command + "&hello=" + PercentEncoded(hello.user) + "+" +
           PercentEncoded(hello.host) + "+" + PercentEncoded(hello.client) + "+" +
           PercentEncoded(hello.version) + "&proto=6";
}

CddbClient::CddbClient(std::string base, CddbHello hello, HttpTransport& transport,
                       LookupClock& clock, LookupDeadline& deadline)
    : base_(std::move(base)), hello_(std::move(hello)), requests_(transport, clock, deadline) {}

CddbLookupResult CddbClient::LookUpDisc(const disc::TableOfContents& toc,
                                        const std::string& freedbId) {
    CddbLookupResult result;
    // Set before the first request, so that every return below carries the kind, failures
    // included.
    result.source.kind = titles::SourceKind::kCddbLookup;
    // One request, its answer split; false with result.error set when it is none of the
    // protocol's or a failure.
    const auto ask = [&](const std::vector<std::string>& words, ProtocolAnswer& answer) {
        result.address = CddbCommandAddress(base_, words, hello_);
        // Fetch sets the error on failure but doesn't clear it. The test below works because the
        // error starts empty and each failure ends the lookup.
        const HttpAnswer http = requests_.Fetch(result.address, result.error);
        if (!result.error.empty()) {
            return false;
        }
        std::string why;
        if (http.status != kHttpOk) {
            why = HttpStatusText(http.status);
        } else if (!SplitAnswer(http.body, answer)) {
            why = NotTheProtocol("its first line is no 3-digit code and text");
        }
        if (!why.empty()) {
            result.error = result.address + ": " + why;
            return false;
        }
        return true;
    };
    // Blames the address that `ask` stored last. The result keeps the releases read before the
    // failure, so a caller must look at the error first.
    const auto fail = [&](const std::string& why) {
        result.error = result.address + ": " + why;
        return result;
    };

    // The words are the command, the ID, the number of tracks, one offset per track and the
    // length. The count comes from the offsets themselves, so it agrees with how many follow.
    std::vector<std::string> query = {"cddb", "query", freedbId,
                                      std::to_string(toc.offsets.size())};
    for (const std::int64_t offset : toc.offsets) {
        query.push_back(std::to_string(offset));
    }
    // Integer division drops the part of a second: a lead-out of 200000 frames gives 2666.
    query.push_back(std::to_string(toc.leadOut / disc::kFramesPerSecond));
    ProtocolAnswer answer;
    if (!ask(query, answer)) {
        return result;
    }
    std::vector<Match> matches;
    if (answer.code == kNoMatch) {
        return result;
    }
    // A single exact match stands in the status line itself; the other two codes put their matches
    // on the lines after it.
    if (answer.code == kExactMatch) {
        matches.emplace_back();
        if (!ReadMatch(answer.text, matches.back())) {
            return fail(NotTheProtocol("its match names no category and disc ID"));
        }
    } else if (answer.code == kListFollows || answer.code == kInexactMatches) {
        std::vector<std::string> lines;
        // A list that holds only its "." passes with no lines, and the lookup then ends without
        // entries and without an error.
        if (!TerminatedLines(answer.lines, lines)) {
            return fail(NotTheProtocol("its list of matches ends before its \".\""));
        }
        for (const std::string& line : lines) {
            matches.emplace_back();
            if (!ReadMatch(line, matches.back())) {
                return fail(NotTheProtocol("a match of its list names no category and disc ID"));
            }
        }
    } else {
        return fail(FailureText(answer, hello_));
    }

    // The limit counts matches read, not releases kept, so duplicates use it up too. Each read is
    // spaced from the request before it, so ten reads take at least ten seconds.
    for (std::size_t i = 0; i < matches.size() && i < kMostCddbEntries; ++i) {
        const Match& match = matches[i];
        if (!ask({"cddb", "read", match.category, match.discId}, answer)) {
            return result;
        }
        // For a read, 210 announces the entry; every other code is a failure here, 202 included.
        if (answer.code != kListFollows) {
            return fail(FailureText(answer, hello_));
        }
        std::vector<std::string> lines;
        if (!TerminatedLines(answer.lines, lines)) {
            return fail(NotTheProtocol("its entry ends before its \".\""));
        }
        std::string entry;
        for (const std::string& line : lines) {
            entry += line + "\n";
        }
        // Tested before parsing, so that a blank entry gets a message of its own rather than the
        // parser's.
        if (entry.find_first_not_of(" \t\n") == std::string::npos) {
            return fail(NotTheProtocol("its entry is empty"));
        }
        titles::TitleSourceResult parsed = titles::ParseXmcdEntry(entry);
        if (!parsed.error.empty()) {
            return fail(NotTheProtocol("its entry is no xmcd entry (" + parsed.error + ")"));
        }
        // front() relies on a parse without an error having given a release.
        titles::Release& release = parsed.source.releases.front();
        release.id = match.category + "/" + match.discId;
        bool seen = false;
        for (const titles::Release& kept : result.source.releases) {
            seen = seen || SameTitles(kept, release);
        }
        if (!seen) {
            // Both lists grow together, which keeps entries[i] the text of releases[i]. `release`
            // is moved from here and must not be read afterwards.
            result.source.releases.push_back(std::move(release));
            result.entries.push_back(std::move(entry));
        }
    }
    return result;
}

}  // namespace cdafields::lookup
