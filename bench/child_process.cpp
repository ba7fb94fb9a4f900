/*
 * Spawns a program by its path, waits for that one child and turns its wait status and resource
 * usage into a ChildRun.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace bench {

ChildRun RunChild(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // argv points into these writable copies, so they must stay unchanged until posix_spawn
    // returns.
    std::vector<std::string> copies(arguments);
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0 ||
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) != 0) {
        std::abort();
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    // wait4 gives this child's usage alone; getrusage would sum every child waited for so far.
    if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid) {
        std::abort();
    }
    const std::chrono::duration<double, std::nano> wall = std::chrono::steady_clock::now() - start;
    // A timeval of 1 s and 250,000 us gives 1e9 + 2.5e8 = 1.25e9 ns.
    const auto ns = [](const timeval& t) { return t.tv_sec * 1e9 + t.tv_usec * 1e3; };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, wall.count(),
            ns(usage.ru_utime) + ns(usage.ru_stime)};
}

}  // namespace bench
