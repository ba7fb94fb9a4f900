/*
 * Fetches web addresses through libcurl, bound at run time, and supplies the clock for timing the
 * requests. MakeTransport must succeed first: it checks that the library is bound, sets it up and
 * puts on one handle the options that stay the same for each request. Get then sets the address,
 * the time limits and the place for the results, and runs the transfer, during which TakeBody and
 * TakeHeader fill a Transfer on Get's stack. Get turns that and libcurl's code into an HttpAnswer,
 * which holds either a failure text or the status, body and Retry-After value.
 */
#include <curl/curl.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "system/needed_library.h"
#include "system/service_transport.h"

namespace cdainfo {

namespace {

using cdafields::lookup::HttpAnswer;

// libcurl's functions that cdainfo calls.
struct Libcurl : NeededFunctions {
    Libcurl() : NeededFunctions({"libcurl", "libcurl.so.4", "libcurl4", "--musicbrainz"}) {}
    CDAINFO_NEEDED_FUNCTION(globalInit, curl_global_init);
    CDAINFO_NEEDED_FUNCTION(easyInit, curl_easy_init);
    CDAINFO_NEEDED_FUNCTION(easySetopt, curl_easy_setopt);
    CDAINFO_NEEDED_FUNCTION(easyPerform, curl_easy_perform);
    CDAINFO_NEEDED_FUNCTION(easyGetinfo, curl_easy_getinfo);
    CDAINFO_NEEDED_FUNCTION(easyStrerror, curl_easy_strerror);
    CDAINFO_NEEDED_FUNCTION(easyCleanup, curl_easy_cleanup);
    CDAINFO_NEEDED_FUNCTION(slistAppend, curl_slist_append);
    CDAINFO_NEEDED_FUNCTION(slistFreeAll, curl_slist_free_all);
    CDAINFO_NEEDED_FUNCTION(getdate, curl_getdate);
};

// The pointers in this table are null when binding failed, so MakeTransport checks bound() before
// anything is called through them. A CurlTransport exists only after that check, which is why its
// methods do not repeat it.
const Libcurl& Curl() {
    return BindOnce<Libcurl>();
}

// What the callbacks gather for one request.
struct Transfer {
    std::string body;
    std::string retryAfter;
    // Tells a stop at the size cap from other write errors, since libcurl reports both with the
    // same code.
    bool overCap = false;
    bool headersEnded = false;  // the blank line after the headers came
};

// libcurl may call this many times for one answer, so the cap is tested against the sum before
// each piece is appended, and the body never grows past it. Returning fewer bytes than were
// offered makes libcurl end the transfer with an error.
std::size_t TakeBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer.body.size() + bytes > static_cast<std::size_t>(kAnswerCapBytes)) {
        transfer.overCap = true;
        return 0;  // stops the transfer
    }
    transfer.body.append(data, bytes);
    return bytes;
}

// libcurl hands over one whole header line per call, with its line end and no terminating NUL.
std::size_t TakeHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string line(data, size * count);
    // Set anew by each line, so it turns false again if another block of headers follows the
    // first, as after an interim 100 answer.
    transfer.headersEnded = line == "\r\n" || line == "\n";
    const std::string name = "retry-after:";
    if (line.size() > name.size()) {
        std::string start = line.substr(0, name.size());
        for (char& c : start) {
            // Header names are compared without regard to case; folding only A to Z keeps the
            // result independent of the locale.
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        if (start == name) {
            // The value alone, without the blanks HTTP allows around it.
            const std::size_t begin = line.find_first_not_of(" \t", name.size());
            // For "Retry-After: 120" and its line end, begin is 13 and end is 15, so three
            // characters are kept. When only blanks follow the colon, the last non-blank is the
            // colon itself, and end falls before begin.
            const std::size_t end = line.find_last_not_of(" \t\r\n");
            transfer.retryAfter = begin == std::string::npos || end < begin
                                      ? ""
                                      : line.substr(begin, end - begin + 1);
        }
    }
    // The full count must be returned even for lines of no interest, or libcurl would abort the
    // transfer.
    return size * count;
}

// libcurl refuses a header line over its limit (100 KB) as out of memory, and versions from
// 8.6 as too large; while the headers are still coming, either is that limit, not the
// machine's memory, which a few kilobytes of headers cannot exhaust.
bool HeadersTooLarge(CURLcode code, const Transfer& transfer) {
#if LIBCURL_VERSION_NUM >= 0x080600
    if (code == CURLE_TOO_LARGE) {
        return true;
    }
#endif
    return code == CURLE_OUT_OF_MEMORY && !transfer.headersEnded;
}

// HttpAnswer::retryAfterDateInSeconds of a Retry-After value, by libcurl's parser of HTTP dates.
std::int64_t SecondsUntilDate(const std::string& value) {
    if (value.empty()) {
        return -1;
    }
    const time_t date = Curl().getdate(value.c_str(), nullptr);
    if (date == -1) {
        return -1;
    }
    const time_t now = std::time(nullptr);
    return date > now ? static_cast<std::int64_t>(date - now) : 0;
}

class CurlTransport final : public cdafields::lookup::HttpTransport {
  public:
    CurlTransport(const Libcurl& library, CURL* curl, curl_slist* headers)
        : library_(library), curl_(curl), headers_(headers) {}
    ~CurlTransport() {
        // The handle goes first: libcurl does not copy the header list, so the list must outlive
        // the handle that refers to it.
        library_.easyCleanup(curl_);
        library_.slistFreeAll(headers_);
    }
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    // The handle is reused from call to call, so one transport serves one request at a time. The
    // pointers to transfer and reason are good only during this call, and are therefore set again
    // before each transfer.
    HttpAnswer Get(const std::string& address, std::int64_t timeoutMs) override {
        Transfer transfer;
        library_.easySetopt(curl_, CURLOPT_URL, address.c_str());
        // easySetopt is variadic and reads a long for these options, hence the casts. Of a limit
        // given in seconds and in milliseconds libcurl uses the one set last, so these replace the
        // values from MakeTransport.
        library_.easySetopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
        library_.easySetopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
        library_.easySetopt(curl_, CURLOPT_WRITEDATA, &transfer);
        library_.easySetopt(curl_, CURLOPT_HEADERDATA, &transfer);
        char reason[CURL_ERROR_SIZE] = {};
        library_.easySetopt(curl_, CURLOPT_ERRORBUFFER, reason);
        const CURLcode code = library_.easyPerform(curl_);
        HttpAnswer answer;
        // Tested before the general error, because a stop by TakeBody would otherwise be reported
        // as a failed write.
        if (transfer.overCap || code == CURLE_FILESIZE_EXCEEDED) {
            answer.failure = "the answer is larger than " +
                             std::to_string(kAnswerCapBytes / (1024 * 1024)) + " MiB";
            return answer;
        }
        if (HeadersTooLarge(code, transfer)) {
            answer.failure = "the answer's headers are too large";
            return answer;
        }
        if (code != CURLE_OK) {
            // The buffer holds the more detailed text, but libcurl does not fill it for every
            // error, so the code's general text stands in.
            answer.failure = reason[0] != '\0' ? reason : library_.easyStrerror(code);
            return answer;
        }
        // Any HTTP status counts as answered, 404 and 503 included; the caller judges the status.
        answer.answered = true;
        library_.easyGetinfo(curl_, CURLINFO_RESPONSE_CODE, &answer.status);
        answer.body = std::move(transfer.body);
        answer.retryAfter = std::move(transfer.retryAfter);
        // Must follow the move above, since it reads the value from its new place.
        answer.retryAfterDateInSeconds = SecondsUntilDate(answer.retryAfter);
        return answer;
    }

  private:
    const Libcurl& library_;
    CURL* const curl_;
    curl_slist* const headers_;
};

class SteadyClock final : public cdafields::lookup::LookupClock {
  public:
    // Counts from an arbitrary start, so only differences between two calls mean anything; changes
    // to the system's date do not affect it.
    std::int64_t NowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void SleepMs(std::int64_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

}  // namespace

std::unique_ptr<cdafields::lookup::HttpTransport> MakeTransport(const TransportSettings& settings,
                                                                std::string& error) {
    const Libcurl& library = Curl();
    if (!library.bound()) {
        error = library.error();
        return nullptr;
    }
    if (library.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = "libcurl cannot be set up";
        return nullptr;
    }
    CURL* curl = library.easyInit();
    if (curl == nullptr) {
        error = "libcurl cannot be set up";
        return nullptr;
    }
    curl_slist* headers = library.slistAppend(nullptr, "Accept: application/json");
    // From here the transport owns both the handle and the list, so they are released however the
    // function ends.
    auto transport = std::make_unique<CurlTransport>(library, curl, headers);
    const char* protocols = settings.allowPlainHttp ? "http,https" : "https";
    library.easySetopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
    library.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    // A redirect comes back to the caller as an ordinary answer with its 3xx status.
    library.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    library.easySetopt(curl, CURLOPT_USERAGENT, settings.userAgent.c_str());
    library.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    library.easySetopt(curl, CURLOPT_TIMEOUT, settings.timeoutSeconds);
    library.easySetopt(curl, CURLOPT_CONNECTTIMEOUT, settings.timeoutSeconds);
    // This stops a transfer whose announced size is over the cap; TakeBody's own count covers
    // answers that announce none.
    library.easySetopt(curl, CURLOPT_MAXFILESIZE, kAnswerCapBytes);
    // Keeps libcurl from using signals for its time limits, which would disturb a program with
    // several threads.
    library.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    library.easySetopt(curl, CURLOPT_WRITEFUNCTION, TakeBody);
    library.easySetopt(curl, CURLOPT_HEADERFUNCTION, TakeHeader);
    return transport;
}

cdafields::lookup::LookupClock& SystemClock() {
    static SteadyClock clock;
    return clock;
}

}  // namespace cdainfo
