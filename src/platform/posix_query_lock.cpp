/*
 * Backs QueryLock with one pthread mutex for the whole process.
 */
#include <pthread.h>

#include "platform/query_lock.h"

namespace cdafields {

namespace {
pthread_mutex_t gQueryMutex = PTHREAD_MUTEX_INITIALIZER;
}  // namespace

QueryLock::QueryLock() {
    // Not recursive: a thread that already holds a QueryLock must not make another.
    pthread_mutex_lock(&gQueryMutex);
}

QueryLock::~QueryLock() {
    pthread_mutex_unlock(&gQueryMutex);
}

}  // namespace cdafields
