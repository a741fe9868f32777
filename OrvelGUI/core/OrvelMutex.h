// A std mutex the thread-safety check knows as a lock: members can be GUARDED_BY it and
// functions can REQUIRE it. Mutex for a lock never taken twice by one thread; RecursiveMutex
// where a thread holding it calls code that takes it again. The check does not know that a
// RecursiveMutex may be taken twice: a function that takes it again itself is refused, one that
// calls a function taking it is not.
#pragma once

#include <mutex>

#include "core/ThreadAnnotations.h"

namespace Orvel {

template <typename Native>
class CAPABILITY("mutex") OrvelMutex {
 public:
  OrvelMutex() = default;
  OrvelMutex(const OrvelMutex&) = delete;
  OrvelMutex& operator=(const OrvelMutex&) = delete;

  void lock() ACQUIRE() { native.lock(); }
  void unlock() RELEASE() { native.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return native.try_lock(); }

 private:
  Native native;
};

using Mutex = OrvelMutex<std::mutex>;
using RecursiveMutex = OrvelMutex<std::recursive_mutex>;

}  // namespace Orvel
