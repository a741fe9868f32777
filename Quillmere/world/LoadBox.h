// What the world worker knows of every position of the box it keeps loaded around the player's
// chunk: absent, uncompressed or compressed. The box is a dense grid indexed by position relative
// to its lowest corner, so a load pass reads it without any hash lookup or lock, and a move of
// the player by a chunk only has to look up the positions that enter the box. The worker keeps it
// up to date with its own changes; positions it has not looked up yet are Unknown.
#pragma once

#include <cstdint>
#include <vector>

#include "world/Chunk.h"

namespace Quillmere {

class LoadBox {
 public:
  enum State : uint8_t { Unknown = 0, Absent, Loaded, Compressed };

  // Centres the box on chunk p with load radius r: dx and dy from 1 - r to r, dz from -(r / 2)
  // to r / 2 - 1. Positions that were in the box before keep their state; the others are Unknown.
  void place(const Coord3& p, int64_t r);
  // Forgets everything, so that the next place() looks every position up again.
  void clear();

  bool placed() const { return placed_; }
  const Coord3& centre() const { return centre_; }
  int64_t radius() const { return radius_; }

  // The state of chunk position c; Unknown outside the box.
  State at(const Coord3& c) const {
    const int64_t i = indexOf(c);
    return i < 0 ? Unknown : State(cells[size_t(i)]);
  }
  // Records the state of chunk position c; positions outside the box are ignored.
  void set(const Coord3& c, State s) {
    const int64_t i = indexOf(c);
    if (i >= 0) cells[size_t(i)] = s;
  }
  bool contains(const Coord3& c) const { return indexOf(c) >= 0; }

  // Calls lookup(c) for every Unknown position in scan order (dx outermost, then dy, then dz) and
  // stores the state it gives. Before each row of one dx, beginRow() is called, and endRow()
  // after it, so the caller can hold a lock for a row at a time.
  template <typename Lookup, typename Begin, typename End>
  void fillUnknown(Lookup lookup, Begin beginRow, End endRow) {
    for (int64_t ix = 0; ix < sizeX; ++ix) {
      const size_t row = size_t(ix * sizeY * sizeZ), rowEnd = row + size_t(sizeY * sizeZ);
      size_t first = row;
      while (first < rowEnd && cells[first] != Unknown) ++first;
      if (first == rowEnd) continue;
      beginRow();
      for (size_t i = first; i < rowEnd; ++i)
        if (cells[i] == Unknown) cells[i] = lookup(positionOf(i));
      endRow();
    }
  }
  // Calls visit(c, dx, dy, dz, state) for every position of the box in scan order.
  template <typename Visit>
  void forEach(Visit visit) const {
    size_t i = 0;
    for (int64_t dx = 1 - radius_; dx <= radius_; ++dx)
      for (int64_t dy = 1 - radius_; dy <= radius_; ++dy)
        for (int64_t dz = -(radius_ / 2); dz <= radius_ / 2 - 1; ++dz, ++i)
          visit(Coord3{centre_.x + dx, centre_.y + dy, centre_.z + dz}, dx, dy, dz, State(cells[i]));
  }

 private:
  int64_t indexOf(const Coord3& c) const {
    if (!placed_) return -1;
    const uint64_t ix = uint64_t(c.x) - uint64_t(low.x), iy = uint64_t(c.y) - uint64_t(low.y),
                   iz = uint64_t(c.z) - uint64_t(low.z);
    if (ix >= uint64_t(sizeX) || iy >= uint64_t(sizeY) || iz >= uint64_t(sizeZ)) return -1;
    return int64_t((ix * uint64_t(sizeY) + iy) * uint64_t(sizeZ) + iz);
  }
  Coord3 positionOf(size_t i) const {
    const int64_t iz = int64_t(i) % sizeZ, rest = int64_t(i) / sizeZ;
    return {low.x + rest / sizeY, low.y + rest % sizeY, low.z + iz};
  }

  bool placed_ = false;
  Coord3 centre_;
  int64_t radius_ = 0;
  // The lowest corner of the box and its extent along each axis.
  Coord3 low;
  int64_t sizeX = 0, sizeY = 0, sizeZ = 0;
  std::vector<uint8_t> cells, spare;
};

}  // namespace Quillmere
