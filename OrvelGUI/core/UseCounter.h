// Counts the instances of a class: derive from UseCounter<Class> as an extra, empty base.
// Keeps how many were ever created and how many are alive now, so leaks and churn of
// heavy objects (vertex arrays, textures) show up in logs and tests.
#pragma once

#include <atomic>
#include <cstdint>

template <typename T>
class UseCounter {
 public:
  UseCounter() { countOne(); }
  UseCounter(const UseCounter&) { countOne(); }
  UseCounter& operator=(const UseCounter&) { return *this; }
  ~UseCounter() { aliveCount.fetch_sub(1, std::memory_order_relaxed); }

  static std::int64_t instancesCreated() { return createdCount.load(std::memory_order_relaxed); }
  static std::int64_t instancesAlive() { return aliveCount.load(std::memory_order_relaxed); }

 private:
  static void countOne() {
    createdCount.fetch_add(1, std::memory_order_relaxed);
    aliveCount.fetch_add(1, std::memory_order_relaxed);
  }

  // Atomic because the world worker may create counted objects while the main thread does too.
  static inline std::atomic<std::int64_t> createdCount{0};
  static inline std::atomic<std::int64_t> aliveCount{0};
};
