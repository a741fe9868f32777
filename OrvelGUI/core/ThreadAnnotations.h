// Clang's thread-safety attributes under short names: which lock guards a member, which locks a
// function needs or takes, and the order locks are taken in. Clang checks them with
// -Wthread-safety; other compilers see nothing. The std mutexes carry none of them, so the code
// that is checked locks through OrvelMutex and ScopedLock.
#pragma once

#if defined(__clang__)
#define ORVEL_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define ORVEL_THREAD_ATTRIBUTE(x)
#endif

// A type whose objects are locks.
#define CAPABILITY(name) ORVEL_THREAD_ATTRIBUTE(capability(name))
// An object that holds a lock from its construction to its destruction.
#define SCOPED_CAPABILITY ORVEL_THREAD_ATTRIBUTE(scoped_lockable)
// A member read and written only while the lock is held.
#define GUARDED_BY(x) ORVEL_THREAD_ATTRIBUTE(guarded_by(x))
// A pointer member whose target is read and written only while the lock is held.
#define PT_GUARDED_BY(x) ORVEL_THREAD_ATTRIBUTE(pt_guarded_by(x))
// Where both are held, this lock is taken before (after) those named.
#define ACQUIRED_BEFORE(...) ORVEL_THREAD_ATTRIBUTE(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) ORVEL_THREAD_ATTRIBUTE(acquired_after(__VA_ARGS__))
// The caller holds these locks (exclusively, or at least shared).
#define REQUIRES(...) ORVEL_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) ORVEL_THREAD_ATTRIBUTE(requires_shared_capability(__VA_ARGS__))
// The function takes these locks and returns holding them, or releases locks the caller held.
#define ACQUIRE(...) ORVEL_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) ORVEL_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
// The function tries to take the locks; it holds them when it answers the given value.
#define TRY_ACQUIRE(...) ORVEL_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
// The caller must not hold these locks: the function takes them itself.
#define EXCLUDES(...) ORVEL_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
// Claims, unchecked, that the lock is held at this point.
#define ASSERT_CAPABILITY(x) ORVEL_THREAD_ATTRIBUTE(assert_capability(x))
// The function answers the lock it names, so that callers' annotations can name it too.
#define RETURN_CAPABILITY(x) ORVEL_THREAD_ATTRIBUTE(lock_returned(x))
// Leaves the function out of the check: for the few places whose safety rests on which thread
// runs them, not on a lock (each says why).
#define NO_THREAD_SAFETY_ANALYSIS ORVEL_THREAD_ATTRIBUTE(no_thread_safety_analysis)
