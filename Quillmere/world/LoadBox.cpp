/*
 * Keeps one byte per cell, starting as Unknown, over a box around a centre point, laid out with x
 * slowest and z fastest. Moving the box with place keeps the bytes of cells that lie inside both
 * the old and the new box; clear empties it, so the next place copies nothing.
 */
#include "world/LoadBox.h"

#include <algorithm>
#include <cstring>

namespace Quillmere {

void LoadBox::clear() {
  placed_ = false;
  cells.clear();
}

void LoadBox::place(const Coord3& p, int64_t r) {
  // With r 5 the box spans x and y from p-4 to p+5 (10 cells) and z from p.z-2 to p.z+1 (4 cells);
  // an odd r gives r-1 cells in z.
  const Coord3 newLow = {p.x + 1 - r, p.y + 1 - r, p.z - r / 2};
  const int64_t nx = 2 * r, ny = 2 * r, nz = 2 * (r / 2);
  spare.assign(size_t(nx * ny * nz), uint8_t(Unknown));
  if (placed_) {
    // The overlap of the old box and the new one keeps what is known of it.
    const int64_t x0 = std::max(low.x, newLow.x), x1 = std::min(low.x + sizeX, newLow.x + nx);
    const int64_t y0 = std::max(low.y, newLow.y), y1 = std::min(low.y + sizeY, newLow.y + ny);
    const int64_t z0 = std::max(low.z, newLow.z), z1 = std::min(low.z + sizeZ, newLow.z + nz);
    if (x0 < x1 && y0 < y1 && z0 < z1)
      for (int64_t x = x0; x < x1; ++x)
        for (int64_t y = y0; y < y1; ++y) {
          const int64_t from = ((x - low.x) * sizeY + (y - low.y)) * sizeZ + (z0 - low.z);
          const int64_t to = ((x - newLow.x) * ny + (y - newLow.y)) * nz + (z0 - newLow.z);
          // Each x,y pair copies its overlapping z run in one block, since z is contiguous in both
          // layouts.
          std::memcpy(&spare[size_t(to)], &cells[size_t(from)], size_t(z1 - z0));
        }
  }
  // The old cells become the spare buffer for the next place.
  cells.swap(spare);
  placed_ = true;
  centre_ = p;
  radius_ = r;
  low = newLow;
  sizeX = nx;
  sizeY = ny;
  sizeZ = nz;
}

}  // namespace Quillmere
