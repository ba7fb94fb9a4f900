// cdainfo's one way to say what went wrong: "cdainfo: " and one line on standard error. The
// message is shown as VisibleText: what it echoes (a file name, an address, a title) may hold
// control characters, and the line stays one line.
#pragma once

#include <iostream>
#include <string>

#include "visible_text.h"

namespace cdainfo {

inline void Say(const std::string& message) {
    std::cerr << "cdainfo: " << VisibleText(message) << '\n';
}

}  // namespace cdainfo
