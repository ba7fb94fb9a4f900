// The Windows test runner's own test program: prints each argument it was given between
// brackets, one a line, then exits with the code its first argument names, crashes when it
// says "crash", or waits for a minute when it says "wait" (for the test to kill it).
//     exit_code_program.exe CODE|crash|wait [ARGUMENTS...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        printf("[%s]\n", argv[i]);
    }
    fflush(stdout);
    if (argc > 1 && strcmp(argv[1], "crash") == 0) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    if (argc > 1 && strcmp(argv[1], "wait") == 0) {
        std::this_thread::sleep_for(std::chrono::minutes(1));
    }
    return argc > 1 ? atoi(argv[1]) : 0;
}
