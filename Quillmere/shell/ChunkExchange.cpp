#include "shell/ChunkExchange.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "world/OperariusTalpinis.h"
#include "world/World.h"

namespace Quillmere {

const std::vector<std::pair<int64_t, int64_t>>& ChunkExchange::discColumns(int64_t R) {
  static int64_t radius = -1;
  static std::vector<std::pair<int64_t, int64_t>> columns;
  if (radius == R) return columns;
  radius = R;
  columns.clear();
  for (int64_t a = -R; a <= R; ++a)
    for (int64_t b = -R; b <= R; ++b)
      if (a * a + b * b <= R * R) columns.push_back({a, b});
  std::stable_sort(columns.begin(), columns.end(), [](const auto& l, const auto& r) {
    return l.first * l.first + l.second * l.second < r.first * r.first + r.second * r.second;
  });
  return columns;
}

// The worker's box reaches exactly one chunk past the pulled area: centred a chunk apart, the
// chunks on the pulled area's edge would wait for neighbours the worker never makes.
Coord3 ChunkExchange::playerChunk(const double p[3]) {
  int64_t c[3];
  for (int i = 0; i < 3; ++i) {
    const float f = float(p[i]);
    c[i] = std::isfinite(f) && std::fabs(f) < 9.2e18f ? int64_t(f) : (f > 0 ? INT64_MAX : INT64_MIN);
  }
  return {c[0] >> chunkShiftX, c[1] >> chunkShiftY, c[2] >> chunkShiftZ};
}

int64_t ChunkExchange::pull(World& world, OperariusTalpinis& worker, const Coord3& c, int64_t R,
                            double (*now)()) {
  std::lock_guard<Orvel::RecursiveMutex> worldLock(world.lock);
  Orvel::ScopedLock firstLock(worker.chunkMapLock);
  Orvel::ScopedLock secondLock(worker.storeLock);
  // The budget counts from here: a wait for the worker's locks (it holds them while it lights a
  // chunk, long on a loaded machine) would otherwise leave no time for even the player's column.
  const double t0 = now();
  if (!layerSet) {
    layer = -(R / 2);
    layerSet = true;
  }
  ++layer;
  if (layer >= R / 2) layer = -(R / 2);
  const int64_t z = c.z + layer;
  int64_t taken = 0;
  // Nearest first: what the budget leaves out is what the player needs last.
  for (const auto& [a, b] : discColumns(R)) {
    const int64_t x = c.x + a, y = c.y + b;
    if (!world.hasChunk(x, y, z)) {
      Chunk* chunk = worker.findReadyChunk(x, y, z);
      if (chunk != nullptr && chunk->pendingWork == 0) {
        chunk->flags |= ChunkFlags::Rebuild;
        world.addChunk(chunk);
        worker.takeReadyChunk(x, y, z);
        ++taken;
      }
      if (now() - t0 > budgetSeconds) return taken;
    }
    if (taken >= 1000) return taken;
  }
  return taken;
}

int64_t ChunkExchange::pushScale(int64_t held, int64_t R) {
  const int64_t area = int64_t(discColumns(R).size()) * 2 * (R / 2);
  if (area <= 0 || held <= area) return 1;
  // Steep enough that a World a tenth over the area looks at eleven times as many places as a
  // standing one: a tenth of the list is then to go back, so it finds about as many as one pull
  // can bring in at most (1000), however fast the player moves and however few frames a second
  // run. The cap bounds the work of a push when a World much larger than the area turns up.
  const int64_t over = held - area;
  return std::min(maxPushScale, 1 + over * 100 / area);
}

void ChunkExchange::push(World& world, OperariusTalpinis& worker, const Coord3& c, int64_t R) {
  Orvel::ScopedLock worldLock(world.lock, std::defer_lock);
  if (!worldLock.try_lock()) return;
  Orvel::ScopedLock firstLock(worker.chunkMapLock, std::defer_lock);
  if (!firstLock.try_lock()) return;
  Orvel::ScopedLock secondLock(worker.storeLock);
  Chunk* const* working = worker.lightingChunks();
  auto isWorking = [&](const Chunk* chunk) {
    for (int i = 0; i < 27; ++i)
      if (working[i] == chunk) return true;
    return false;
  };
  std::vector<Chunk*>& list = world.chunks;
  // The index holds a key for every chunk in the list: its size is what the World holds.
  const int64_t scale = pushScale(int64_t(world.chunkIndex.size()), R);
  const int64_t places = pushPlaces * scale, most = pushMost * scale;
  int64_t handedBack = 0;
  for (int64_t i = pushCursor; i < pushCursor + places && i < int64_t(list.size()); ++i) {
    Chunk* chunk = list[size_t(i)];
    if (chunk == nullptr) continue;
    const int32_t dx = int32_t((chunk->x >> chunkShiftX) - c.x);
    const int32_t dy = int32_t((chunk->y >> chunkShiftY) - c.y);
    const int32_t dz = int32_t((chunk->z >> chunkShiftZ) - c.z);
    const bool far = int64_t(dx) * dx + int64_t(dy) * dy > R * R || std::abs(dz) > R / 2;
    if (!far || isWorking(chunk)) continue;
    world.releaseChunk(uint64_t(i));
    worker.giveChunk(chunk);
    if (++handedBack >= most) break;
  }
  pushCursor += places;
  if (!list.empty()) pushCursor %= int64_t(list.size());
}

}  // namespace Quillmere
