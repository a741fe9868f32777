// Holds an OrvelMutex for as long as it lives, as std::unique_lock does, in a form the
// thread-safety check follows: taken at once, or deferred and then taken, tried or released by
// hand. A condition_variable_any can wait on it.
#pragma once

#include <mutex>

#include "core/OrvelMutex.h"

namespace Orvel {

template <typename M>
class SCOPED_CAPABILITY ScopedLock {
 public:
  explicit ScopedLock(M& m) ACQUIRE(m) : mutex(&m), owns(true) { m.lock(); }
  // Holds nothing yet: lock() or try_lock() takes it.
  ScopedLock(M& m, std::defer_lock_t) EXCLUDES(m) : mutex(&m), owns(false) {}
  ~ScopedLock() RELEASE() {
    if (owns) mutex->unlock();
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

  void lock() ACQUIRE() {
    mutex->lock();
    owns = true;
  }
  bool try_lock() TRY_ACQUIRE(true) {
    owns = mutex->try_lock();
    return owns;
  }
  void unlock() RELEASE() {
    owns = false;
    mutex->unlock();
  }
  bool owns_lock() const { return owns; }

 private:
  M* mutex;
  bool owns;
};

}  // namespace Orvel
