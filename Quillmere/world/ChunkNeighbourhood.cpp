#include "world/ChunkNeighbourhood.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Printer_t.h"
#include "core/ScopedLock.h"
#include "world/BlockTypes.h"
#include "world/PerlinNoise.h"
#include "world/SkyLightStep.h"
#include "world/World.h"

namespace Quillmere {

namespace {

constexpr int aboveIndex = 14;
constexpr int sizeX = 48, sizeY = 48, sizeZ = 96;

// Neighbour order of the flood: -x, -y, +x, +y, +z, -z, as directions of travel (face numbers).
constexpr int floodOrder[6] = {0, 1, 2, 3, 5, 4};

inline int chunkSlot(int x, int y, int z) {
  return 9 * (x >> chunkShiftX) + 3 * (y >> chunkShiftY) + (z >> chunkShiftZ);
}
inline int cellOf(int x, int y, int z) { return localIndex(x & chunkMaskX, y & chunkMaskY, z & chunkMaskZ); }

}  // namespace

void markOpaqueCells(Chunk* c) {
  for (int i = 0; i < chunkCells; ++i) {
    if (blockTypes[c->blockAt(i)].flags & BlockFlags::LetsLightThrough) continue;
    c->skyLight.set(i, LightLevel::Opaque);
    c->ensureSourceLight()[i] = LightLevel::Opaque;
  }
}

ChunkNeighbourhood::ChunkNeighbourhood() { clear(); }

void ChunkNeighbourhood::clear() {
  for (Chunk*& c : lightingChunks) c = nullptr;
}

void ChunkNeighbourhood::set(Chunk* centre, const std::unordered_map<int64_t, Chunk*>* workerChunks,
                             World* world) {
  if (!centre) {
    clear();
    return;
  }
  if (++treePass == 0) {
    std::fill(leafStamp.begin(), leafStamp.end(), 0);
    treePass = 1;
  }
  lightingOrigin = {centre->x, centre->y, centre->z};
  neighbourhoodOrigin = {centre->x - 16, centre->y - 16, centre->z - 32};
  std::unique_lock<Orvel::RecursiveMutex> guard;
  if (world) guard = std::unique_lock<Orvel::RecursiveMutex>(world->lock);
  const int64_t cx = centre->x >> chunkShiftX, cy = centre->y >> chunkShiftY, cz = centre->z >> chunkShiftZ;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz) {
        const int64_t key = chunkKey(cx + dx, cy + dy, cz + dz);
        Chunk* found = nullptr;
        if (workerChunks) {
          auto it = workerChunks->find(key);
          if (it != workerChunks->end()) found = it->second;
        }
        if (!found && world) found = world->findChunk(key);
        lightingChunks[9 * (dx + 1) + 3 * (dy + 1) + (dz + 1)] = found;
        if (found)
          found->flags |= ChunkFlags::Rebuild;
        else
          standardPrinter.newLine() << "NULL Lighting chunk...unnacceptable";
      }
}

// A step that brings `level` onto the cell: it is taken only where it raises the light of an
// open cell in a chunk the flood may write, so the queue holds only steps that change something.
inline void ChunkNeighbourhood::relax(int x, int y, int z, int level, int direction) {
  if (unsigned(x) >= unsigned(sizeX) || unsigned(y) >= unsigned(sizeY) || unsigned(z) >= unsigned(sizeZ))
    return;
  const int slot = chunkSlot(x, y, z);
  if (!writable[slot]) return;
  const int i = cellOf(x, y, z);
  int8_t* cells = sky[slot];
  const int8_t current = cells ? cells[i] : lightingChunks[slot]->skyLight.uniform();
  if (current < 0 || current >= level) return;
  if (!cells) cells = sky[slot] = lightingChunks[slot]->skyLight.ensure();
  cells[i] = int8_t(level);
  if (level > 1) queue.push_back({int16_t(x), int16_t(y), int16_t(z), int8_t(level), uint8_t(direction)});
}

void ChunkNeighbourhood::flood() {
  while (queueHead < queue.size()) {
    const Step s = queue[queueHead++];
    // A stronger step reached this cell after this one was queued; it spreads instead.
    if (sky[chunkSlot(s.x, s.y, s.z)][cellOf(s.x, s.y, s.z)] != s.level) continue;
    const int next = s.level - 1;
    const int back = oppositeFace(s.direction);
    for (int d : floodOrder) {
      if (d == back) continue;
      relax(s.x + int(faceDirections[d][0]), s.y + int(faceDirections[d][1]), s.z + int(faceDirections[d][2]),
            next, d);
    }
  }
  queue.clear();
  queueHead = 0;
}

void ChunkNeighbourhood::fillSkyLightColumns(Chunk* c, int8_t& highest) {
  highest = 0;
  for (int i = 0; i < chunkColumns; ++i)
    if (c->columnTop[i] > highest) highest = c->columnTop[i];
  const Chunk* above = lightingChunks[aboveIndex];
  if (!above) return;
  int open = 0;
  for (int column = 0; column < chunkColumns; ++column) open += above->columnTop[column] == openColumn;
  // Air under open sky, the most common chunk of all, stays one level.
  if (open == chunkColumns && !c->skyLight.data() && c->skyLight.uniform() >= 0) {
    c->skyLight.fill(LightLevel::OpenSky);
    return;
  }
  if (open == 0) return;
  int8_t* sky = c->skyLight.ensure();
  for (int column = 0; column < chunkColumns; ++column) {
    if (above->columnTop[column] != openColumn) continue;
    int8_t* cells = sky + column * 32;
    for (int lz = 31; lz >= 0 && cells[lz] != LightLevel::Opaque; --lz) cells[lz] = LightLevel::OpenSky;
  }
}

// Seeds from the chunk's own cells; the centre chunk starts at (16, 16, 32). Within the chunk
// a step onto a cell that is opaque or already as bright changes nothing, so only the others
// are queued; in sunlit air that is almost none.
void ChunkNeighbourhood::seedFromCells(const int8_t* own) {
  for (int lx = 0; lx < 16; ++lx)
    for (int ly = 0; ly < 16; ++ly) {
      const int base = (lx * 16 + ly) * 32;
      for (int lz = 0; lz < 32; ++lz) {
        const int level = own[base + lz];
        if (level <= 1) continue;
        const int next = level - 1;
        const int x = 16 + lx, y = 16 + ly, z = 32 + lz;
        const int i = base + lz;
        auto worth = [&](bool inside, int offset) {
          return !inside || (own[i + offset] >= 0 && own[i + offset] < next);
        };
        if (worth(lx > 0, -512)) relax(x - 1, y, z, next, 0);
        if (worth(ly > 0, -32)) relax(x, y - 1, z, next, 1);
        if (worth(lx < 15, 512)) relax(x + 1, y, z, next, 2);
        if (worth(ly < 15, 32)) relax(x, y + 1, z, next, 3);
        if (worth(lz < 31, 1)) relax(x, y, z + 1, next, 5);
        if (worth(lz > 0, -1)) relax(x, y, z - 1, next, 4);
      }
    }
}

// Whether a step of `level` can change anything in the chunk of a slot: not when the flood may
// not write there, nor when the chunk is still one level that is opaque or at least as bright.
// Levels only rise during a pass, so an answer of no stays true until its end.
bool ChunkNeighbourhood::mayRaise(int slot, int level) const {
  if (!writable[slot]) return false;
  if (sky[slot]) return true;
  const int8_t uniform = lightingChunks[slot]->skyLight.uniform();
  return uniform >= 0 && uniform < level;
}

// A chunk of one level lights nothing inside itself: only its faces pass light on, one level
// less, into the six chunks beside it, and only into those that may take it.
void ChunkNeighbourhood::seedFromUniformChunk(int level) {
  if (level <= 1) return;
  const int next = level - 1;
  // Per face (in face order): the slot beyond it, and the cells of the neighbourhood there.
  struct Face {
    int slot, x0, x1, y0, y1, z0, z1;
  };
  static const Face faces[6] = {{4, 15, 15, 16, 31, 32, 63},  {10, 16, 31, 15, 15, 32, 63},
                                {22, 32, 32, 16, 31, 32, 63}, {16, 16, 31, 32, 32, 32, 63},
                                {12, 16, 31, 16, 31, 31, 31}, {14, 16, 31, 16, 31, 64, 64}};
  for (int d = 0; d < 6; ++d) {
    const Face& f = faces[d];
    if (!mayRaise(f.slot, next)) continue;
    for (int x = f.x0; x <= f.x1; ++x)
      for (int y = f.y0; y <= f.y1; ++y)
        for (int z = f.z0; z <= f.z1; ++z) relax(x, y, z, next, d);
  }
}

// Seeds from the one-block shell around the chunk, each cell pushing one step per face it lies
// beyond (cells on an edge or a corner of the shell also step into the shell chunks beside them).
// Taken chunk by chunk, so that a chunk of one level too dim, or whose steps land only where
// they cannot raise anything, is passed over whole.
void ChunkNeighbourhood::seedFromShell() {
  auto shellSeed = [this](int x, int y, int z) {
    const int slot = chunkSlot(x, y, z);
    const int level = sky[slot] ? sky[slot][cellOf(x, y, z)] : lightingChunks[slot]->skyLight.uniform();
    if (level <= 1) return;
    if (x == 32) relax(x - 1, y, z, level - 1, 0);
    if (y == 32) relax(x, y - 1, z, level - 1, 1);
    if (x == 15) relax(x + 1, y, z, level - 1, 2);
    if (y == 15) relax(x, y + 1, z, level - 1, 3);
    if (z == 31) relax(x, y, z + 1, level - 1, 5);
    if (z == 64) relax(x, y, z - 1, level - 1, 4);
  };
  // Per slot coordinate 0, 1, 2: the shell's range along x (or y), and along z.
  static const int lowXY[3] = {15, 16, 32}, highXY[3] = {15, 31, 32};
  static const int lowZ[3] = {31, 32, 64}, highZ[3] = {31, 63, 64};
  for (int sx = 0; sx < 3; ++sx)
    for (int sy = 0; sy < 3; ++sy)
      for (int sz = 0; sz < 3; ++sz) {
        const int slot = 9 * sx + 3 * sy + sz;
        if (slot == 13 || !lightingChunks[slot]) continue;
        if (!sky[slot]) {
          const int level = lightingChunks[slot]->skyLight.uniform();
          if (level <= 1) continue;
          // Each step moves one slot towards the centre along one axis the slot is off it.
          const bool worth = (sx != 1 && mayRaise(slot + (sx == 0 ? 9 : -9), level - 1)) ||
                             (sy != 1 && mayRaise(slot + (sy == 0 ? 3 : -3), level - 1)) ||
                             (sz != 1 && mayRaise(slot + (sz == 0 ? 1 : -1), level - 1));
          if (!worth) continue;
        }
        for (int x = lowXY[sx]; x <= highXY[sx]; ++x)
          for (int y = lowXY[sy]; y <= highXY[sy]; ++y)
            for (int z = lowZ[sz]; z <= highZ[sz]; ++z) shellSeed(x, y, z);
      }
}

void ChunkNeighbourhood::lightChunk(Chunk* c, Orvel::Mutex& pendingWorkLock) {
  int8_t highest;
  fillSkyLightColumns(c, highest);
  for (int i = 0; i < 27; ++i) {
    Chunk* n = lightingChunks[i];
    sky[i] = n ? n->skyLight.data() : nullptr;
    writable[i] = n && (n == c || !(n->pendingWork & PendingWork::Lighting));
  }

  if (c->skyLight.data())
    seedFromCells(c->skyLight.data());
  else
    seedFromUniformChunk(c->skyLight.uniform());
  seedFromShell();

  flood();
  // Light that came out even (all sunlit, all dark, all opaque) needs no array.
  c->skyLight.compact();

  {
    Orvel::ScopedLock guard(pendingWorkLock);
    c->pendingWork &= uint16_t(~PendingWork::Lighting);
  }
  for (Chunk* n : lightingChunks)
    if (n) n->flags |= ChunkFlags::Recolour;
}

void ChunkNeighbourhood::floodLight(int64_t x, int64_t y, int64_t z, int level, int direction) {
  Chunk* c = chunkAt(x, y, z);
  if (!c) return;
  const int i = blockIndex(x, y, z);
  const int8_t current = c->skyLight[i];
  if (current < 0 || current >= level) return;
  c->skyLight.set(i, int8_t(level));
  if (level <= 1) return;
  const int back = oppositeFace(direction);
  for (int d : floodOrder)
    if (d != back)
      floodLight(x + faceDirections[d][0], y + faceDirections[d][1], z + faceDirections[d][2], level - 1, d);
}

// --- Shade of trees in chunks already lit ------------------------------------------------------

bool ChunkNeighbourhood::litCellAt(int64_t x, int64_t y, int64_t z, Chunk*& c) const {
  c = chunkAt(x, y, z);
  return c && !(c->pendingWork & PendingWork::Lighting);
}

// As a block placed in the live world darkens: light equal to what the cell would have passed on
// is cleared, a sunlit column straight down, the rest one level less per step.
void ChunkNeighbourhood::darkenAround(int64_t x, int64_t y, int64_t z, int level, int direction,
                                      std::vector<RelaxEntry>& entries) {
  if (level <= 1) return;
  const int back = direction < 0 ? -1 : oppositeFace(direction);
  for (int d = 0; d < 6; ++d) {
    const int next = SkyLightStep::levelBeyond(level, d);
    if (d != back && next > 0)
      darkenSky(x + faceDirections[d][0], y + faceDirections[d][1], z + faceDirections[d][2], next, d,
                entries);
  }
}

void ChunkNeighbourhood::darkenSky(int64_t x, int64_t y, int64_t z, int level, int direction,
                                   std::vector<RelaxEntry>& entries) {
  Chunk* c;
  if (!litCellAt(x, y, z, c)) return;
  const int i = blockIndex(x, y, z);
  if (c->skyLight[i] != level) return;
  int8_t& cell = c->skyLight.cell(i);
  cell = 0;
  c->flags |= ChunkFlags::Recolour;
  darkenAround(x, y, z, level, direction, entries);
  RelaxEntry entry;
  entry.cell = &cell;
  for (int d = 0; d < 6; ++d) {
    const int64_t nx = x + faceDirections[d][0], ny = y + faceDirections[d][1], nz = z + faceDirections[d][2];
    Chunk* n;
    entry.neighbours[d] = litCellAt(nx, ny, nz, n) ? &n->skyLight.cell(blockIndex(nx, ny, nz)) : nullptr;
  }
  entries.push_back(entry);
}

void ChunkNeighbourhood::shadeLitChunks() {
  if (shadedCells.empty()) return;
  std::vector<RelaxEntry> entries;
  for (const ShadedCell& s : shadedCells) {
    if (s.direction < 0)
      darkenAround(s.x, s.y, s.z, s.level, -1, entries);
    else
      darkenSky(s.x, s.y, s.z, s.level, s.direction, entries);
  }
  shadedCells.clear();
  // Refill the cleared cells from the light around them until nothing changes.
  World::relax(entries);
}

// --- Trees -------------------------------------------------------------------------------------

double ChunkNeighbourhood::noiseAt(int64_t x, int64_t y, int64_t z, uint64_t layer) const {
  const PerlinNoise& n = *treeNoise;
  const uint64_t i = (uint64_t(x) % n.sizeX) + (uint64_t(y) % n.sizeY) * n.sizeX +
                     (uint64_t(z) % n.sizeZ) * n.strideZ + (layer % n.sizeW) * n.strideW;
  return double(n.table()[i]);
}

bool ChunkNeighbourhood::acceptsTreeBlock(const Chunk* c, int64_t x, int64_t y, int64_t z) const {
  const uint8_t b = c->blockAt(blockIndex(x, y, z));
  if (!(blockTypes[b].flags & BlockFlags::NotSolid) && b != BlockId::Leaf) return false;
  // Trees of a neighbouring chunk also grow into chunks already in play: never into anyone.
  for (const OccupiedBoxes::Cells& cells : occupiedCells)
    if (cells.contains(x, y, z)) return false;
  return true;
}

void ChunkNeighbourhood::placeTreeBlock(Chunk* c, int64_t x, int64_t y, int64_t z, uint8_t type) {
  const int i = blockIndex(x, y, z);
  c->ensureBlocks()[i] = type;
  c->flags &= uint16_t(~ChunkFlags::GeneratedEmpty);
  // A chunk lit before the tree reached it must lose the light this cell passed on. A chunk
  // still unlit has none to lose, but the lit chunk below it took sunlight down this column
  // because the column was open.
  const int column = columnIndex(int(x & chunkMaskX), int(y & chunkMaskY));
  const int8_t before = c->skyLight[i];
  if (!(c->pendingWork & PendingWork::Lighting)) {
    if (before > 0) shadedCells.push_back({x, y, z, before, -1});
  } else if (c->columnTop[column] == openColumn) {
    shadedCells.push_back({x, y, c->z - 1, LightLevel::OpenSky, 4});
  }
  c->skyLight.set(i, LightLevel::Opaque);
  c->ensureSourceLight()[i] = LightLevel::Opaque;
  const int8_t lz = int8_t(z & chunkMaskZ);
  if (lz > c->columnTop[column]) c->columnTop[column] = lz;
}

void ChunkNeighbourhood::growTrees(Chunk* c, Orvel::Mutex& pendingWorkLock) {
  const PerlinNoise& noise = *treeNoise;
  const float* table = noise.table();
  occupiedCells.clear();
  if (occupied)
    occupied->cellsWithin(neighbourhoodOrigin,
                          {neighbourhoodOrigin.x + sizeX - 1, neighbourhoodOrigin.y + sizeY - 1,
                           neighbourhoodOrigin.z + sizeZ - 1},
                          occupiedCells);
  for (int64_t x = c->x; x <= c->x + 15; ++x) {
    const uint64_t a = uint64_t(int64_t(double(x) * 1.1)) & noise.maskX;
    for (int64_t y = c->y; y <= c->y + 15;) {
      const uint64_t b = uint64_t(int64_t(double(y) * 1.1)) & noise.maskY;
      if (!(table[a + b * noise.sizeX] > 0.995f)) {
        ++y;
        continue;
      }
      for (int64_t z = c->z + 30; z >= c->z + 1; --z) {
        const uint8_t ground = c->blockAt(blockIndex(x, y, z));
        if (ground == BlockId::Grass || ground == BlockId::Dirt) {
          growBranch(x, y, z + 1, 0, 1.4f, 5);
          break;
        }
      }
      y += 4;
    }
  }
  shadeLitChunks();
  {
    Orvel::ScopedLock guard(pendingWorkLock);
    c->pendingWork &= uint16_t(~PendingWork::Trees);
  }
}

void ChunkNeighbourhood::growBranch(int64_t x, int64_t y, int64_t z, int64_t depth, float p, int d) {
  Chunk* c = chunkAt(x, y, z);
  if (!c || !acceptsTreeBlock(c, x, y, z)) return;
  placeTreeBlock(c, x, y, z, BlockId::Wood);

  const double s = (noiseAt(x, y, z, 0) + 1.0) * 0.5;
  if (s < double(p))
    growBranch(x + faceDirections[d][0], y + faceDirections[d][1], z + faceDirections[d][2], depth + 1,
               float(double(p) - 0.2), d);
  if (depth <= 2) return;

  const double sideStrength = double(p) * 0.4347826086956522;
  const float leafStrength = float(double(p) * 1.1);
  const int back = oppositeFace(d);
  for (int i = 0; i < 6; ++i) {
    const int64_t nx = x + faceDirections[i][0], ny = y + faceDirections[i][1], nz = z + faceDirections[i][2];
    if (i == d || i == 4 || i == back) {
      placeLeaf(nx, ny, nz, depth + 1, leafStrength);
      continue;
    }
    const double v = (noiseAt(x, y, z, uint64_t(i + 1)) + 1.0) * 0.5;
    if (v < sideStrength)
      growBranch(nx, ny, nz, depth + 1, float(sideStrength), i);
    else
      placeLeaf(nx, ny, nz, depth + 1, leafStrength);
  }
}

void ChunkNeighbourhood::placeLeaf(int64_t x, int64_t y, int64_t z, int64_t depth, float q) {
  Chunk* c = chunkAt(x, y, z);
  if (!c || !acceptsTreeBlock(c, x, y, z)) return;
  placeTreeBlock(c, x, y, z, BlockId::Leaf);

  // Blocks only ever turn from air to leaf to wood here, so a cell that has already spread with
  // at least this strength reaches nothing new by spreading again.
  const size_t cell = size_t(((x - neighbourhoodOrigin.x) * sizeY + (y - neighbourhoodOrigin.y)) * sizeZ +
                             (z - neighbourhoodOrigin.z));
  if (leafStamp.empty()) {
    leafStamp.assign(size_t(sizeX) * sizeY * sizeZ, 0);
    leafStrength.assign(size_t(sizeX) * sizeY * sizeZ, 0.0f);
  }
  if (leafStamp[cell] == treePass && leafStrength[cell] >= q) return;
  leafStamp[cell] = treePass;
  leafStrength[cell] = q;

  static const int spread[5] = {0, 1, 2, 3, 5};
  const float next = float(double(q) - 0.2);
  for (int i : spread)
    if (q > float(noiseAt(x, y, z, uint64_t(i + 1))))
      placeLeaf(x + faceDirections[i][0], y + faceDirections[i][1], z + faceDirections[i][2], depth + 1,
                next);
}

}  // namespace Quillmere
