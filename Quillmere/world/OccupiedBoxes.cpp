#include "world/OccupiedBoxes.h"

#include <algorithm>
#include <cmath>

namespace Quillmere {

void OccupiedBoxes::publish(std::vector<Box> published) {
  std::lock_guard<std::mutex> guard(lock);
  boxes = std::move(published);
}

void OccupiedBoxes::publishReusing(std::vector<Box>& published) {
  std::lock_guard<std::mutex> guard(lock);
  boxes.swap(published);
}

size_t OccupiedBoxes::size() const {
  std::lock_guard<std::mutex> guard(lock);
  return boxes.size();
}

void OccupiedBoxes::cellsWithin(const Coord3& low, const Coord3& high, std::vector<Cells>& out) const {
  out.clear();
  const int64_t regionLow[3] = {low.x, low.y, low.z}, regionHigh[3] = {high.x, high.y, high.z};
  std::lock_guard<std::mutex> guard(lock);
  for (const Box& b : boxes) {
    int64_t first[3], last[3];
    bool inside = true;
    for (int i = 0; i < 3 && inside; ++i) {
      // Cell c spans [c, c + 1): it overlaps the box from the cell holding low to the one
      // holding high. A box not a finite number, or wholly outside, reaches no cell here.
      const double lo = std::floor(b.low[i]), hi = std::floor(b.high[i]);
      if (!(lo <= hi) || hi < double(regionLow[i]) || lo > double(regionHigh[i])) {
        inside = false;
        break;
      }
      first[i] = int64_t(std::max(lo, double(regionLow[i])));
      last[i] = int64_t(std::min(hi, double(regionHigh[i])));
    }
    if (inside) out.push_back({{first[0], first[1], first[2]}, {last[0], last[1], last[2]}});
  }
}

}  // namespace Quillmere
