// Light in the live world: every change of sky and source light after a chunk has been lit by
// the worker, made on the game thread when blocks, coverings and light sources change.
#include <cmath>
#include <deque>
#include <unordered_set>

#include "core/Printer_t.h"
#include "world/WorldMechanism.h"
#include "world/BlockTypes.h"
#include "world/SkyLightStep.h"
#include "world/World.h"
#include "world/WorldLinks.h"

namespace Quillmere {

namespace {

// Order in which the breadth-first operations visit the neighbours: -x, -y, +x, +y, +z, -z.
constexpr int sourceOrder[6] = {0, 1, 2, 3, 5, 4};
// Order of the recursive sky-light operations: -x, -y, +x, +y, up, then down.
constexpr int skyOrder[6] = {0, 1, 2, 3, 5, 4};

inline bool letsLightThrough(uint8_t type) {
  return isBlockId(type) && (blockTypes[type].flags & BlockFlags::LetsLightThrough);
}

inline int8_t clampLevel(int level) { return int8_t(level > 127 ? 127 : level); }

// The source light a chunk without the array holds: none, and the opaque mark where light cannot pass.
inline int8_t sourceLightWithoutArray(const Chunk& c, int i) {
  return letsLightThrough(c.blockAt(i)) ? 0 : LightLevel::Opaque;
}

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
  Orvel::ScopedLock guard(lock);
  const uint8_t* b = getBlock(x, y, z);
  if (b && letsLightThrough(*b)) spreadSourceLight(x, y, z, level, -1);
}

void World::addMechanismLight(int64_t mechanismId) {
  Orvel::ScopedLock guard(lock);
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
    if (isCoveringId(covering) && coveringTypes[covering].lightLevel > level)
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

namespace {

// A breadth-first source-light operation from one cell. `visit` handles a step, notes the chunk
// it changed among the touched ones, and answers whether the light goes on from the step's cell;
// from such a cell every neighbour's chunk counts as touched and every neighbour but the one the
// step came from gets a step one level lower. Gives the touched chunk keys.
template <typename Visit>
std::unordered_set<int64_t> walkSourceLight(int64_t x, int64_t y, int64_t z, int level, int direction,
                                            const Visit& visit) {
  std::deque<LightStep> queue;
  std::unordered_set<int64_t> touched;
  queue.push_back({x, y, z, clampLevel(level), int8_t(direction)});
  while (!queue.empty()) {
    const LightStep s = queue.front();
    queue.pop_front();
    if (!visit(s, touched)) continue;
    const int back = s.direction < 0 ? -1 : oppositeFace(s.direction);
    for (int d : sourceOrder) {
      const int64_t nx = s.x + faceDirections[d][0], ny = s.y + faceDirections[d][1],
                    nz = s.z + faceDirections[d][2];
      touched.insert(chunkKeyOfBlock(nx, ny, nz));
      if (d != back) queue.push_back({nx, ny, nz, int8_t(s.level - 1), int8_t(d)});
    }
  }
  return touched;
}

}  // namespace

void World::spreadSourceLight(int64_t x, int64_t y, int64_t z, int level, int direction) {
  Orvel::ScopedLock guard(lock);
  auto raise = [this](const LightStep& s, std::unordered_set<int64_t>& touched) {
    Chunk* c = chunkOfBlock(s.x, s.y, s.z);
    if (!c) return false;
    const int i = blockIndex(s.x, s.y, s.z);
    const int8_t current = c->sourceLight ? c->sourceLight[i] : sourceLightWithoutArray(*c, i);
    if (current < 0 || current >= s.level) return false;
    (c->sourceLight ? c->sourceLight.get() : makeSourceLight(*c))[i] = s.level;
    touched.insert(c->key);
    return s.level > 1;
  };
  flagTouched(walkSourceLight(x, y, z, level, direction, raise));
}

void World::darkenSourceLight(int64_t x, int64_t y, int64_t z, int level, int direction,
                              std::vector<RelaxEntry>& entries) {
  auto darken = [this, &entries](const LightStep& s, std::unordered_set<int64_t>& touched) {
    Chunk* c = chunkOfBlock(s.x, s.y, s.z);
    if (!c || !c->sourceLight) return false;
    int8_t& cell = c->sourceLight[blockIndex(s.x, s.y, s.z)];
    if (cell != s.level) return false;
    cell = 0;
    touched.insert(c->key);
    RelaxEntry entry;
    entry.cell = &cell;
    for (int d = 0; d < 6; ++d)
      entry.neighbours[d] =
          getSourceLight(s.x + faceDirections[d][0], s.y + faceDirections[d][1], s.z + faceDirections[d][2]);
    entries.push_back(entry);
    return s.level > 1;
  };
  flagTouched(walkSourceLight(x, y, z, level, direction, darken));
}

void World::removeLight(int64_t x, int64_t y, int64_t z, int level) {
  Orvel::ScopedLock guard(lock);
  if (discarded || !chunkOfBlock(x, y, z)) return;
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
    const int next = d == SkyLightStep::down && level == LightLevel::OpenSky ? LightLevel::OpenSky : level - 1;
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
    for (int d = 0; d < 6; ++d) {
      const int next = SkyLightStep::levelBeyond(level, d);
      if (d != back && next > 0)
        darkenSkyLight(x + faceDirections[d][0], y + faceDirections[d][1], z + faceDirections[d][2], next, d,
                       entries);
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
  // Read without creating arrays: a neighbour that is not loaded counts as opaque.
  auto level = [this](int64_t nx, int64_t ny, int64_t nz) -> int {
    const Chunk* c = chunkOfBlock(nx, ny, nz);
    return c ? c->skyLight[blockIndex(nx, ny, nz)] : LightLevel::Opaque;
  };
  if (level(x, y, z + 1) == LightLevel::OpenSky) return LightLevel::OpenSky;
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
  Orvel::ScopedLock guard(lock);
  Chunk* c = chunkOfBlock(x, y, z);
  if (!c) return;
  const int i = blockIndex(x, y, z);
  if (letsLightThrough(c->blockAt(i))) return;
  std::vector<RelaxEntry> entries;
  darkenSkyLight(x, y, z, c->skyLight[i], -1, entries);
  int8_t& cell = c->skyLight.cell(i);
  // The starting cell is gathered last; it is opaque now and takes no part in the refill.
  if (!entries.empty() && entries.back().cell == &cell) entries.pop_back();
  cell = LightLevel::Opaque;
  relax(entries);
}

void World::occludeSourceLight(int64_t x, int64_t y, int64_t z) {
  Orvel::ScopedLock guard(lock);
  Chunk* c = chunkOfBlock(x, y, z);
  if (!c || !c->sourceLight) return;
  const int i = blockIndex(x, y, z);
  const int level = c->sourceLight[i];
  std::vector<RelaxEntry> entries;
  if (level > 1) {
    darkenSourceLight(x, y, z, level, -1, entries);
    if (!entries.empty() && entries.front().cell == &c->sourceLight[i]) entries.erase(entries.begin());
  }
  c->sourceLight[i] = LightLevel::Opaque;
  if (!entries.empty()) relax(entries);
}

void World::relightSkyLight(int64_t x, int64_t y, int64_t z) {
  Orvel::ScopedLock guard(lock);
  const int8_t level = skyLightFromNeighbours(x, y, z);
  Chunk* c = chunkOfBlock(x, y, z);
  if (!c) return;
  c->skyLight.set(blockIndex(x, y, z), 0);
  spreadSkyLight(x, y, z, level, -1);
}

void World::relightSourceLight(int64_t x, int64_t y, int64_t z) {
  Orvel::ScopedLock guard(lock);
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

namespace {

// Where sky and source light part ways in the mark-and-rebuild walk.
struct RecomputeRules {
  int8_t* (World::*cell)(int64_t, int64_t, int64_t) const;
  int8_t (World::*fromNeighbours)(int64_t, int64_t, int64_t) const;
  // The mark spreads as sky light darkens (a 15 straight down), not one less every way.
  bool sunlight;
  // The rebuild looks past its first cell even when that cell was not marked.
  bool startsAnywhere;
  // After each neighbour's rebuild the cell takes its neighbours' light again.
  bool retakesNeighbours;
};

const RecomputeRules skyRecompute{&World::getLight, &World::skyLightFromNeighbours, true, true, false};
const RecomputeRules sourceRecompute{&World::getSourceLight, &World::sourceLightFromNeighbours, false, false,
                                     true};

void markForRecompute(World& world, const RecomputeRules& rules, int64_t x, int64_t y, int64_t z, int level,
                      int direction) {
  int8_t* cell = (world.*rules.cell)(x, y, z);
  if (!cell || *cell != level) return;
  *cell = LightLevel::AwaitingRecompute;
  world.markDirtyColoring(x, y, z);
  if (level < 2) return;
  const int back = direction < 0 ? -1 : oppositeFace(direction);
  for (int d = 0; d < 6; ++d) {
    const int next = rules.sunlight ? SkyLightStep::levelBeyond(level, d) : level - 1;
    if (d != back && next > 0)
      markForRecompute(world, rules, x + faceDirections[d][0], y + faceDirections[d][1],
                       z + faceDirections[d][2], next, d);
  }
}

int8_t recompute(World& world, const RecomputeRules& rules, int64_t x, int64_t y, int64_t z, int direction) {
  int8_t* cell = (world.*rules.cell)(x, y, z);
  if (!cell) return 0;
  const bool marked = *cell == LightLevel::AwaitingRecompute;
  if (marked) *cell = (world.*rules.fromNeighbours)(x, y, z);
  if (marked || (direction < 0 && rules.startsAnywhere)) {
    const int back = direction < 0 ? -1 : oppositeFace(direction);
    for (int d = 0; d < 6; ++d) {
      if (d == back) continue;
      const int8_t got = recompute(world, rules, x + faceDirections[d][0], y + faceDirections[d][1],
                                   z + faceDirections[d][2], d);
      // An opaque cell stays opaque whatever its neighbours bring.
      if (*cell >= 0 && got > *cell) *cell = got;
      if (!rules.retakesNeighbours) continue;
      const int8_t around = (world.*rules.fromNeighbours)(x, y, z);
      if (around > *cell) *cell = around;
    }
  }
  return int8_t(*cell - 1);
}

}  // namespace

void World::markSkyLightForRecompute(int64_t x, int64_t y, int64_t z, int level, int direction) {
  markForRecompute(*this, skyRecompute, x, y, z, level, direction);
}

int8_t World::recomputeSkyLight(int64_t x, int64_t y, int64_t z, int direction) {
  return recompute(*this, skyRecompute, x, y, z, direction);
}

void World::markSourceLightForRecompute(int64_t x, int64_t y, int64_t z, int level, int direction) {
  markForRecompute(*this, sourceRecompute, x, y, z, level, direction);
}

int8_t World::recomputeSourceLight(int64_t x, int64_t y, int64_t z, int direction) {
  return recompute(*this, sourceRecompute, x, y, z, direction);
}

}  // namespace Quillmere
