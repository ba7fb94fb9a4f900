// Preloaded into cdainfo by the fill safety tests: makes one call of one C library function
// fail, so that each step of writing the database can be shown to fail safely.
//
//   FAIL_CALL="NAME:N:ERRNO"  the Nth call (from 1) of NAME returns -1 with errno ERRNO, without
//                             doing anything, except close, which closes first (as Linux does
//                             when close reports an error). N = 0 fails no call and only counts.
//   FAIL_CALL_LOG=PATH        gets one line when the call fails and one at exit:
//     failed NAME N errno=ERRNO after_rename=0|1 target=PATH
//     calls NAME C
//   target is the path the call names, or the file behind its descriptor; after_rename tells
//   whether a rename had already succeeded when the call failed.
//
// NAME is one of open, open64, openat, openat64, ftruncate, read, write, fsync, close, rename,
// flock, fchmod, fchown. Each is counted by its own symbol: a program that calls
// open64 is not counted under open.
//
// Built without a sanitizer: with one, AddressSanitizer's runtime is preloaded before this
// library, and its interceptors reach these functions as the next definition.
#undef _FORTIFY_SOURCE
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

static char chosen_name[32];
static long chosen_call;
static int chosen_errno;
static long calls;
static int renamed;

// Reads FAIL_CALL once, before the program's first call.
__attribute__((constructor)) static void read_choice(void) {
    const char* choice = getenv("FAIL_CALL");
    if (choice == NULL) {
        return;
    }
    const char* colon = strchr(choice, ':');
    if (colon == NULL || (size_t)(colon - choice) >= sizeof chosen_name) {
        return;
    }
    memcpy(chosen_name, choice, (size_t)(colon - choice));
    char* end = NULL;
    chosen_call = strtol(colon + 1, &end, 10);
    chosen_errno = (end != NULL && *end == ':') ? atoi(end + 1) : EIO;
}

// Appends one line to the log by system calls alone, so that logging calls nothing counted.
static void log_line(const char* line) {
    const char* path = getenv("FAIL_CALL_LOG");
    if (path == NULL) {
        return;
    }
    const int fd =
        (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    syscall(SYS_write, fd, line, strlen(line));
    syscall(SYS_close, fd);
}

__attribute__((destructor)) static void log_count(void) {
    if (chosen_name[0] == '\0') {
        return;
    }
    char line[128];
    snprintf(line, sizeof line, "calls %s %ld\n", chosen_name, calls);
    log_line(line);
}

static void describe_descriptor(int fd, char* target, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, size - 1);
    target[length > 0 ? (size_t)length : 0] = '\0';
    if (length <= 0) {
        snprintf(target, size, "fd %d", fd);
    }
}

// Counts a call of `name`; true when this one is to fail, which it logs with what it names
// (`path`, or else the file behind `fd`).
static int should_fail(const char* name, const char* path, int fd) {
    if (strcmp(name, chosen_name) != 0) {
        return 0;
    }
    if (++calls != chosen_call) {
        return 0;
    }
    char target[4096];
    if (path != NULL) {
        snprintf(target, sizeof target, "%s", path);
    } else {
        describe_descriptor(fd, target, sizeof target);
    }
    char line[4096 + 128];
    snprintf(line, sizeof line, "failed %s %ld errno=%d after_rename=%d target=%s\n", name, calls,
             chosen_errno, renamed, target);
    log_line(line);
    return 1;
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

// The mode argument of open and openat, present when the flags create a file.
#define MODE_OF(flags, last)                                          \
    mode_t mode = 0;                                                  \
    if (((flags)&O_CREAT) != 0 || ((flags)&O_TMPFILE) == O_TMPFILE) { \
        va_list rest;                                                 \
        va_start(rest, last);                                         \
        mode = (mode_t)va_arg(rest, int);                             \
        va_end(rest);                                                 \
    }

int open(const char* path, int flags, ...) {
    MODE_OF(flags, flags);
    if (should_fail("open", path, -1)) {
        errno = chosen_errno;
        return -1;
    }
    return NEXT(open)(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    MODE_OF(flags, flags);
    if (should_fail("open64", path, -1)) {
        errno = chosen_errno;
        return -1;
    }
    return NEXT(open64)(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    MODE_OF(flags, flags);
    if (should_fail("openat", path, -1)) {
        errno = chosen_errno;
        return -1;
    }
    return NEXT(openat)(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    MODE_OF(flags, flags);
    if (should_fail("openat64", path, -1)) {
        errno = chosen_errno;
        return -1;
    }
    return NEXT(openat64)(dir, path, flags, mode);
}

int ftruncate(int fd, off_t length) {
    if (should_fail("ftruncate", NULL, fd)) {
        errno = chosen_errno;
        return -1;
    }
    return NEXT(ftruncate)(fd, length);
}

ssize_t read(int fd, void* buffer, size_t size) {
    if (should_fail("read", NULL, fd)) {
        errno = chosen_errno;
        return -1;
    }
    return NEXT(read)(fd, buffer, size);
}

ssize_t write(int fd, const void* buffer, size_t size) {
    if (should_fail("write", NULL, fd)) {
        errno = chosen_errno;
        return -1;
    }
    return NEXT(write)(fd, buffer, size);
}

int fsync(int fd) {
    if (should_fail("fsync", NULL, fd)) {
        errno = chosen_errno;
        return -1;
    }
    return NEXT(fsync)(fd);
}

int close(int fd) {
    if (should_fail("close", NULL, fd)) {
        NEXT(close)(fd);
        errno = chosen_errno;
        return -1;
    }
    return NEXT(close)(fd);
}

int rename(const char* from, const char* to) {
    if (should_fail("rename", to, -1)) {
        errno = chosen_errno;
        return -1;
    }
    const int result = NEXT(rename)(from, to);
    if (result == 0) {
        renamed = 1;
    }
    return result;
}

int flock(int fd, int operation) {
    if (should_fail("flock", NULL, fd)) {
        errno = chosen_errno;
        return -1;
    }
    return NEXT(flock)(fd, operation);
}

int fchmod(int fd, mode_t mode) {
    if (should_fail("fchmod", NULL, fd)) {
        errno = chosen_errno;
        return -1;
    }
    return NEXT(fchmod)(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) {
    if (should_fail("fchown", NULL, fd)) {
        errno = chosen_errno;
        return -1;
    }
    return NEXT(fchown)(fd, owner, group);
}
