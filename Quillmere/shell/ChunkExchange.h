// The game's side of the chunk exchange with the world worker: finished chunks of the pulled area
// come into the World, and chunks beyond it go back. The pulled area is the disc of the load
// radius R around the player's chunk, layers -(R / 2) .. R / 2 - 1; each pull looks at one layer
// of it, nearest columns first, within a small time budget so that a frame is never held up.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "world/Chunk.h"

namespace Quillmere {

class OperariusTalpinis;
class World;

class ChunkExchange {
 public:
  // One pull: takes the ready chunks of the next layer into the world. Takes the World lock, then
  // the worker's chunkMapLock and storeLock. `now` gives seconds; the budget counts from when the
  // locks are held. Answers how many chunks were taken.
  int64_t pull(World& world, OperariusTalpinis& worker, const Coord3& playerChunk, int64_t R,
               double (*now)());

  // Hands back up to 100 chunks of the World lying beyond the disc or more than R / 2 layers
  // away, looking at 1000 places of the World's list a call; does nothing when a lock is busy.
  // While the World holds more chunks than the pulled area, both are multiplied by pushScale:
  // a player moving fast leaves more behind than that returns, and the World would grow.
  void push(World& world, OperariusTalpinis& worker, const Coord3& playerChunk, int64_t R);

  // How many times the standing share a push looks at and returns while the World holds `held`
  // chunks: 1 up to the pulled area's size, then growing with the excess, up to maxPushScale.
  static int64_t pushScale(int64_t held, int64_t R);

  // The chunk of a player at block position p, which the pulled area centres on: as the worker
  // finds it for a still player, from the position in float as it is told it. The double
  // position can lie in the chunk before, within a quarter block of its end.
  static Coord3 playerChunk(const double p[3]);

  // The columns of the disc of radius R, nearest to its centre first (then by x, then by y).
  static const std::vector<std::pair<int64_t, int64_t>>& discColumns(int64_t R);

  static constexpr double budgetSeconds = 0.001;
  static constexpr int64_t pushPlaces = 1000, pushMost = 100, maxPushScale = 20;

 private:
  // The layer the next pull examines and where the next push starts; kept from call to call.
  int64_t layer = 0;
  bool layerSet = false;
  int64_t pushCursor = 0;
};

}  // namespace Quillmere
