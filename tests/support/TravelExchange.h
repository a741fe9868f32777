// A player travelling through a World at a given speed with the game's own chunk exchange in the
// game widget's rhythm (the pull on frames 0 mod 3, the hand-back on frames 1 mod 3), fed by an
// ideal worker: every position of the pulled area is ready as soon as the player's chunk changes,
// and what the World hands back leaves the worker at once, as its unload pass would compress it.
// So nothing but the exchange's own rule limits what the World holds. The pull's clock stands
// still, so each pull takes all it may (1000 chunks) and a run is the same every time: the most a
// real worker could bring in. The supplied chunks are open sky.
//
// For the hand-back test and the travel benchmark; the worker's thread never runs. The caller
// provides the renderer's meshes link (or a quiet stand-in for it).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "shell/ChunkExchange.h"
#include "world/Chunk.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"

namespace travelexchange {

inline double frozenClock() { return 0.0; }

class TravelExchange {
 public:
  // R is the game's load radius; the player starts in the middle of chunk `start`.
  TravelExchange(int64_t R, const Quillmere::Coord3& start) : worker(1), R(R) {
    worker.world = &world;
    worker.setStreamingRadius(int32_t(R));
    position[0] = 16.0 * double(start.x) + 8;
    position[1] = 16.0 * double(start.y) + 8;
    position[2] = 32.0 * double(start.z) + 16;
    player = Quillmere::ChunkExchange::playerChunk(position);
    fill();
  }
  ~TravelExchange() { worker.world = nullptr; }
  TravelExchange(const TravelExchange&) = delete;
  TravelExchange& operator=(const TravelExchange&) = delete;

  // One frame of the game: the player moves by `velocity` (blocks a second) over 1 / fps.
  void frame(const double velocity[3], double framesPerSecond) {
    ++frames;
    for (int i = 0; i < 3; ++i) position[i] += velocity[i] / framesPerSecond;
    const Quillmere::Coord3 now = Quillmere::ChunkExchange::playerChunk(position);
    if (now != player) {
      player = now;
      fill();
    }
    if (frames % 3 == 0) exchange.pull(world, worker, player, R, frozenClock);
    if (frames % 3 == 1) {
      const auto t0 = std::chrono::steady_clock::now();
      exchange.push(world, worker, player, R);
      longestPush = std::max(longestPush, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      retire();
    }
  }
  void stand(int count) {
    const double still[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i) frame(still, 60.0);
  }

  size_t worldChunks() const {
    size_t n = 0;
    for (const Quillmere::Chunk* c : world.chunks) n += c != nullptr;
    return n;
  }

  Quillmere::World world{0, 0, 0};
  Quillmere::OperariusTalpinis worker;
  Quillmere::ChunkExchange exchange;
  int64_t R;
  double position[3];
  Quillmere::Coord3 player;
  uint32_t frames = 0;
  // The longest a hand-back took, in seconds (reported by the benchmark, never tested).
  double longestPush = 0;

 private:
  bool inPulledArea(const Quillmere::Chunk& c) const {
    using namespace Quillmere;
    const int64_t dx = (c.x >> chunkShiftX) - player.x, dy = (c.y >> chunkShiftY) - player.y,
                  dz = (c.z >> chunkShiftZ) - player.z;
    return dx * dx + dy * dy <= R * R && dz >= -(R / 2) && dz < R / 2;
  }

  void fill() {
    using namespace Quillmere;
    std::lock_guard<Orvel::RecursiveMutex> worldGuard(world.lock);
    Orvel::ScopedLock mapGuard(worker.chunkMapLock);
    for (const auto& [a, b] : ChunkExchange::discColumns(R))
      for (int64_t dz = -(R / 2); dz < R / 2; ++dz) {
        const int64_t x = player.x + a, y = player.y + b, z = player.z + dz;
        if (world.hasChunk(x, y, z) || worker.findReadyChunk(x, y, z) != nullptr) continue;
        auto* c = new Chunk(x, y, z);
        c->pendingWork = 0;
        c->flags = 0;
        worker.giveChunk(c);
      }
  }

  void retire() {
    using namespace Quillmere;
    std::vector<Chunk*> leaving;
    {
      Orvel::ScopedLock mapGuard(worker.chunkMapLock);
      for (const auto& entry : worker.heldChunks())
        if (!inPulledArea(*entry.second)) leaving.push_back(entry.second);
    }
    for (Chunk* c : leaving) {
      worker.takeReadyChunk(c->x >> chunkShiftX, c->y >> chunkShiftY, c->z >> chunkShiftZ);
      delete c;
    }
  }
};

}  // namespace travelexchange
