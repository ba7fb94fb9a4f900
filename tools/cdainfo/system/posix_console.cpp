/*
 * Tells whether standard input and output are terminals, and reads lines from standard input;
 * waiting for a key does nothing here.
 */
#include "system/system_console.h"

#include <unistd.h>

#include <iostream>

namespace cdainfo {

ConsoleFacts CurrentConsole() {
    ConsoleFacts facts;
    facts.inputIsTerminal = isatty(STDIN_FILENO) == 1;
    facts.outputIsTerminal = isatty(STDOUT_FILENO) == 1;
    return facts;
}

// False when input ends before any character is read.
bool ReadTerminalLine(std::string& line) {
    return static_cast<bool>(std::getline(std::cin, line));
}

void WaitForKey() {}

}  // namespace cdainfo
