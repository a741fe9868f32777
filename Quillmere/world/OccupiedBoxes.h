// The boxes that characters and constructions take up in the world, as the game thread last
// published them, for the worker's tree pass: a tree leaves out the cells they overlap, so that
// it never grows into someone standing where it reaches. The bodies themselves belong to the
// game thread; the worker reads only this copy, which is published whole under a lock.
#pragma once

#include <mutex>
#include <vector>

#include "world/Chunk.h"

namespace Quillmere {

class OccupiedBoxes {
 public:
  // A box in world block coordinates (the reference point already added).
  struct Box {
    double low[3], high[3];
  };
  // The block cells a box overlaps, both corners included.
  struct Cells {
    Coord3 low, high;
    bool contains(int64_t x, int64_t y, int64_t z) const {
      return x >= low.x && x <= high.x && y >= low.y && y <= high.y && z >= low.z && z <= high.z;
    }
  };

  // Replaces what was published before (game thread).
  void publish(std::vector<Box> boxes);
  // The same, for a caller that publishes every step: `boxes` gets the storage of what was
  // published before back (its contents unspecified), so that once both lists have held as
  // many boxes, publishing allocates nothing.
  void publishReusing(std::vector<Box>& boxes);
  // The cells of every published box that reach into the block region from low to high (both
  // included), clipped to it; any thread.
  void cellsWithin(const Coord3& low, const Coord3& high, std::vector<Cells>& out) const;
  size_t size() const;

 private:
  mutable std::mutex lock;
  std::vector<Box> boxes;
};

}  // namespace Quillmere
