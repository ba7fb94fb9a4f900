// cdainfo's one way to say what went wrong: "cdainfo: " and one line on standard error. The
// message is shown as VisibleText: what it echoes (a file name, an address, a title) may hold
// control characters, and the line stays one line.
#pragma once

#include <string>

#include "output/visible_text.h"
#include "system/system_text.h"

namespace cdainfo {

// `message` in the system's text (file names as the system gives them).
inline void Say(const std::string& message) {
    WriteErrorLine("cdainfo: " + VisibleText(message), TextKind::kSystem);
}

// `message` in UTF-8: what names a character the system's code page cannot hold.
inline void SayUtf8(const std::string& message) {
    WriteErrorLine("cdainfo: " + VisibleText(message), TextKind::kUtf8);
}

}  // namespace cdainfo
