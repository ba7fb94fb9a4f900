// A text built by appending parts into a fixed buffer; what does not fit is dropped.
#pragma once

#include <cstddef>

#include "text/number_text.h"

namespace cdafields {

template <std::size_t Capacity>
class BoundedText {
    static_assert(Capacity >= 1, "room for the NUL");

  public:
    BoundedText() { chars_[0] = '\0'; }

    BoundedText& Append(const char* text) {
        for (; *text != '\0' && length_ + 1 < Capacity; ++text) {
            chars_[length_++] = *text;
        }
        chars_[length_] = '\0';
        return *this;
    }
    BoundedText& Append(const NumberText& number) { return Append(number.chars); }

    const char* c_str() const { return chars_; }
    std::size_t size() const { return length_; }

  private:
    char chars_[Capacity];
    std::size_t length_ = 0;
};

}  // namespace cdafields
