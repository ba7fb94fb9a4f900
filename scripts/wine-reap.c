/* Runs a command as the reaper of everything it starts, and writes down which of those
 * processes a signal ended before the command itself ended, for the Windows test runner.
 *     wine-reap SIGNALS-FILE COMMAND [ARGUMENTS...]
 * SIGNALS-FILE gets one line "PID SIGNAL" for each; the status is the command's own.
 *
 * Wine starts each Windows process as an orphan (a fork of a fork), so its Unix process is
 * reparented to the nearest reaper among its ancestors: here, this one. Its end is the only
 * way to tell a program that crashed or was killed from one that exited with code 0, which is
 * also the code Wine's server keeps for a process that died without one (scripts/wine-run.c).
 * Processes still running when the command ends (the server, its services) are left to go
 * on: they are reparented again when this one exits. */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

static void note(FILE* out, pid_t pid, int status) {
    if (WIFSIGNALED(status)) {
        fprintf(out, "%d %d\n", (int)pid, WTERMSIG(status));
    }
}

/* The parent of process `pid`, or -1. */
static pid_t parent_of(pid_t pid) {
    char path[64];
    char line[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* file = fopen(path, "r");
    if (file == NULL) {
        return -1;
    }
    const size_t length = fread(line, 1, sizeof line - 1, file);
    fclose(file);
    line[length] = '\0';
    /* "PID (NAME) STATE PPID ...", where NAME may hold anything, parentheses too. */
    const char* end = strrchr(line, ')');
    char state = 0;
    int parent = -1;
    return end != NULL && sscanf(end + 1, " %c %d", &state, &parent) == 2 ? parent : -1;
}

/* Whether process `pid` still has its memory: a process being killed loses it, and then its
 * files (its connection to Wine's server among them), before its parent can collect it. */
static int has_memory(pid_t pid) {
    char path[64];
    char line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* file = fopen(path, "r");
    if (file == NULL) {
        return 0;
    }
    int found = 0;
    while (!found && fgets(line, sizeof line, file) != NULL) {
        found = strncmp(line, "VmSize:", 7) == 0;
    }
    fclose(file);
    return found;
}

/* Waits for each child that is on its way out but not yet to collect: one killed by a signal
 * may be there still when Wine's server has seen its connection close. */
static void collect_dying(FILE* out) {
    DIR* proc = opendir("/proc");
    if (proc == NULL) {
        return;
    }
    for (const struct dirent* entry; (entry = readdir(proc)) != NULL;) {
        const pid_t pid = (pid_t)atoi(entry->d_name);
        int status = 0;
        if (pid > 0 && parent_of(pid) == getpid() && !has_memory(pid) &&
            waitpid(pid, &status, 0) == pid) {
            note(out, pid, status);
        }
    }
    closedir(proc);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fputs("usage: wine-reap SIGNALS-FILE COMMAND [ARGUMENTS...]\n", stderr);
        return 2;
    }
    FILE* out = fopen(argv[1], "w");
    if (out == NULL || prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        perror("wine-reap");
        return 2;
    }
    const pid_t command = fork();
    if (command < 0) {
        perror("wine-reap: fork");
        return 2;
    }
    if (command == 0) {
        execvp(argv[2], argv + 2);
        perror("wine-reap: exec");
        _exit(127);
    }
    int status = 0;
    int commandStatus = 0;
    for (;;) {
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0 && errno == EINTR) {
            continue;
        }
        if (pid < 0 || pid == command) {
            commandStatus = status;
            break;
        }
        note(out, pid, status);
    }
    /* Those that ended before the command wrote its verdict are here to collect already, or
     * on their way out. */
    for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;) {
        note(out, pid, status);
    }
    collect_dying(out);
    if (fclose(out) != 0) {
        perror("wine-reap");
        return 2;
    }
    return WIFEXITED(commandStatus) ? WEXITSTATUS(commandStatus) : 128 + WTERMSIG(commandStatus);
}
