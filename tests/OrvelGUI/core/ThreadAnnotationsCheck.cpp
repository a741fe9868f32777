// Compiled, not run: each THREAD_CASE is one use of the annotated locks, and the build's lock
// check must refuse every faulty one with the message CTest expects, and pass the sound one. It
// shows that the annotations reach clang through OrvelMutex and ScopedLock, which a macro that
// expanded to nothing, or a guard the check cannot follow, would silently undo.
#include <condition_variable>

#include "core/OrvelMutex.h"
#include "core/ScopedLock.h"

namespace {

class Counter {
 public:
  Orvel::Mutex lock;
  Orvel::RecursiveMutex outer ACQUIRED_BEFORE(lock);
  int value GUARDED_BY(lock) = 0;
  std::condition_variable_any changed;

  void addHeld() REQUIRES(lock) { ++value; }

#if THREAD_CASE == 0
  // Every form the code uses: a held guard, a deferred one taken or tried, a hand release, a
  // condition wait, a recursive lock after another and a function that needs the lock.
  void sound() {
    {
      Orvel::ScopedLock guard(lock);
      ++value;
      addHeld();
    }
    {
      Orvel::ScopedLock guard(lock, std::defer_lock);
      if (!guard.try_lock()) return;
      ++value;
      guard.unlock();
      guard.lock();
      ++value;
    }
    {
      Orvel::ScopedLock guard(lock);
      changed.wait(guard, [this]() REQUIRES(lock) { return value > 0; });
    }
    Orvel::ScopedLock first(outer);
    Orvel::ScopedLock second(lock);
    addHeld();
  }
#elif THREAD_CASE == 1
  int readWithoutLock() { return value; }
#elif THREAD_CASE == 2
  void callWithoutLock() { addHeld(); }
#elif THREAD_CASE == 3
  void useAfterScope() {
    { Orvel::ScopedLock guard(lock); }
    ++value;
  }
#elif THREAD_CASE == 4
  void deferredNeverTaken() {
    Orvel::ScopedLock guard(lock, std::defer_lock);
    ++value;
  }
#elif THREAD_CASE == 5
  void triedButNotChecked() {
    Orvel::ScopedLock guard(lock, std::defer_lock);
    guard.try_lock();
    ++value;
  }
#elif THREAD_CASE == 6
  void usedAfterRelease() {
    Orvel::ScopedLock guard(lock);
    guard.unlock();
    ++value;
  }
#elif THREAD_CASE == 7
  void leftLocked() { lock.lock(); }
#endif
};

}  // namespace
