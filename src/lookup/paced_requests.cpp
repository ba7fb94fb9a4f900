/*
 * Sends requests at a bounded pace. Fetch takes the end of the run from the shared LookupDeadline,
 * waits until this service may be asked again, sends, and loops once more only after a 503 whose
 * wait fits. RetryAfterMs turns the header into that wait. The time of the last send lives in the
 * object, so the spacing holds across calls to Fetch.
 */
#include "lookup/paced_requests.h"

namespace cdafields::lookup {

namespace {

constexpr long kServiceUnavailable = 503;

// The wait as the header gave it: "120 s", or "until DATE".
std::string AskedWaitText(const std::string& header) {
    const bool isDate = header.find_first_not_of(" \t0123456789") != std::string::npos;
    return isDate ? "until " + header : header + " s";
}

std::int64_t WaitMs(std::int64_t seconds) {
    // A wait past the limit becomes 61000 ms whatever its size, which Fetch recognizes as too
    // long; exactly 60 s stays 60000 and is waited out.
    return seconds * 1000 > kLongestRetryAfterMs ? kLongestRetryAfterMs + 1000 : seconds * 1000;
}

}  // namespace

std::string HttpStatusText(long status) {
    return "the service answered HTTP " + std::to_string(status);
}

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
        // Stops at the first digit that passes the limit, so a long row of digits can't overflow:
        // "99999" returns at 99.
        if (seconds * 1000 > kLongestRetryAfterMs) {
            return WaitMs(seconds);
        }
    }
    return seconds * 1000;
}

std::int64_t LookupDeadline::EndMs() {
    // Later calls return the stored end, so clients that share the deadline don't extend it.
    if (!endMs_) {
        endMs_ = clock_.NowMs() + requestTimeoutMs_ * kLookupBoundInRequestTimeouts;
    }
    return *endMs_;
}

std::string LookupDeadline::BoundText() const {
    return std::to_string(requestTimeoutMs_ * kLookupBoundInRequestTimeouts / 1000) +
           " s in all, " + std::to_string(kLookupBoundInRequestTimeouts) +
           " times the time-out of a request";
}

void PacedRequests::WaitUntil(std::int64_t ms) {
    const std::int64_t now = clock_.NowMs();
    if (ms > now) {
        clock_.SleepMs(ms - now);
    }
}

HttpAnswer PacedRequests::Fetch(const std::string& address, std::string& error) {
    const std::int64_t deadlineMs = deadline_.EndMs();
    const std::int64_t requestTimeoutMs = deadline_.RequestTimeoutMs();
    std::int64_t earliest = sent_ ? lastSentMs_ + kRequestSpacingMs : 0;
    for (int attempt = 0;; ++attempt) {
        // Checked before the wait, so no time is slept away for a request that could no longer be
        // sent.
        if (earliest >= deadlineMs || clock_.NowMs() >= deadlineMs) {
            error = address + ": no time is left for it of the lookup's " + deadline_.BoundText();
            return HttpAnswer{};
        }
        WaitUntil(earliest);
        // Taken just before sending, so the spacing runs from send to send and counts requests
        // that get no answer.
        lastSentMs_ = clock_.NowMs();
        sent_ = true;
        const std::int64_t left = deadlineMs - lastSentMs_;
        // With 8000 ms left and a time-out of 15000, the request gets 8000.
        const std::int64_t given = left < requestTimeoutMs ? left : requestTimeoutMs;
        HttpAnswer answer = transport_.Get(address, given);
        if (!answer.answered) {
            error = address + ": " + answer.failure;
            // Said whatever the failure: whether a time-out came from the bound or a moment
            // before it depends on clocks this code does not own.
            if (given < requestTimeoutMs) {
                error += "; it had the last " + std::to_string(given) + " ms of the lookup's " +
                         deadline_.BoundText();
            }
            return answer;
        }
        if (answer.status != kServiceUnavailable) {
            return answer;
        }
        const std::int64_t wait = RetryAfterMs(answer.retryAfter, answer.retryAfterDateInSeconds);
        if (attempt > 0) {
            error = address + ": " + HttpStatusText(answer.status) + " again after a retry";
            return answer;
        }
        const std::int64_t retryAt = clock_.NowMs() + wait;
        if (wait > kLongestRetryAfterMs || retryAt >= deadlineMs) {
            error = address + ": " + HttpStatusText(answer.status) + " and asks to wait " +
                    AskedWaitText(answer.retryAfter) +
                    (wait > kLongestRetryAfterMs
                         ? ""
                         : ", past the end of the lookup's " + deadline_.BoundText()) +
                    "; try again later";
            return answer;
        }
        const std::int64_t spaced = lastSentMs_ + kRequestSpacingMs;
        // The spacing holds even for "Retry-After: 0": sent at 1000 and refused at 1200, the retry
        // goes out at 2000.
        earliest = retryAt > spaced ? retryAt : spaced;
    }
}

}  // namespace cdafields::lookup
