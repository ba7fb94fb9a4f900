/*
 * Requires a process count of exactly 1 and both terminal checks.
 */
#include "command_line/own_console.h"

namespace cdainfo {

bool OwnsItsConsole(const ConsoleFacts& console) {
    return console.consoleProcesses == 1 && console.inputIsTerminal && console.outputIsTerminal;
}

}  // namespace cdainfo
