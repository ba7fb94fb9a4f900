// A profile file in memory, for tests and fuzzers of the reader: its bytes handed out in pieces
// of a chosen size (varying, if asked), failing from a chosen offset on, with the identities a
// test gives it, and a count of what was read. A file too large to hold can be made up as it
// is read: a head, a filler repeated, a tail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "profile/profile_memory.h"

namespace testing_support {

class ProfileBytes final : public cdafields::ProfileFile {
  public:
    static constexpr std::size_t kWhole = SIZE_MAX;
    static constexpr std::uint64_t kNever = UINT64_MAX;

    explicit ProfileBytes(std::string bytes) : head_(std::move(bytes)) {}
    // `head`, then `filler` repeated to `fillerSize` bytes, then `tail`.
    ProfileBytes(std::string head, const std::string& filler, std::uint64_t fillerSize,
                 std::string tail);

    // Pieces of at most `largest` bytes; `vary`: Read hands out pieces of 1 to `largest` bytes
    // at random, from `seed` (ReadAt always the largest).
    ProfileBytes& Pieces(std::size_t largest, bool vary = false, std::uint64_t seed = 0) {
        largest_ = largest;
        vary_ = vary;
        state_ = seed;
        return *this;
    }
    // Reading fails from `offset` on; the bytes before it are handed out.
    ProfileBytes& FailFrom(std::uint64_t offset) {
        failFrom_ = offset;
        return *this;
    }
    // Identity() answers these in turn, the last one from then on.
    ProfileBytes& Identities(std::vector<cdafields::ProfileFileIdentity> identities) {
        identities_ = std::move(identities);
        return *this;
    }

    std::ptrdiff_t Read(unsigned char* into, std::size_t capacity) override;
    std::ptrdiff_t ReadAt(std::uint64_t offset, unsigned char* into, std::size_t capacity) override;
    bool Identity(cdafields::ProfileFileIdentity& identity) override;

    std::uint64_t size() const { return head_.size() + fillerSize_ + tail_.size(); }
    bool fails() const { return failFrom_ != kNever; }
    bool failsAtOnce() const { return failFrom_ == 0; }
    // Where Read has got to; the bytes handed out by Read and ReadAt; the lowest offset read.
    std::uint64_t consumed() const { return position_; }
    std::uint64_t read() const { return read_; }
    std::uint64_t lowestOffset() const { return lowestOffset_; }

  private:
    std::ptrdiff_t Copy(std::uint64_t offset, unsigned char* into, std::size_t count);

    std::string head_;
    std::string block_;  // whole repeats of the filler, at least 4 KB of them
    std::size_t period_ = 1;
    std::uint64_t fillerSize_ = 0;
    std::string tail_;
    std::size_t largest_ = kWhole;
    bool vary_ = false;
    std::uint64_t state_ = 0;
    std::uint64_t failFrom_ = kNever;
    std::vector<cdafields::ProfileFileIdentity> identities_ = {cdafields::ProfileFileIdentity{}};
    std::size_t asked_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t read_ = 0;
    std::uint64_t lowestOffset_ = UINT64_MAX;
};

}  // namespace testing_support
