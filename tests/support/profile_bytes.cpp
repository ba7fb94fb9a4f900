/*
 * Serves a profile file's bytes from memory through one routine, Copy, which both kinds of read
 * use. Read continues from a position of its own and may vary its piece size, while ReadAt takes
 * an offset and leaves that position alone. Copy treats head, filler and tail as one run of bytes
 * and keeps the read statistics.
 */
#include "profile_bytes.h"

#include <algorithm>
#include <cstring>

namespace testing_support {

ProfileBytes::ProfileBytes(std::string head, const std::string& filler, std::uint64_t fillerSize,
                           std::string tail)
    : head_(std::move(head)),
      period_(filler.size()),
      fillerSize_(fillerSize),
      tail_(std::move(tail)) {
    // Whole repeats, so that a run may start at any offset inside the first one.
    while (block_.size() < 4096) {
        block_ += filler;
    }
}

std::ptrdiff_t ProfileBytes::Read(unsigned char* into, std::size_t capacity) {
    std::size_t piece = largest_;
    if (vary_ && largest_ != kWhole) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // Uses the high bits, as the low bits of such a generator repeat after short periods. The
        // result lies in 1 to `largest_`, so a varied piece is never empty.
        piece = 1 + static_cast<std::size_t>(state_ >> 33) % largest_;
    }
    const std::ptrdiff_t got = Copy(position_, into, std::min(capacity, piece));
    if (got > 0) {
        position_ += static_cast<std::uint64_t>(got);
    }
    return got;
}

std::ptrdiff_t ProfileBytes::ReadAt(std::uint64_t offset, unsigned char* into,
                                    std::size_t capacity) {
    return Copy(offset, into, std::min(capacity, largest_));
}

bool ProfileBytes::Identity(cdafields::ProfileFileIdentity& identity) {
    // With two identities the calls answer first, second, second and so on. The list needs at
    // least one entry.
    identity = identities_[std::min(asked_++, identities_.size() - 1)];
    return true;
}

std::ptrdiff_t ProfileBytes::Copy(std::uint64_t offset, unsigned char* into, std::size_t count) {
    if (offset >= failFrom_) {
        return -1;
    }
    lowestOffset_ = std::min(lowestOffset_, offset);
    // A read that reaches the failing offset is cut short there, and only the next one fails: with
    // failFrom_ 60, 20 bytes asked at 50 give 10, then a read at 60 gives -1.
    const std::uint64_t end = std::min(size(), failFrom_);
    std::size_t done = 0;
    while (done < count && offset < end) {
        const char* run = nullptr;
        std::uint64_t left = 0;
        if (offset < head_.size()) {
            run = head_.data() + offset;
            left = head_.size() - offset;
        } else if (offset - head_.size() < fillerSize_) {
            const std::uint64_t inFiller = offset - head_.size();
            const std::size_t at = static_cast<std::size_t>(inFiller % period_);
            run = block_.data() + at;
            // A run stops at the end of the block or of the filler, and the loop goes on from
            // there. A 3-byte filler makes a block of 4098 bytes, so filler offset 4099 starts at
            // 1 with up to 4097 bytes left.
            left = std::min<std::uint64_t>(block_.size() - at, fillerSize_ - inFiller);
        } else {
            const auto inTail = static_cast<std::size_t>(offset - head_.size() - fillerSize_);
            run = tail_.data() + inTail;
            left = tail_.size() - inTail;
        }
        const auto n =
            static_cast<std::size_t>(std::min<std::uint64_t>({left, count - done, end - offset}));
        std::memcpy(into + done, run, n);
        done += n;
        offset += n;
    }
    read_ += done;
    return static_cast<std::ptrdiff_t>(done);
}

}  // namespace testing_support
