#include "lookup/musicbrainz_client.h"

#include "lookup/service_address.h"
#include "titles/title_source.h"

namespace cdafields::lookup {

namespace {

constexpr long kServiceUnavailable = 503;
constexpr long kNotFound = 404;
constexpr long kOk = 200;

std::string StatusText(long status) {
    return "the service answered HTTP " + std::to_string(status);
}

// The wait as the header gave it: "120 s", or "until DATE".
std::string AskedWaitText(const std::string& header) {
    const bool isDate = header.find_first_not_of(" \t0123456789") != std::string::npos;
    return isDate ? "until " + header : header + " s";
}

std::int64_t WaitMs(std::int64_t seconds) {
    return seconds * 1000 > kLongestRetryAfterMs ? kLongestRetryAfterMs + 1000 : seconds * 1000;
}

}  // namespace

std::int64_t RetryAfterMs(const std::string& header, std::int64_t dateInSeconds) {
    std::size_t begin = header.find_first_not_of(" \t");
    std::size_t end = header.find_last_not_of(" \t");
    if (begin == std::string::npos) {
        return kDefaultRetryAfterMs;
    }
    std::int64_t seconds = 0;
    for (std::size_t i = begin; i <= end; ++i) {
        const char c = header[i];
        if (c < '0' || c > '9') {
            return dateInSeconds >= 0 ? WaitMs(dateInSeconds) : kDefaultRetryAfterMs;
        }
        seconds = seconds * 10 + (c - '0');
        if (seconds * 1000 > kLongestRetryAfterMs) {
            return WaitMs(seconds);
        }
    }
    return seconds * 1000;
}

std::string MusicBrainzClient::BoundText() const {
    return std::to_string(requestTimeoutMs_ * kLookupBoundInRequestTimeouts / 1000) +
           " s in all, " + std::to_string(kLookupBoundInRequestTimeouts) +
           " times the time-out of a request";
}

void MusicBrainzClient::WaitUntil(std::int64_t ms) {
    const std::int64_t now = clock_.NowMs();
    if (ms > now) {
        clock_.SleepMs(ms - now);
    }
}

HttpAnswer MusicBrainzClient::Fetch(const std::string& address, std::string& error) {
    std::int64_t earliest = sent_ ? lastSentMs_ + kRequestSpacingMs : 0;
    for (int attempt = 0;; ++attempt) {
        if (earliest >= deadlineMs_ || clock_.NowMs() >= deadlineMs_) {
            error = address + ": no time is left for it of the lookup's " + BoundText();
            return HttpAnswer{};
        }
        WaitUntil(earliest);
        lastSentMs_ = clock_.NowMs();
        sent_ = true;
        const std::int64_t left = deadlineMs_ - lastSentMs_;
        const std::int64_t given = left < requestTimeoutMs_ ? left : requestTimeoutMs_;
        HttpAnswer answer = transport_.Get(address, given);
        if (!answer.answered) {
            error = address + ": " + answer.failure;
            // Said whatever the failure: whether a time-out came from the bound or a moment
            // before it depends on clocks this code does not own.
            if (given < requestTimeoutMs_) {
                error += "; it had the last " + std::to_string(given) + " ms of the lookup's " +
                         BoundText();
            }
            return answer;
        }
        if (answer.status != kServiceUnavailable) {
            return answer;
        }
        const std::int64_t wait = RetryAfterMs(answer.retryAfter, answer.retryAfterDateInSeconds);
        if (attempt > 0) {
            error = address + ": " + StatusText(answer.status) + " again after a retry";
            return answer;
        }
        const std::int64_t retryAt = clock_.NowMs() + wait;
        if (wait > kLongestRetryAfterMs || retryAt >= deadlineMs_) {
            error =
                address + ": " + StatusText(answer.status) + " and asks to wait " +
                AskedWaitText(answer.retryAfter) +
                (wait > kLongestRetryAfterMs ? ""
                                             : ", past the end of the lookup's " + BoundText()) +
                "; try again later";
            return answer;
        }
        const std::int64_t spaced = lastSentMs_ + kRequestSpacingMs;
        earliest = retryAt > spaced ? retryAt : spaced;
    }
}

LookupResult MusicBrainzClient::LookUpDisc(const disc::TableOfContents& toc,
                                           const std::string& discId) {
    LookupResult result;
    deadlineMs_ = clock_.NowMs() + requestTimeoutMs_ * kLookupBoundInRequestTimeouts;
    // The disc ID alone first; the table of contents only when no release has the ID.
    for (const disc::TableOfContents* withToc :
         {static_cast<const disc::TableOfContents*>(nullptr), &toc}) {
        result.address = DiscIdAddress(base_, discId, withToc);
        const HttpAnswer answer = Fetch(result.address, result.error);
        if (!result.error.empty()) {
            return result;
        }
        if (answer.status == kNotFound) {
            result.source = titles::TitleSource{};
            result.source.kind = titles::SourceKind::kNotFound;
            result.document.clear();
            continue;
        }
        if (answer.status != kOk) {
            result.error = result.address + ": " + StatusText(answer.status);
            return result;
        }
        titles::TitleSourceResult parsed = titles::ParseMusicBrainzDocument(answer.body);
        if (!parsed.error.empty()) {
            result.error =
                result.address + ": the answer is no web-service document (" + parsed.error + ")";
            return result;
        }
        result.source = std::move(parsed.source);
        result.document = answer.body;
        if (!result.source.releases.empty()) {
            return result;
        }
    }
    return result;
}

}  // namespace cdafields::lookup
