/* Runs one Windows program as a child process and writes down the exit code that Wine's server
 * recorded for it and whether its Unix process was still there when the server said it had
 * ended, for the test runner to read.
 *     wine64 wine-run.exe STATUS-FILE PROGRAM [ARGUMENTS...]
 * The file gets one line: CODE ALIVE (ALIVE 1 or 0).
 *
 * Why not the status of the Unix process alone: a Windows process closes its connection to
 * the server as it exits and only then runs the C library's exit handlers (for a process that
 * loaded bcrypt.dll, the teardown of GnuTLS). The server waits about half a second for the
 * Unix process to go, then kills it with SIGKILL. A 32-bit process runs those handlers
 * through qemu-i386, translating each for the first time, and on a loaded machine takes
 * longer than that: the shell then sees "Killed" for a program that finished and had its
 * exit code recorded. The code the server keeps is the program's own; a parent process reads
 * it with GetExitCodeProcess. This launcher is 64-bit, so its own exit runs at native speed,
 * and it writes the code down before it exits, so that not even its own end can lose it.
 *
 * Why not that code alone: a process whose Unix process dies first (a crash of the emulator,
 * a kill) leaves the server its default code, 0. A Unix process still there once the server
 * has the Windows one ended closed its connection itself, which Wine does only on the way out
 * of an orderly exit; the server reads its memory figures from the Unix process, which has
 * none once it is gone. Whether one that was gone ended by a signal, the runner's reaper
 * tells (scripts/wine-reap.c).
 *
 * The rest of the command line goes to the child unchanged, with the launcher's standard
 * handles and console, so the child sees what it would see started by itself. */
#include <stdio.h>
#include <windows.h>
/* After windows.h, which it needs. */
#include <psapi.h>

/* The command line after its first token, which may be quoted. */
static wchar_t* after_token(wchar_t* line) {
    int quoted = 0;
    while (*line == L' ' || *line == L'\t') {
        line++;
    }
    for (; *line != L'\0'; line++) {
        if (*line == L'"') {
            quoted = !quoted;
        } else if (!quoted && (*line == L' ' || *line == L'\t')) {
            break;
        }
    }
    while (*line == L' ' || *line == L'\t') {
        line++;
    }
    return line;
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        fputs("usage: wine-run.exe STATUS-FILE PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    wchar_t* child = after_token(after_token(GetCommandLineW()));
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process;
    if (!CreateProcessW(NULL, child, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
        fprintf(stderr, "wine-run: %ls: cannot be started (error %lu)\n", argv[2], GetLastError());
        return 2;
    }
    DWORD code = 0;
    if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &code)) {
        fprintf(stderr, "wine-run: %ls: its exit code cannot be read (error %lu)\n", argv[2],
                GetLastError());
        return 2;
    }
    PROCESS_MEMORY_COUNTERS memory;
    ZeroMemory(&memory, sizeof memory);
    const int alive = GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory) &&
                      memory.PeakWorkingSetSize > 0;
    FILE* status = _wfopen(argv[1], L"w");
    if (status == NULL || fprintf(status, "%lu %d\n", code, alive) < 0 || fclose(status) != 0) {
        fprintf(stderr, "wine-run: %ls: cannot be written\n", argv[1]);
        return 2;
    }
    return code <= 255 ? (int)code : 1;
}
