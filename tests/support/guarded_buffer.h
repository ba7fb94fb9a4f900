// A host value buffer with guard bytes on both sides, to see every byte a call writes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

class GuardedBuffer {
  public:
    static constexpr std::uint8_t kFill = 0xA5;
    static constexpr std::size_t kGuard = 64;

    explicit GuardedBuffer(std::size_t size = 1024)
        : size_(size), bytes_(kGuard + size + kGuard, kFill) {}

    void* data() { return bytes_.data() + kGuard; }
    char* chars() { return reinterpret_cast<char*>(data()); }
    std::int32_t size() const { return static_cast<std::int32_t>(size_); }
    const std::uint8_t* at(std::size_t i) const { return bytes_.data() + kGuard + i; }

    // True when no byte outside [0, written) differs from the fill.
    bool OnlyWrote(std::size_t written) const {
        for (std::size_t i = 0; i < bytes_.size(); ++i) {
            const bool inside = i >= kGuard && i < kGuard + written;
            if (!inside && bytes_[i] != kFill) {
                return false;
            }
        }
        return true;
    }
    bool Untouched() const { return OnlyWrote(0); }

    // The NUL-terminated text at the start, checked to end inside the buffer.
    std::string Text() const {
        const void* end = std::memchr(at(0), 0, size_);
        return end == nullptr ? std::string("<no NUL>")
                              : std::string(reinterpret_cast<const char*>(at(0)),
                                            static_cast<const std::uint8_t*>(end) - at(0));
    }
    std::int32_t Int32() const { return static_cast<std::int32_t>(Le(0, 4)); }
    std::int64_t Int64() const { return static_cast<std::int64_t>(Le(0, 8)); }
    std::uint16_t Word(std::size_t i) const { return static_cast<std::uint16_t>(Le(2 * i, 2)); }

  private:
    std::uint64_t Le(std::size_t from, int count) const {
        std::uint64_t value = 0;
        for (int i = count - 1; i >= 0; --i) {
            value = value << 8 | *at(from + i);
        }
        return value;
    }
    std::size_t size_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace testing_support
