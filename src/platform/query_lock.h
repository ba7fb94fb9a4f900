// The process-wide lock that makes overlapping value queries behave like queries in turn.
#pragma once

namespace cdafields {

// Holds the lock from construction to destruction. The lock needs no setup: it is statically
// initialised, so the library's entry point has nothing to do.
class QueryLock {
  public:
    QueryLock();
    ~QueryLock();
    QueryLock(const QueryLock&) = delete;
    QueryLock& operator=(const QueryLock&) = delete;
};

}  // namespace cdafields
