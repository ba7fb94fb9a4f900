// Read ahead of GoogleTest's own sources in the 32-bit Windows build only.
//
// The 32-bit tests run under the 32-bit Wine through qemu-i386, which does not run a second
// Windows thread reliably. GoogleTest on Windows starts one for every thread that uses its
// per-thread data (a SCOPED_TRACE does), only to free that data when the thread ends. The
// 32-bit test programs run on one thread, so here that helper is never started: it gets an
// event in place of a thread handle, which the suspend, resume and close calls that follow
// accept or ignore.
#pragma once

#include <windows.h>

static HANDLE WINAPI CdafieldsTestNoThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE,
                                           LPVOID, DWORD, LPDWORD threadId) {
    if (threadId != nullptr) {
        *threadId = 0;
    }
    return CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

#define CreateThread CdafieldsTestNoThread
