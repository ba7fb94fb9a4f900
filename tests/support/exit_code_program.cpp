// The Windows test runner's own test program: prints each argument it was given between
// brackets, one a line, then exits with the code its first argument names, or crashes when it
// says "crash".
//     exit_code_program.exe CODE|crash [ARGUMENTS...]
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        printf("[%s]\n", argv[i]);
    }
    fflush(stdout);
    if (argc > 1 && strcmp(argv[1], "crash") == 0) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    return argc > 1 ? atoi(argv[1]) : 0;
}
