// cdainfo's one way to say what went wrong: "cdainfo: " and one line on standard error.
#pragma once

#include <iostream>
#include <string>

namespace cdainfo {

inline void Say(const std::string& message) {
    std::cerr << "cdainfo: " << message << '\n';
}

}  // namespace cdainfo
