/*
 * Checks ChunkNeighbourhood::lightChunk against PlainLightingPass, a direct flood over the 3x3x3
 * block of chunks around the one being lit. TwinChunks keeps two independent copies of every
 * chunk; lightBoth lights the same key in each and demands identical sky levels, storage form,
 * flags and pending work in all 27 neighbours. Because the copies persist across calls, later
 * chunks see the results of earlier ones. Inputs come from generated terrain of three seeds and
 * from 300 random hand-made neighbourhoods.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "WorldFixtures.h"
#include "world/ChunkNeighbourhood.h"
#include "world/OperariusTalpinis.h"

using namespace Quillmere;

namespace {

// The first lighting pass as it was written before its shortcuts: every cell of the chunk and of
// the one-block shell around it seeds the flood. Kept verbatim as the reference the faster pass
// must match cell for cell.
class PlainLightingPass {
 public:
  // Works in neighbourhood coordinates: x and y 0..47, z 0..95, with the chunk being lit at x and
  // y 16..31 and z 32..63, in slot 13. A neighbour is writable only when its own lighting is not
  // pending; missing chunks are neither read nor written.
  void run(ChunkNeighbourhood& n, Chunk* c) {
    chunks = n.lightingChunks;
    fillColumns(c);
    for (int i = 0; i < 27; ++i) {
      Chunk* k = chunks[i];
      sky[i] = k ? k->skyLight.data() : nullptr;
      writable[i] = k && (k == c || !(k->pendingWork & PendingWork::Lighting));
    }
    const int8_t* own = c->skyLight.data();
    int8_t flat[chunkCells];
    // A uniform chunk has no array, so its one level is spread into a local copy to read from.
    if (!own) {
      std::memset(flat, c->skyLight.uniform(), sizeof(flat));
      own = flat;
    }
    // Each cell above 1 offers level - 1 to its six neighbours. Inside the chunk a neighbour is
    // tried only if it is not opaque (-1) and is dimmer than that; across the border it is always
    // tried and relax decides. Strides are 512 for x, 32 for y and 1 for z, so cell (lx, ly, lz)
    // is (lx * 16 + ly) * 32 + lz.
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
    // Shell cells lie one step outside the chunk (x or y at 15 or 32, z at 31 or 64); each one
    // above level 1 pushes level - 1 inward only, across the face it touches. The top and bottom
    // layers take the full 18 by 18 square, and the side rings cover z 32..63 without repeating
    // their corners.
    auto shellSeed = [this](int x, int y, int z) {
      const int s = slot(x, y, z);
      if (!chunks[s]) return;
      const int level = sky[s] ? sky[s][cell(x, y, z)] : chunks[s]->skyLight.uniform();
      if (level <= 1) return;
      if (x == 32) relax(x - 1, y, z, level - 1, 0);
      if (y == 32) relax(x, y - 1, z, level - 1, 1);
      if (x == 15) relax(x + 1, y, z, level - 1, 2);
      if (y == 15) relax(x, y + 1, z, level - 1, 3);
      if (z == 31) relax(x, y, z + 1, level - 1, 5);
      if (z == 64) relax(x, y, z - 1, level - 1, 4);
    };
    for (int z : {64, 31})
      for (int x = 15; x <= 32; ++x)
        for (int y = 15; y <= 32; ++y) shellSeed(x, y, z);
    for (int z = 63; z >= 32; --z) {
      for (int x = 15; x <= 32; ++x) {
        shellSeed(x, 15, z);
        shellSeed(x, 32, z);
      }
      for (int y = 16; y <= 31; ++y) {
        shellSeed(15, y, z);
        shellSeed(32, y, z);
      }
    }
    // After the flood, the lit chunk's array is compacted, its Lighting bit is cleared, and every
    // present neighbour is marked for recolouring.
    flood();
    c->skyLight.compact();
    c->pendingWork &= uint16_t(~PendingWork::Lighting);
    for (int i = 0; i < 27; ++i)
      if (chunks[i]) chunks[i]->flags |= ChunkFlags::Recolour;
  }

 private:
  struct Step {
    int16_t x, y, z;
    int8_t level;
    uint8_t direction;
  };
  // slot picks one of the 27 chunks as 9 * cx + 3 * cy + cz, with each term in 0..2; for example
  // (20, 40, 70) lies in chunk (1, 2, 2), slot 17. cell keeps the low bits as a local index.
  static int slot(int x, int y, int z) { return 9 * (x >> 4) + 3 * (y >> 4) + (z >> 5); }
  static int cell(int x, int y, int z) { return ((x & 15) * 16 + (y & 15)) * 32 + (z & 31); }

  // Sky pours down the columns that the chunk above (slot 14) marks open with columnTop -1. If
  // every column is open and the lit chunk is a uniform, non-opaque level, the whole chunk becomes
  // 15. Otherwise each open column is set to 15 from lz 31 downward until its first -1 cell. With
  // no chunk above, or no open column, nothing changes.
  void fillColumns(Chunk* c) {
    const Chunk* above = chunks[14];
    if (!above) return;
    int open = 0;
    for (int column = 0; column < chunkColumns; ++column) open += above->columnTop[column] == -1;
    if (open == chunkColumns && !c->skyLight.data() && c->skyLight.uniform() >= 0) {
      c->skyLight.fill(15);
      return;
    }
    if (open == 0) return;
    int8_t* cells = c->skyLight.ensure();
    for (int column = 0; column < chunkColumns; ++column) {
      if (above->columnTop[column] != -1) continue;
      int8_t* col = cells + column * 32;
      for (int lz = 31; lz >= 0 && col[lz] != -1; --lz) col[lz] = 15;
    }
  }
  // Raises a cell only where it is in range, in a writable chunk, not opaque and below the offered
  // level. A uniform chunk gets its array only when a cell actually rises. Level 1 is not queued,
  // since it could pass on nothing above 0.
  void relax(int x, int y, int z, int level, int direction) {
    if (unsigned(x) >= 48u || unsigned(y) >= 48u || unsigned(z) >= 96u) return;
    const int s = slot(x, y, z);
    if (!writable[s]) return;
    const int i = cell(x, y, z);
    int8_t* cells = sky[s];
    const int8_t current = cells ? cells[i] : chunks[s]->skyLight.uniform();
    if (current < 0 || current >= level) return;
    if (!cells) cells = sky[s] = chunks[s]->skyLight.ensure();
    cells[i] = int8_t(level);
    if (level > 1) queue.push_back({int16_t(x), int16_t(y), int16_t(z), int8_t(level), uint8_t(direction)});
  }
  // Breadth-first over a growing vector, so it walks by index and copies each step, because relax
  // may reallocate the queue. A step whose cell has since been raised further is stale and
  // skipped; the rest spread level - 1 in every direction but the one they came from, in the same
  // order as the seeds.
  void flood() {
    static const int order[6] = {0, 1, 2, 3, 5, 4};
    for (size_t head = 0; head < queue.size(); ++head) {
      const Step s = queue[head];
      if (sky[slot(s.x, s.y, s.z)][cell(s.x, s.y, s.z)] != s.level) continue;
      const int back = oppositeFace(s.direction);
      for (int d : order)
        if (d != back)
          relax(s.x + int(faceDirections[d][0]), s.y + int(faceDirections[d][1]),
                s.z + int(faceDirections[d][2]), s.level - 1, d);
    }
    queue.clear();
  }

  Chunk* const* chunks = nullptr;
  int8_t* sky[27];
  bool writable[27];
  std::vector<Step> queue;
};

// Copies only what lighting reads and writes: blocks, uniform type, sky levels, columns, flags and
// pending work.
void copyLightingState(Chunk& to, const Chunk& from) {
  if (from.blocks) std::memcpy(to.ensureBlocks(), from.blocks.get(), chunkCells);
  to.uniformType = from.uniformType;
  std::vector<int8_t> levels = WorldFixtures::skyLevels(from);
  to.skyLight.assign(levels.data());
  std::memcpy(to.columnTop, from.columnTop, chunkColumns);
  std::memcpy(to.columnBottom, from.columnBottom, chunkColumns);
  to.flags = from.flags;
  to.pendingWork = from.pendingWork;
}

// Two copies of the same chunks: one lit by the game's pass, the other by the reference.
struct TwinChunks {
  std::vector<std::unique_ptr<Chunk>> owned;
  std::unordered_map<int64_t, Chunk*> fast, plain;

  void add(const Chunk& c) {
    for (auto* map : {&fast, &plain}) {
      // Chunk coordinates come from the block origin: x and y shift right by 4, z by 5.
      Chunk* copy = new Chunk(c.x >> 4, c.y >> 4, c.z >> 5);
      copyLightingState(*copy, c);
      owned.emplace_back(copy);
      (*map)[copy->key] = copy;
    }
  }
  // Lights the chunk at key in both copies and compares the 27 chunks around it.
  void lightBoth(int64_t key, const std::string& where) {
    Orvel::Mutex lock;
    ChunkNeighbourhood n;
    n.set(fast.at(key), &fast, nullptr);
    n.lightChunk(fast.at(key), lock);
    ChunkNeighbourhood m;
    m.set(plain.at(key), &plain, nullptr);
    PlainLightingPass().run(m, plain.at(key));
    // Checks all 27 slots for the same presence, the same level in every cell, the same storage
    // (array or uniform), and the same flags and pending work; each ASSERT stops at the first
    // mismatch.
    for (int i = 0; i < 27; ++i) {
      const Chunk* a = n.lightingChunks[i];
      const Chunk* b = m.lightingChunks[i];
      ASSERT_EQ(a == nullptr, b == nullptr);
      if (!a) continue;
      const std::vector<int8_t> la = WorldFixtures::skyLevels(*a), lb = WorldFixtures::skyLevels(*b);
      for (int cellIndex = 0; cellIndex < chunkCells; ++cellIndex)
        ASSERT_EQ(int(la[size_t(cellIndex)]), int(lb[size_t(cellIndex)]))
            << where << ", neighbour " << i << ", cell " << cellIndex;
      ASSERT_EQ(a->skyLight.data() == nullptr, b->skyLight.data() == nullptr) << where << ", neighbour " << i;
      ASSERT_EQ(a->flags.load(), b->flags.load()) << where;
      ASSERT_EQ(a->pendingWork.load(), b->pendingWork.load()) << where;
    }
  }
};

}  // namespace

// Generated terrain around the start island of several seeds, lit in a shuffled order so that
// every chunk meets a different mix of lit and waiting neighbours.
TEST(LightingOracle, GeneratedTerrainIsLitAsByThePlainPass) {
  // Each seed builds a 5 by 5 by 10 box of chunks (250) around the start. Only the 72 not on its
  // outer layer are lit, so each has all 26 neighbours present. The shuffle is seeded with the
  // seed, so any failure repeats.
  WorldFixtures::defineBlockFlags();
  for (int64_t seed : {2, 7, 13}) {
    OperariusTalpinis worker(seed);
    const int64_t cx = WorldFixtures::startCx, cy = WorldFixtures::startCy, cz = WorldFixtures::startCz;
    TwinChunks twins;
    std::vector<int64_t> inner;
    for (int64_t x = cx - 3; x <= cx + 1; ++x)
      for (int64_t y = cy - 2; y <= cy + 2; ++y)
        for (int64_t z = cz - 5; z <= cz + 4; ++z) {
          twins.add(*worker.generateChunk(x, y, z));
          if (x > cx - 3 && x < cx + 1 && y > cy - 2 && y < cy + 2 && z > cz - 5 && z < cz + 4)
            inner.push_back(chunkKey(x, y, z));
        }
    std::mt19937 order{uint32_t(seed)};
    std::shuffle(inner.begin(), inner.end(), order);
    for (int64_t key : inner) twins.lightBoth(key, "seed " + std::to_string(seed));
  }
}

// Hand-made neighbourhoods: each chunk of one level (open sky, dark, opaque, dim) or holding
// scattered cells of every level, lit or still waiting; the centre takes every kind in turn.
TEST(LightingOracle, MixedNeighbourhoodsAreLitAsByThePlainPass) {
  // The fixed seed 28 makes every round repeatable.
  WorldFixtures::defineBlockFlags();
  std::mt19937 random(28);
  const int8_t uniformLevels[] = {-1, 0, 1, 2, 13, 14, 15};
  for (int round = 0; round < 300; ++round) {
    TwinChunks twins;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          Chunk c(100 + dx, 100 + dy, 100 + dz);
          const bool centre = !dx && !dy && !dz;
          c.flags = 0;
          // || binds tighter than ?:, so the centre is always pending and each other chunk is
          // pending with even odds; random() is not drawn for the centre.
          c.pendingWork = centre || random() % 2 ? PendingWork::Lighting : 0;
          // The centre's kind follows round % 10, so every ten rounds it meets each kind once:
          // 0..6 is a uniform level from the list, and 7..9 is a uniform base with 3, 60 or 2000
          // random cells of level -1..15.
          const int kind = centre ? round % 10 : int(random() % 10);
          if (kind < 7) {
            c.skyLight.fill(uniformLevels[kind]);
          } else {
            c.skyLight.fill(uniformLevels[random() % 7]);
            int8_t* cells = c.skyLight.ensure();
            const int spots = kind == 7 ? 3 : kind == 8 ? 60 : 2000;
            for (int s = 0; s < spots; ++s) cells[random() % chunkCells] = int8_t(int(random() % 17) - 1);
          }
          // Columns of the chunk above the centre: all open, all shut, or some of each.
          const int columns = int(random() % 3);
          for (int col = 0; col < chunkColumns; ++col)
            c.columnTop[col] = columns == 0   ? -1
                               : columns == 1 ? 5
                                              : (random() % 2 ? -1 : int8_t(random() % 32));
          twins.add(c);
        }
    twins.lightBoth(chunkKey(100, 100, 100), "round " + std::to_string(round));
    // An ASSERT inside lightBoth only leaves that call, so the round loop stops here after a
    // failure.
    if (HasFatalFailure()) return;
  }
}
