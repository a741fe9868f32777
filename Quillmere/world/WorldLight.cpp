// Light in the live world: every change of sky and source light after a chunk has been lit by
// the worker, made on the game thread when blocks, coverings and light sources change.
#include <cmath>
#include <deque>
#include <unordered_set>

#include "core/Printer_t.h"
#include "world/WorldMechanism.h"
#include "world/BlockTypes.h"
#include "world/World.h"
#include "world/WorldLinks.h"

namespace Quillmere {

namespace {

// Order in which the breadth-first operations visit the neighbours: -x, -y, +x, +y, +z, -z.
constexpr int sourceOrder[6] = {0, 1, 2, 3, 5, 4};
// Order of the recursive sky-light operations: -x, -y, +x, +y, up, then down.
constexpr int skyOrder[6] = {0, 1, 2, 3, 5, 4};
constexpr int up = 5, down = 4;

inline bool letsLightThrough(uint8_t type) {
  return type < blockTypeCount && (blockTypes[type].flags & BlockFlags::LetsLightThrough);
}

inline int8_t clampLevel(int level) { return int8_t(level > 127 ? 127 : level); }

// The source light a chunk without the array holds: none, and -1 where light cannot pass.
inline int8_t sourceLightWithoutArray(const Chunk& c, int i) { return letsLightThrough(c.blockAt(i)) ? 0 : -1; }

// Light about to enter a chunk that has held none: its array, with the opaque rule applied.
int8_t* makeSourceLight(Chunk& c) {
  int8_t* cells = c.ensureSourceLight();
  for (int i = 0; i < chunkCells; ++i) cells[i] = sourceLightWithoutArray(c, i);
  return cells;
}

}  // namespace

template <typename Keys>
void World::flagTouched(const Keys& keys) {
  for (int64_t key : keys) {
    auto it = chunkIndex.find(key);
    if (it == chunkIndex.end() || it->second >= chunks.size() || !chunks[it->second]) continue;
    chunks[it->second]->flags |= ChunkFlags::Recolour;
    if (WorldLinks::Meshes* meshes = WorldLinks::meshes.use()) meshes->queueChunkRebuild(it->second);
  }
}

void World::recolour(int64_t x, int64_t y, int64_t z) {
  if (Chunk* c = chunkOfBlock(x, y, z)) c->flags |= ChunkFlags::Recolour;
}

void World::markDirtyColoring(int64_t x, int64_t y, int64_t z) {
  if (Chunk* c = chunkOfBlock(x, y, z))
    c->flags |= ChunkFlags::Recolour;
  else
    standardPrinter.newLine() << "Mark dirty coloring should never encounter a compressed thing";
  recolour(x + 1, y, z);
  recolour(x - 1, y, z);
  recolour(x, y + 1, z);
  recolour(x, y - 1, z);
  recolour(x, y, z + 1);
  recolour(x, y, z - 1);
}

void World::addLight(int64_t x, int64_t y, int64_t z, int level) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  const uint8_t* b = getBlock(x, y, z);
  if (b && letsLightThrough(*b)) spreadSourceLight(x, y, z, level, -1);
}

void World::addMechanismLight(int64_t mechanismId) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  WorldMechanism* m = worldPart(getMechanism(mechanismId));
  if (!m) return;
  const Coord3 c = m->getBlockPosition();
  const int64_t block[3] = {c.x, c.y, c.z};
  const uint8_t* b = getBlock(block[0], block[1], block[2]);
  if (b && letsLightThrough(*b))
    spreadSourceLight(block[0], block[1], block[2], clampLevel(m->getLightLevel()), -1);
}

uint16_t World::lightSourceLevel(int64_t x, int64_t y, int64_t z) const {
  uint16_t level = 0;
  for (int i = 0; i < 6; ++i) {
    const int64_t nx = x + faceDirections[i][0], ny = y + faceDirections[i][1], nz = z + faceDirections[i][2];
    if (!chunkOfBlock(nx, ny, nz)) continue;
    const int8_t covering = getCoveringType(nx, ny, nz, oppositeFace(i));
    if (covering > 0 && covering < coveringTypeCount && coveringTypes[covering].lightLevel > level)
      level = coveringTypes[covering].lightLevel;
  }
  for (const auto& entry : mechanisms) {
    WorldMechanism* m = worldPart(entry.second);
    if (!m) continue;
    const Coord3 c = m->getBlockPosition();
    const int64_t block[3] = {c.x, c.y, c.z};
    if (block[0] == x && block[1] == y && block[2] == z && m->getLightLevel() > level)
      level = m->getLightLevel();
  }
  return level;
}

void World::spreadSourceLight(int64_t x, int64_t y, int64_t z, int level, int direction) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  std::deque<LightStep> queue;
  std::unordered_set<int64_t> touched;
  queue.push_back({x, y, z, clampLevel(level), int8_t(direction)});
  while (!queue.empty()) {
    const LightStep s = queue.front();
    queue.pop_front();
    Chunk* c = chunkOfBlock(s.x, s.y, s.z);
    if (!c) continue;
    const int i = blockIndex(s.x, s.y, s.z);
    const int8_t current = c->sourceLight ? c->sourceLight[i] : sourceLightWithoutArray(*c, i);
    if (current < 0 || current >= s.level) continue;
    (c->sourceLight ? c->sourceLight.get() : makeSourceLight(*c))[i] = s.level;
    touched.insert(c->key);
    if (s.level <= 1) continue;
    const int back = s.direction < 0 ? -1 : oppositeFace(s.direction);
    for (int d : sourceOrder) {
      const int64_t nx = s.x + faceDirections[d][0], ny = s.y + faceDirections[d][1],
                    nz = s.z + faceDirections[d][2];
      touched.insert(chunkKeyOfBlock(nx, ny, nz));
      if (d != back) queue.push_back({nx, ny, nz, int8_t(s.level - 1), int8_t(d)});
    }
  }
  flagTouched(touched);
}

void World::darkenSourceLight(int64_t x, int64_t y, int64_t z, int level, int direction,
                              std::vector<RelaxEntry>& entries) {
  std::deque<LightStep> queue;
  std::unordered_set<int64_t> touched;
  queue.push_back({x, y, z, clampLevel(level), int8_t(direction)});
  while (!queue.empty()) {
    const LightStep s = queue.front();
    queue.pop_front();
    Chunk* c = chunkOfBlock(s.x, s.y, s.z);
    if (!c || !c->sourceLight) continue;
    int8_t& cell = c->sourceLight[blockIndex(s.x, s.y, s.z)];
    if (cell != s.level) continue;
    cell = 0;
    touched.insert(c->key);
    RelaxEntry entry;
    entry.cell = &cell;
    const int back = s.direction < 0 ? -1 : oppositeFace(s.direction);
    for (int d = 0; d < 6; ++d) {
      const int64_t nx = s.x + faceDirections[d][0], ny = s.y + faceDirections[d][1],
                    nz = s.z + faceDirections[d][2];
      entry.neighbours[d] = getSourceLight(nx, ny, nz);
    }
    if (s.level > 1) {
      for (int d : sourceOrder) {
        const int64_t nx = s.x + faceDirections[d][0], ny = s.y + faceDirections[d][1],
                      nz = s.z + faceDirections[d][2];
        touched.insert(chunkKeyOfBlock(nx, ny, nz));
        if (d != back) queue.push_back({nx, ny, nz, int8_t(s.level - 1), int8_t(d)});
      }
    }
    entries.push_back(entry);
  }
  flagTouched(touched);
}

void World::removeLight(int64_t x, int64_t y, int64_t z, int level) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (!chunkOfBlock(x, y, z)) return;
  const int remaining = lightSourceLevel(x, y, z);
  if (remaining > level) {
    errorPrinter.newLine() << "Shouldn't have a higher....";
    return;
  }
  if (remaining == level || level <= 1) return;
  std::vector<RelaxEntry> entries;
  darkenSourceLight(x, y, z, level, -1, entries);
  relax(entries);
  // A weaker source in the same cell was darkened with the one that went: it shines again.
  if (remaining > 1) spreadSourceLight(x, y, z, remaining, -1);
}

void World::spreadSkyLight(int64_t x, int64_t y, int64_t z, int level, int direction) {
  Chunk* c = chunkOfBlock(x, y, z);
  if (!c) return;
  const int i = blockIndex(x, y, z);
  const int8_t current = c->skyLight[i];
  if (current < 0 || current >= level) return;
  markDirtyColoring(x, y, z);
  c->skyLight.set(i, int8_t(level));
  if (level <= 1) return;
  const int back = direction < 0 ? -1 : oppositeFace(direction);
  for (int d : skyOrder) {
    if (d == back) continue;
    const int next = d == down && level == 15 ? 15 : level - 1;
    spreadSkyLight(x + faceDirections[d][0], y + faceDirections[d][1], z + faceDirections[d][2], next, d);
  }
}

void World::darkenSkyLight(int64_t x, int64_t y, int64_t z, int level, int direction,
                           std::vector<RelaxEntry>& entries) {
  Chunk* c = chunkOfBlock(x, y, z);
  if (!c) return;
  const int i = blockIndex(x, y, z);
  if (c->skyLight[i] != level) return;
  // The relaxation writes through this pointer later, so the cell needs the array.
  int8_t& cell = c->skyLight.cell(i);
  cell = 0;
  markDirtyColoring(x, y, z);
  markDirtyAndQueue(x, y, z);
  if (level > 1) {
    const int back = direction < 0 ? -1 : oppositeFace(direction);
    for (int d = 0; d < 4; ++d)
      if (d != back)
        darkenSkyLight(x + faceDirections[d][0], y + faceDirections[d][1], z, level - 1, d, entries);
    // A step that travelled up came from below; one that travelled down came from above.
    if (level == 15) {
      if (direction != up) darkenSkyLight(x, y, z - 1, 15, down, entries);
    } else {
      if (direction != up) darkenSkyLight(x, y, z - 1, level - 1, down, entries);
      if (direction != down) darkenSkyLight(x, y, z + 1, level - 1, up, entries);
    }
  }
  RelaxEntry entry;
  for (int d = 0; d < 6; ++d)
    entry.neighbours[d] =
        getLight(x + faceDirections[d][0], y + faceDirections[d][1], z + faceDirections[d][2]);
  entry.cell = &cell;
  entries.push_back(entry);
}

int8_t World::skyLightFromNeighbours(int64_t x, int64_t y, int64_t z) const {
  // Read without creating arrays: a neighbour that is not loaded counts -1.
  auto level = [this](int64_t nx, int64_t ny, int64_t nz) -> int {
    const Chunk* c = chunkOfBlock(nx, ny, nz);
    return c ? c->skyLight[blockIndex(nx, ny, nz)] : -1;
  };
  if (level(x, y, z + 1) == 15) return 15;
  int best = 0;
  for (int d = 0; d < 6; ++d) {
    const int value = level(x + faceDirections[d][0], y + faceDirections[d][1], z + faceDirections[d][2]) - 1;
    if (value > best) best = value;
  }
  return int8_t(best);
}

int8_t World::sourceLightFromNeighbours(int64_t x, int64_t y, int64_t z) const {
  int best = 0;
  for (int d = 0; d < 6; ++d) {
    const int64_t nx = x + faceDirections[d][0], ny = y + faceDirections[d][1], nz = z + faceDirections[d][2];
    // A chunk without the array holds no light to give.
    const Chunk* c = chunkOfBlock(nx, ny, nz);
    if (!c || !c->sourceLight) continue;
    const int value = c->sourceLight[blockIndex(nx, ny, nz)] - 1;
    if (value > best) best = value;
  }
  return int8_t(best);
}

void World::occludeSkyLight(int64_t x, int64_t y, int64_t z) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  Chunk* c = chunkOfBlock(x, y, z);
  if (!c) return;
  const int i = blockIndex(x, y, z);
  if (letsLightThrough(c->blockAt(i))) return;
  std::vector<RelaxEntry> entries;
  darkenSkyLight(x, y, z, c->skyLight[i], -1, entries);
  int8_t& cell = c->skyLight.cell(i);
  // The starting cell is gathered last; it is opaque now and takes no part in the refill.
  if (!entries.empty() && entries.back().cell == &cell) entries.pop_back();
  cell = -1;
  relax(entries);
}

void World::occludeSourceLight(int64_t x, int64_t y, int64_t z) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  Chunk* c = chunkOfBlock(x, y, z);
  if (!c || !c->sourceLight) return;
  const int i = blockIndex(x, y, z);
  const int level = c->sourceLight[i];
  std::vector<RelaxEntry> entries;
  if (level > 1) {
    darkenSourceLight(x, y, z, level, -1, entries);
    if (!entries.empty() && entries.front().cell == &c->sourceLight[i]) entries.erase(entries.begin());
  }
  c->sourceLight[i] = -1;
  if (!entries.empty()) relax(entries);
}

void World::relightSkyLight(int64_t x, int64_t y, int64_t z) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  const int8_t level = skyLightFromNeighbours(x, y, z);
  Chunk* c = chunkOfBlock(x, y, z);
  if (!c) return;
  c->skyLight.set(blockIndex(x, y, z), 0);
  spreadSkyLight(x, y, z, level, -1);
}

void World::relightSourceLight(int64_t x, int64_t y, int64_t z) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  const int8_t level = sourceLightFromNeighbours(x, y, z);
  Chunk* c = chunkOfBlock(x, y, z);
  if (!c) return;
  // Without the array the cell holds no light; the spread creates it if light comes in.
  if (c->sourceLight) c->sourceLight[blockIndex(x, y, z)] = 0;
  spreadSourceLight(x, y, z, level, -1);
}

void World::relax(std::vector<RelaxEntry>& entries) {
  bool changed = true;
  while (changed) {
    changed = false;
    for (RelaxEntry& e : entries)
      for (int8_t* n : e.neighbours)
        if (n && *n - 1 > *e.cell) {
          *e.cell = int8_t(*n - 1);
          changed = true;
        }
  }
}

// --- The recompute family ----------------------------------------------------------------------

void World::markSkyLightForRecompute(int64_t x, int64_t y, int64_t z, int level, int direction) {
  int8_t* cell = getLight(x, y, z);
  if (!cell || *cell != level) return;
  *cell = -2;
  markDirtyColoring(x, y, z);
  if (level < 2) return;
  const int back = direction < 0 ? -1 : oppositeFace(direction);
  for (int d = 0; d < 4; ++d)
    if (d != back)
      markSkyLightForRecompute(x + faceDirections[d][0], y + faceDirections[d][1], z, level - 1, d);
  if (level == 15) {
    if (direction != up) markSkyLightForRecompute(x, y, z - 1, 15, down);
  } else {
    if (direction != up) markSkyLightForRecompute(x, y, z - 1, level - 1, down);
    if (direction != down) markSkyLightForRecompute(x, y, z + 1, level - 1, up);
  }
}

int8_t World::recomputeSkyLight(int64_t x, int64_t y, int64_t z, int direction) {
  int8_t* cell = getLight(x, y, z);
  if (!cell) return 0;
  const bool marked = *cell == -2;
  if (marked) *cell = skyLightFromNeighbours(x, y, z);
  if (marked || direction < 0) {
    const int back = direction < 0 ? -1 : oppositeFace(direction);
    for (int d = 0; d < 6; ++d) {
      if (d == back) continue;
      const int8_t got =
          recomputeSkyLight(x + faceDirections[d][0], y + faceDirections[d][1], z + faceDirections[d][2], d);
      // An opaque cell stays opaque whatever its neighbours bring.
      if (*cell >= 0 && got > *cell) *cell = got;
    }
  }
  return int8_t(*cell - 1);
}

void World::markSourceLightForRecompute(int64_t x, int64_t y, int64_t z, int level, int direction) {
  int8_t* cell = getSourceLight(x, y, z);
  if (!cell || *cell != level) return;
  *cell = -2;
  markDirtyColoring(x, y, z);
  if (level < 2) return;
  const int back = direction < 0 ? -1 : oppositeFace(direction);
  for (int d = 0; d < 6; ++d)
    if (d != back)
      markSourceLightForRecompute(x + faceDirections[d][0], y + faceDirections[d][1],
                                  z + faceDirections[d][2], level - 1, d);
}

int8_t World::recomputeSourceLight(int64_t x, int64_t y, int64_t z, int direction) {
  int8_t* cell = getSourceLight(x, y, z);
  if (!cell) return 0;
  if (*cell != -2) return int8_t(*cell - 1);
  *cell = sourceLightFromNeighbours(x, y, z);
  const int back = direction < 0 ? -1 : oppositeFace(direction);
  for (int d = 0; d < 6; ++d) {
    if (d == back) continue;
    const int8_t got =
        recomputeSourceLight(x + faceDirections[d][0], y + faceDirections[d][1], z + faceDirections[d][2], d);
    if (got > *cell) *cell = got;
    const int8_t around = sourceLightFromNeighbours(x, y, z);
    if (around > *cell) *cell = around;
  }
  return int8_t(*cell - 1);
}

}  // namespace Quillmere
