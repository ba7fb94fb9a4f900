/*
 * Asks the Windows console about the standard handles and the processes attached to it, and reads
 * a line or a key.
 */
#include "system/system_console.h"

#include <conio.h>
#include <windows.h>

#include <iostream>

namespace cdainfo {

namespace {

bool IsConsole(DWORD which) {
    DWORD mode = 0;
    // Succeeds for a console handle only, so a redirected stream answers false.
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

ConsoleFacts CurrentConsole() {
    ConsoleFacts facts;
    facts.inputIsTerminal = IsConsole(STD_INPUT_HANDLE);
    facts.outputIsTerminal = IsConsole(STD_OUTPUT_HANDLE);
    DWORD processes[2];
    // Returns the full count even when it exceeds the two slots.
    facts.consoleProcesses = static_cast<int>(GetConsoleProcessList(processes, 2));
    return facts;
}

bool ReadTerminalLine(std::string& line) {
    return static_cast<bool>(std::getline(std::cin, line));
}

void WaitForKey() {
    _getch();
}

}  // namespace cdainfo
