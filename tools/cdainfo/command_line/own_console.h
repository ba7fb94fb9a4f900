// Whether cdainfo's console window is its own, opened for it alone (started from a file
// manager's button, say), and so closes when cdainfo ends.
#pragma once

#include "system/system_console.h"

namespace cdainfo {

// True only when cdainfo is the one process of a console that it reads from and writes to:
// then it waits for a key before it ends, so that its words can be read. Started from a
// console of another program (a prompt, a terminal), with its output redirected or on a
// system without such a count, never.
bool OwnsItsConsole(const ConsoleFacts& console);

}  // namespace cdainfo
