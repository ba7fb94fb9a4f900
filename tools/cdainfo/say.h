// cdainfo's one way to say what went wrong: "cdainfo: " and one line on standard error.
#pragma once

#include <string>

#include "system_text.h"

namespace cdainfo {

// `message` in the system's text (file names as the system gives them).
inline void Say(const std::string& message) {
    WriteErrorLine("cdainfo: " + message, TextKind::kSystem);
}

// `message` in UTF-8: what names a character the system's code page cannot hold.
inline void SayUtf8(const std::string& message) {
    WriteErrorLine("cdainfo: " + message, TextKind::kUtf8);
}

}  // namespace cdainfo
