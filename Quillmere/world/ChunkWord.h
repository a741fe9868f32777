// One number of a chunk that two threads change at the same time: the mesh flags and pending
// work bits (set by the world worker and by the game thread) and the renderer's frame count
// (read by a save while the game draws). Every change is one atomic step, so a bit set on one
// thread is never lost to a bit cleared on the other. Reads and assignments look like those of
// a plain number.
#pragma once

#include <atomic>

namespace Quillmere {

template <typename T>
class ChunkWord {
 public:
  ChunkWord(T initial = T()) : word(initial) {}
  // Copies the value: a chunk's words are copied into images and test fixtures.
  ChunkWord(const ChunkWord& other) : word(other.load()) {}
  ChunkWord& operator=(const ChunkWord& other) {
    word.store(other.load());
    return *this;
  }
  ChunkWord& operator=(T value) {
    word.store(value);
    return *this;
  }

  T load() const { return word.load(); }
  operator T() const { return load(); }

  ChunkWord& operator|=(T mask) {
    word.fetch_or(mask);
    return *this;
  }
  ChunkWord& operator&=(T mask) {
    word.fetch_and(mask);
    return *this;
  }
  ChunkWord& operator++() {
    word.fetch_add(1);
    return *this;
  }

 private:
  std::atomic<T> word;
};

}  // namespace Quillmere
