#include "world/LightCells.h"

#include <cstring>

namespace Quillmere {

namespace {

// Every level equals the one before it: one comparison of the array with itself a byte on, which
// the library does many bytes at a time.
bool allEqual(const int8_t* levels) { return std::memcmp(levels, levels + 1, LightCells::count - 1) == 0; }

}  // namespace

LightCells::~LightCells() { delete[] cells.load(std::memory_order_relaxed); }

int8_t* LightCells::ensure() {
  int8_t* c = cells.load(std::memory_order_acquire);
  if (c) return c;
  int8_t* made = new int8_t[count];
  std::memset(made, uniformLevel, count);
  if (cells.compare_exchange_strong(c, made, std::memory_order_acq_rel, std::memory_order_acquire)) return made;
  delete[] made;
  return c;
}

void LightCells::fill(int8_t level) {
  delete[] cells.exchange(nullptr, std::memory_order_acq_rel);
  uniformLevel = level;
}

void LightCells::assign(const int8_t* source) {
  if (allEqual(source)) {
    fill(source[0]);
    return;
  }
  std::memcpy(ensure(), source, count);
}

void LightCells::compact() {
  const int8_t* c = cells.load(std::memory_order_acquire);
  if (c && allEqual(c)) fill(c[0]);
}

void LightCells::copyTo(int8_t* destination) const {
  if (const int8_t* c = data())
    std::memcpy(destination, c, count);
  else
    std::memset(destination, uniformLevel, count);
}

}  // namespace Quillmere
