// Owns one open POSIX file descriptor: closed exactly once, never copied.
#pragma once

#include <unistd.h>

namespace cdafields {

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);  // a failed close changes nothing about what was read
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace cdafields
