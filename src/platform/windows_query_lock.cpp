/*
 * Backs QueryLock with one slim reader/writer lock, taken in exclusive mode.
 */
#include <windows.h>

#include "platform/query_lock.h"

namespace cdafields {

namespace {
SRWLOCK gQueryLock = SRWLOCK_INIT;
}  // namespace

QueryLock::QueryLock() {
    // Not recursive: a second QueryLock on the same thread would deadlock.
    AcquireSRWLockExclusive(&gQueryLock);
}

QueryLock::~QueryLock() {
    ReleaseSRWLockExclusive(&gQueryLock);
}

}  // namespace cdafields
