#include <windows.h>
// After windows.h, which it needs.
#include <winhttp.h>

#include <string>

#include "system/service_transport.h"
#include "system/system_text.h"

namespace cdainfo {

namespace {

using cdafields::lookup::HttpAnswer;

// A WinHTTP handle (session, connection or request), closed when it goes.
class InternetHandle {
  public:
    explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
    ~InternetHandle() {
        if (handle_ != nullptr) {
            WinHttpCloseHandle(handle_);
        }
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET get() const { return handle_; }

  private:
    HINTERNET const handle_;
};

// The failures people meet most, in cdainfo's own words whatever the system's language; any
// other in winhttp.dll's (or the system's) words. The code goes with them, for a search.
std::string FailureText(DWORD code) {
    std::string words;
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT:
            words = "timed out";
            break;
        case ERROR_WINHTTP_CANNOT_CONNECT:
            words = "cannot connect to the server";
            break;
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            words = "the server's name cannot be resolved";
            break;
        case ERROR_WINHTTP_CONNECTION_ERROR:
            words = "the connection was reset";
            break;
        case ERROR_WINHTTP_SECURE_FAILURE:
            words = "the secure connection failed (the certificate or the protocol)";
            break;
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            words = "the answer is not HTTP";
            break;
        case ERROR_WINHTTP_HEADER_SIZE_OVERFLOW:
            words = "the answer's headers are too large";
            break;
        default: {
            wchar_t* text = nullptr;
            const DWORD length =
                FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                   FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                               GetModuleHandleW(L"winhttp.dll"), code, 0,
                               reinterpret_cast<LPWSTR>(&text), 0, nullptr);
            if (length > 0) {
                words = NarrowText(text, length, CP_UTF8);
            }
            LocalFree(text);
            while (!words.empty() && (words.back() == '\r' || words.back() == '\n' ||
                                      words.back() == '.' || words.back() == ' ')) {
                words.pop_back();
            }
            if (words.empty()) {
                words = "the request failed";
            }
        }
    }
    return words + " (WinHTTP error " + std::to_string(code) + ")";
}

// The most the answer's headers may take: WinHTTP's own default, set on each request so that
// no system setting raises it. WinHTTP refuses more with ERROR_WINHTTP_HEADER_SIZE_OVERFLOW.
constexpr DWORD kHeaderCapBytes = 64 * 1024;

HttpAnswer Failed(const std::string& why) {
    HttpAnswer answer;
    answer.failure = why;
    return answer;
}

HttpAnswer FailedWithLastError() {
    return Failed(FailureText(GetLastError()));
}

HttpAnswer OverCap() {
    return Failed("the answer is larger than " + std::to_string(kAnswerCapBytes / (1024 * 1024)) +
                  " MiB");
}

// A header of the answer as text; false when the answer has none.
bool HeaderText(HINTERNET request, DWORD query, std::string& text) {
    DWORD bytes = 0;
    WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &bytes, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return false;
    }
    std::wstring wide(bytes / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, &wide[0], &bytes,
                             WINHTTP_NO_HEADER_INDEX)) {
        return false;
    }
    text = NarrowText(wide.data(), bytes / sizeof(wchar_t), CP_UTF8);
    return true;
}

// HttpAnswer::retryAfterDateInSeconds of a Retry-After value, by WinHTTP's parser of HTTP
// dates and the system's calendar clock.
std::int64_t SecondsUntilDate(const std::string& value) {
    SYSTEMTIME date{};
    FILETIME dateTicks{};
    if (value.empty() || !WinHttpTimeToSystemTime(WideText(value, CP_UTF8).c_str(), &date) ||
        !SystemTimeToFileTime(&date, &dateTicks)) {
        return -1;
    }
    FILETIME nowTicks{};
    GetSystemTimeAsFileTime(&nowTicks);
    const auto ticks = [](const FILETIME& time) {
        return static_cast<std::int64_t>(static_cast<ULONGLONG>(time.dwHighDateTime) << 32 |
                                         time.dwLowDateTime);
    };
    constexpr std::int64_t kTicksPerSecond = 10000000;  // FILETIME counts 100 ns
    const std::int64_t left = ticks(dateTicks) - ticks(nowTicks);
    // Rounded up: a retry is never sent before the date.
    return left > 0 ? (left + kTicksPerSecond - 1) / kTicksPerSecond : 0;
}

// A header of the answer as a number; false when the answer has none that is one.
bool HeaderNumber(HINTERNET request, DWORD query, DWORD& number) {
    DWORD bytes = sizeof number;
    return WinHttpQueryHeaders(request, query | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &number, &bytes,
                               WINHTTP_NO_HEADER_INDEX) != FALSE;
}

// WinHTTP bounds each step (resolving, connecting, sending, each receive) on its own, not the
// request as a whole; so before each step the request's time-outs become what is left of the
// whole, and a request out of time fails as a time-out would.
class Deadline {
  public:
    explicit Deadline(std::int64_t ms) : end_(GetTickCount64() + static_cast<ULONGLONG>(ms)) {}

    bool Bound(HINTERNET request) const {
        const ULONGLONG now = GetTickCount64();
        if (now >= end_) {
            SetLastError(ERROR_WINHTTP_TIMEOUT);
            return false;
        }
        const int left = static_cast<int>(end_ - now);
        DWORD headers = static_cast<DWORD>(left);
        return WinHttpSetTimeouts(request, left, left, left, left) &&
               WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headers,
                                sizeof headers);
    }

  private:
    const ULONGLONG end_;
};

class WinHttpTransport final : public cdafields::lookup::HttpTransport {
  public:
    WinHttpTransport(HINTERNET session, const TransportSettings& settings)
        : session_(session), allowPlainHttp_(settings.allowPlainHttp) {}

    HttpAnswer Get(const std::string& address, std::int64_t timeoutMs) override {
        const std::wstring wide = WideText(address, CP_UTF8);
        URL_COMPONENTS parts{};
        parts.dwStructSize = sizeof parts;
        // Lengths of -1: the parts are pointed to in `wide`, not copied.
        parts.dwHostNameLength = static_cast<DWORD>(-1);
        parts.dwUrlPathLength = static_cast<DWORD>(-1);
        parts.dwExtraInfoLength = static_cast<DWORD>(-1);
        if (!WinHttpCrackUrl(wide.c_str(), 0, 0, &parts)) {
            return FailedWithLastError();
        }
        const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
        if (!secure && !allowPlainHttp_) {
            return Failed("only https:// addresses are asked");
        }
        const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
        std::wstring object(parts.lpszUrlPath, parts.dwUrlPathLength);
        object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);

        const Deadline deadline(timeoutMs);
        InternetHandle connection(WinHttpConnect(session_.get(), host.c_str(), parts.nPort, 0));
        if (connection.get() == nullptr) {
            return FailedWithLastError();
        }
        const wchar_t* accept[] = {L"application/json", nullptr};
        InternetHandle request(WinHttpOpenRequest(connection.get(), L"GET", object.c_str(), nullptr,
                                                  WINHTTP_NO_REFERER, accept,
                                                  secure ? WINHTTP_FLAG_SECURE : 0));
        if (request.get() == nullptr) {
            return FailedWithLastError();
        }
        DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
        DWORD headerCap = kHeaderCapBytes;
        // A WinHTTP that does not take the option (Wine's keeps no limit) is no failure.
        WinHttpSetOption(request.get(), WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &headerCap,
                         sizeof headerCap);
        if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects,
                              sizeof noRedirects) ||
            !deadline.Bound(request.get()) ||
            !WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
            !deadline.Bound(request.get()) || !WinHttpReceiveResponse(request.get(), nullptr)) {
            return FailedWithLastError();
        }

        HttpAnswer answer;
        DWORD status = 0;
        if (!HeaderNumber(request.get(), WINHTTP_QUERY_STATUS_CODE, status)) {
            return FailedWithLastError();
        }
        answer.status = static_cast<long>(status);
        if (HeaderText(request.get(), WINHTTP_QUERY_RETRY_AFTER, answer.retryAfter)) {
            answer.retryAfterDateInSeconds = SecondsUntilDate(answer.retryAfter);
        }
        DWORD announced = 0;
        const bool hasLength = HeaderNumber(request.get(), WINHTTP_QUERY_CONTENT_LENGTH, announced);
        if (hasLength && announced > static_cast<DWORD>(kAnswerCapBytes)) {
            return OverCap();
        }
        // One byte past the cap is enough to know the answer is over it.
        const std::size_t most = static_cast<std::size_t>(kAnswerCapBytes) + 1;
        constexpr std::size_t kChunk = 64 * 1024;
        for (;;) {
            const std::size_t had = answer.body.size();
            const std::size_t want = most - had < kChunk ? most - had : kChunk;
            answer.body.resize(had + want);
            DWORD got = 0;
            if (!deadline.Bound(request.get()) ||
                !WinHttpReadData(request.get(), &answer.body[had], static_cast<DWORD>(want),
                                 &got)) {
                return FailedWithLastError();
            }
            answer.body.resize(had + got);
            if (answer.body.size() > static_cast<std::size_t>(kAnswerCapBytes)) {
                return OverCap();
            }
            if (got == 0) {
                break;
            }
        }
        // WinHTTP may end an answer whose connection closed early as if it were whole.
        if (hasLength && answer.body.size() < announced) {
            return Failed("the answer was cut short (" + std::to_string(answer.body.size()) +
                          " of " + std::to_string(announced) + " bytes)");
        }
        answer.answered = true;
        return answer;
    }

  private:
    const InternetHandle session_;
    const bool allowPlainHttp_;
};

class SteadyClock final : public cdafields::lookup::LookupClock {
  public:
    std::int64_t NowMs() override { return static_cast<std::int64_t>(GetTickCount64()); }
    void SleepMs(std::int64_t ms) override { Sleep(static_cast<DWORD>(ms)); }
};

}  // namespace

std::unique_ptr<cdafields::lookup::HttpTransport> MakeTransport(const TransportSettings& settings,
                                                                std::string& error) {
    const std::wstring agent = WideText(settings.userAgent, CP_UTF8);
    // The system's proxy settings, automatic ones included; before Windows 8.1 the static ones.
    HINTERNET session = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                    WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (session == nullptr) {
        session = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                              WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    }
    if (session == nullptr) {
        error = "WinHTTP cannot be set up: " + FailureText(GetLastError());
        return nullptr;
    }
    auto transport = std::make_unique<WinHttpTransport>(session, settings);
    const int ms = static_cast<int>(settings.timeoutSeconds * 1000);
    if (!WinHttpSetTimeouts(session, ms, ms, ms, ms)) {
        error = "WinHTTP cannot be set up: " + FailureText(GetLastError());
        return nullptr;
    }
    return transport;
}

cdafields::lookup::LookupClock& SystemClock() {
    static SteadyClock clock;
    return clock;
}

}  // namespace cdainfo
