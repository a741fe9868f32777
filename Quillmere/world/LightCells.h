// The sky light of a chunk: 8192 levels by block index. Most chunks of a world are air with the
// same level everywhere (open sky: 15; waiting for light: 0), so the levels are held as one value
// until a cell must differ, and only then as an owned array. Readers never allocate.
#pragma once

#include <atomic>
#include <cstdint>

namespace Quillmere {

namespace LightLevel {
// Sky light under open sky: it passes straight down without fading.
constexpr int8_t OpenSky = 15;
// Marks a cell of sky or source light holds in place of a level: light does not pass it (an opaque
// block; a neighbour that is not loaded reads so too), or it was darkened and waits to be recomputed.
constexpr int8_t Opaque = -1, AwaitingRecompute = -2;
}  // namespace LightLevel

class LightCells {
 public:
  static constexpr int count = 8192;

  LightCells() = default;
  ~LightCells();
  LightCells(const LightCells&) = delete;
  LightCells& operator=(const LightCells&) = delete;

  int8_t operator[](int i) const {
    const int8_t* c = cells.load(std::memory_order_acquire);
    return c ? c[i] : uniformLevel;
  }
  // The array, or null while every cell holds uniform().
  const int8_t* data() const { return cells.load(std::memory_order_acquire); }
  int8_t* data() { return cells.load(std::memory_order_acquire); }
  int8_t uniform() const { return uniformLevel; }

  // The array, created from the uniform level the first time. Safe against another thread
  // creating it at the same moment: one array wins and the other is dropped.
  int8_t* ensure();
  // A cell to write through, creating the array.
  int8_t& cell(int i) { return ensure()[i]; }
  // Writes one level, creating the array only when the level differs from the uniform one.
  void set(int i, int8_t level) {
    if (int8_t* c = cells.load(std::memory_order_acquire))
      c[i] = level;
    else if (level != uniformLevel)
      ensure()[i] = level;
  }

  // The following change what other threads may be reading: only for a chunk no other thread
  // can reach (being made, restored, or a worker chunk under the pass locks).
  // Every cell to one level; the array goes.
  void fill(int8_t level);
  // All 8192 levels from `source`; kept as one value when they are all the same.
  void assign(const int8_t* source);
  // Drops the array when every cell holds the same level.
  void compact();

  void copyTo(int8_t* destination) const;

 private:
  std::atomic<int8_t*> cells{nullptr};
  int8_t uniformLevel = 0;
};

}  // namespace Quillmere
