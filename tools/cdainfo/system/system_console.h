// The terminal or console cdainfo runs in: whether someone can be asked, and whether the
// window is cdainfo's own.
#pragma once

#include <string>

namespace cdainfo {

struct ConsoleFacts {
    bool inputIsTerminal = false;   // standard input is a terminal (a console on Windows)
    bool outputIsTerminal = false;  // standard output is one
    // The processes attached to the console, cdainfo among them; 0 where the system has no
    // such count (POSIX) or cdainfo has no console.
    int consoleProcesses = 0;
};

ConsoleFacts CurrentConsole();

// A line typed at the terminal, without its line end; false at the end of input.
bool ReadTerminalLine(std::string& line);

// Waits until a key is pressed in the console.
void WaitForKey();

}  // namespace cdainfo
