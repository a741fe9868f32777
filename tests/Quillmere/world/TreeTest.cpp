/*
 * Tests tree growth in ChunkNeighbourhood. PlainTrees restates the growth rules directly, and its
 * result is compared with the grower's on real terrain and at the edges of the neighbourhood. The
 * Trees fixture builds 27 chunks around chunk (100, 100, 100), whose origin is block (1600, 1600,
 * 3200). Its helpers read and set blocks and table entries relative to that origin. The tests
 * cover trunk shape, the selection threshold, growth across chunk borders, cells held by occupied
 * boxes, and the light of an already lit chunk that a tree grows into.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <unordered_map>

#include "WorldFixtures.h"
#include "world/ChunkNeighbourhood.h"

using namespace Quillmere;

namespace {

// Tree growth written out plainly from its rules, over chunks found by key among the 27 around
// the centre, to hold the grower's shortcuts and border handling to the same result.
struct PlainTrees {
  // Holds only the up to 27 chunks around the centre; find returns null anywhere else, which stops
  // growth there.
  std::unordered_map<int64_t, Chunk*> chunks;
  const PerlinNoise* noise;

  PlainTrees(const std::unordered_map<int64_t, Chunk*>& all, const Chunk* centre, const PerlinNoise* n)
      : noise(n) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          int64_t key = chunkKey((centre->x >> 4) + dx, (centre->y >> 4) + dy, (centre->z >> 5) + dz);
          auto it = all.find(key);
          if (it != all.end()) chunks[key] = it->second;
        }
  }
  Chunk* find(int64_t x, int64_t y, int64_t z) {
    auto it = chunks.find(chunkKeyOfBlock(x, y, z));
    return it == chunks.end() ? nullptr : it->second;
  }
  // Reads the noise table directly, wrapping each axis by its size; w picks the table layer.
  double raw(int64_t x, int64_t y, int64_t z, uint64_t w) {
    const PerlinNoise& n = *noise;
    return n.table()[(uint64_t(x) % n.sizeX) + (uint64_t(y) % n.sizeY) * n.sizeX +
                     (uint64_t(z) % n.sizeZ) * n.strideZ + (w % n.sizeW) * n.strideW];
  }
  // Growth enters only air (0) or leaves (6), so wood replaces leaves and any other block stops
  // it.
  bool accepts(Chunk* c, int64_t x, int64_t y, int64_t z) {
    uint8_t b = c->blockAt(blockIndex(x, y, z));
    return b == 0 || b == 6;
  }
  // Raises columnTop but never touches columnBottom; the column index is (x & 15) * 16 + (y & 15).
  void place(Chunk* c, int64_t x, int64_t y, int64_t z, uint8_t type) {
    int i = blockIndex(x, y, z);
    c->ensureBlocks()[i] = type;
    c->flags &= ~ChunkFlags::GeneratedEmpty;
    c->skyLight.set(i, -1);
    c->ensureSourceLight()[i] = -1;
    int col = int((x & 15) * 16 + (y & 15));
    if (int8_t(z & 31) > c->columnTop[col]) c->columnTop[col] = int8_t(z & 31);
  }
  // Places wood (5), then continues in direction d while (raw + 1) * 0.5 < p, with p falling 0.2
  // per step. With calm noise of 0.9 the test value is 0.95: p = 1.4, 1.2 and 1.0 go on, and 0.8
  // stops, giving four wood blocks.
  void branch(int64_t x, int64_t y, int64_t z, int64_t depth, float p, int d) {
    Chunk* c = find(x, y, z);
    if (!c || !accepts(c, x, y, z)) return;
    place(c, x, y, z, 5);
    if ((raw(x, y, z, 0) + 1.0) * 0.5 < double(p))
      branch(x + faceDirections[d][0], y + faceDirections[d][1], z + faceDirections[d][2], depth + 1,
             float(double(p) - 0.2), d);
    // Only depth 3 and beyond sprout. The forward face, face 4 and the backward face always get
    // leaves; the other faces branch when the noise falls below o, and otherwise get leaves.
    if (depth <= 2) return;
    double o = double(p) * 0.4347826086956522;
    float q = float(double(p) * 1.1);
    for (int i = 0; i < 6; ++i) {
      int64_t nx = x + faceDirections[i][0], ny = y + faceDirections[i][1], nz = z + faceDirections[i][2];
      if (i == d || i == 4 || i == oppositeFace(d))
        leaf(nx, ny, nz, depth + 1, q);
      else if ((raw(x, y, z, uint64_t(i + 1)) + 1.0) * 0.5 < o)
        branch(nx, ny, nz, depth + 1, float(o), i);
      else
        leaf(nx, ny, nz, depth + 1, q);
    }
  }
  // Leaves spread over five faces, skipping face 4, while q exceeds the raw table value, with q
  // falling 0.2 per step. In the calm case q = 0.8 * 1.1 = 0.88 < 0.9, so nothing spreads.
  void leaf(int64_t x, int64_t y, int64_t z, int64_t depth, float q) {
    Chunk* c = find(x, y, z);
    if (!c || !accepts(c, x, y, z)) return;
    place(c, x, y, z, 6);
    for (int i : {0, 1, 2, 3, 5})
      if (q > float(raw(x, y, z, uint64_t(i + 1))))
        leaf(x + faceDirections[i][0], y + faceDirections[i][1], z + faceDirections[i][2], depth + 1,
             float(double(q) - 0.2));
  }
  // A column is selected when its table entry at (x * 1.1, y * 1.1) is strictly above 0.995. A
  // selected column skips the next three y values even when it grows nothing. Ground is searched
  // only from local z 30 down to 1, and the trunk starts one block above the first grass or dirt
  // found.
  void grow(Chunk* c) {
    for (int64_t x = c->x; x <= c->x + 15; ++x)
      for (int64_t y = c->y; y <= c->y + 15;) {
        uint64_t a = uint64_t(int64_t(double(x) * 1.1)) & noise->maskX;
        uint64_t b = uint64_t(int64_t(double(y) * 1.1)) & noise->maskY;
        if (!(noise->table()[a + b * noise->sizeX] > 0.995f)) {
          ++y;
          continue;
        }
        for (int64_t z = c->z + 30; z >= c->z + 1; --z) {
          uint8_t g = c->blockAt(blockIndex(x, y, z));
          if (g == 3 || g == 4) {
            branch(x, y, z + 1, 0, 1.4f, 5);
            break;
          }
        }
        y += 4;
      }
    c->pendingWork &= ~PendingWork::Trees;
  }
};

// A copy of a set of chunks, to run the plain grower on the same start.
std::unordered_map<int64_t, Chunk*> copyOf(const std::unordered_map<int64_t, Chunk*>& from,
                                           std::vector<std::unique_ptr<Chunk>>& owner) {
  // Each copy is rebuilt from chunk coordinates and given the same blocks, lights, columns, flags
  // and pending work; owner keeps the copies alive.
  std::unordered_map<int64_t, Chunk*> to;
  for (auto& e : from) {
    Chunk* c = new Chunk(e.second->x >> 4, e.second->y >> 4, e.second->z >> 5);
    c->uniformType = e.second->uniformType;
    if (e.second->blocks) std::memcpy(c->ensureBlocks(), e.second->blocks.get(), chunkCells);
    if (e.second->sourceLight) std::memcpy(c->ensureSourceLight(), e.second->sourceLight.get(), chunkCells);
    c->skyLight.assign(WorldFixtures::skyLevels(*e.second).data());
    std::memcpy(c->columnTop, e.second->columnTop, chunkColumns);
    std::memcpy(c->columnBottom, e.second->columnBottom, chunkColumns);
    c->flags = e.second->flags;
    c->pendingWork = e.second->pendingWork;
    owner.emplace_back(c);
    to[c->key] = c;
  }
  return to;
}

// Compares blocks, sky light, columnTop and the GeneratedEmpty flag; source light and columnBottom
// are not compared. b must hold every key of a.
bool sameBlocksAndLight(const std::unordered_map<int64_t, Chunk*>& a,
                        const std::unordered_map<int64_t, Chunk*>& b) {
  for (auto& e : a) {
    const Chunk* x = e.second;
    const Chunk* y = b.at(e.first);
    for (int i = 0; i < chunkCells; ++i)
      if (x->blockAt(i) != y->blockAt(i) || x->skyLight[i] != y->skyLight[i]) return false;
    if (std::memcmp(x->columnTop, y->columnTop, chunkColumns) != 0) return false;
    if ((x->flags & ChunkFlags::GeneratedEmpty) != (y->flags & ChunkFlags::GeneratedEmpty)) return false;
  }
  return true;
}

class Trees : public ::testing::Test {
 protected:
  void SetUp() override {
    WorldFixtures::defineBlockFlags();
    noise = WorldFixtures::workerNoise(11);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          // Flags are cleared so that no chunk starts as GeneratedEmpty unless a test sets it.
          Chunk* c = new Chunk(100 + dx, 100 + dy, 100 + dz);
          c->flags = 0;
          owned.emplace_back(c);
          map[c->key] = c;
        }
    // The grower reads the fixture's table, so selectColumn and calmNoise steer growth.
    n.treeNoise = &noise;
  }
  Chunk* centre() { return map[chunkKey(100, 100, 100)]; }
  uint8_t block(int x, int y, int z) {
    // Relative coordinates 0..15 fall in the centre chunk; -1 or 16 reach its neighbours.
    const int64_t wx = 1600 + x, wy = 1600 + y, wz = 3200 + z;
    return map[chunkKeyOfBlock(wx, wy, wz)]->blockAt(blockIndex(wx, wy, wz));
  }
  void setBlock(int x, int y, int z, uint8_t type) {
    const int64_t wx = 1600 + x, wy = 1600 + y, wz = 3200 + z;
    map[chunkKeyOfBlock(wx, wy, wz)]->ensureBlocks()[blockIndex(wx, wy, wz)] = type;
  }
  // Makes column (x, y) of the centre chunk a trunk place by its selection entry.
  void selectColumn(int x, int y, float value = 0.999f) {
    uint64_t a = uint64_t(int64_t(double(1600 + x) * 1.1)) & noise.maskX;
    uint64_t b = uint64_t(int64_t(double(1600 + y) * 1.1)) & noise.maskY;
    noise.table()[a + b * noise.sizeX] = value;
  }
  void grow() {
    // The neighbourhood is bound only for this call and cleared afterwards.
    n.set(centre(), &map, nullptr);
    n.growTrees(centre(), pendingLock);
    n.set(nullptr, nullptr, nullptr);
  }
  // Every growth value 0.9: trunks of four wood blocks, leaves around the top, no spread.
  void calmNoise() { std::fill(noise.table(), noise.table() + noise.tableSize(), 0.9f); }

  PerlinNoise noise;
  std::vector<std::unique_ptr<Chunk>> owned;
  std::unordered_map<int64_t, Chunk*> map;
  ChunkNeighbourhood n;
  Orvel::Mutex pendingLock;
};

}  // namespace

// The highest ground is grass at z 9, so the trunk fills 10 to 13, ignoring the dirt at 4. The
// first placement clears GeneratedEmpty. Afterwards no lighting chunk is left bound.
TEST_F(Trees, TrunkStartsAboveTheHighestGroundAndCarriesLeavesAtItsTop) {
  calmNoise();
  selectColumn(5, 6);
  setBlock(5, 6, 9, 3);
  setBlock(5, 6, 4, 4);
  centre()->flags = ChunkFlags::GeneratedEmpty;
  grow();
  for (int z = 10; z <= 13; ++z) EXPECT_EQ(block(5, 6, z), 5) << z;
  EXPECT_EQ(block(5, 6, 14), 6);
  EXPECT_EQ(block(4, 6, 13), 6);
  EXPECT_EQ(block(6, 6, 13), 6);
  EXPECT_EQ(block(5, 5, 13), 6);
  EXPECT_EQ(block(5, 7, 13), 6);
  EXPECT_EQ(block(4, 6, 12), 0) << "no side shoots below depth 3";
  EXPECT_EQ(block(5, 6, 15), 0);
  EXPECT_EQ(centre()->columnTop[columnIndex(5, 6)], 14);
  EXPECT_EQ(centre()->skyLight[localIndex(5, 6, 12)], -1);
  EXPECT_EQ(centre()->sourceLight[localIndex(4, 6, 13)], -1);
  EXPECT_EQ(centre()->flags & ChunkFlags::GeneratedEmpty, 0);
  EXPECT_EQ(centre()->pendingWork & PendingWork::Trees, 0);
  for (Chunk* c : n.lightingChunks) EXPECT_EQ(c, nullptr);
}

TEST_F(Trees, SelectionThresholdAndTheThreeSkippedColumns) {
  calmNoise();
  for (int y : {2, 4, 7, 11}) setBlock(3, y, 9, 3);
  // 0.995 fails the strict > test. Column 3 is selected but bare, so y 4, 5 and 6 are still
  // skipped. Column (5, 11) has ground only at z 31 and z 0, outside the search, so it grows
  // nothing.
  selectColumn(3, 2, 0.995f);  // exactly the threshold: no tree
  selectColumn(3, 3);          // selected but bare: skips 4, 5 and 6
  selectColumn(3, 4);
  selectColumn(3, 7);
  selectColumn(5, 11);
  setBlock(5, 11, 31, 3);  // ground above the search range
  setBlock(5, 11, 0, 3);   // and below it
  grow();
  EXPECT_EQ(block(3, 2, 10), 0);
  EXPECT_EQ(block(3, 4, 10), 0) << "skipped after the selected column 3";
  EXPECT_EQ(block(3, 7, 10), 5);
  EXPECT_EQ(block(5, 11, 1), 0);
  EXPECT_EQ(block(5, 11, 32 - 32), 3);
}

TEST_F(Trees, TrunkStopsAtSolidBlocksAndTurnsLeavesToWood) {
  calmNoise();
  selectColumn(2, 2);
  setBlock(2, 2, 9, 4);
  // The stone at 12 stops the trunk at 11. No side shoots grow because its depth never passes 2.
  // The leaf at (9, 9, 11) is overwritten by wood, and that trunk reaches 13.
  setBlock(2, 2, 12, 1);
  selectColumn(9, 9);
  setBlock(9, 9, 9, 3);
  setBlock(9, 9, 11, 6);
  grow();
  EXPECT_EQ(block(2, 2, 10), 5);
  EXPECT_EQ(block(2, 2, 11), 5);
  EXPECT_EQ(block(2, 2, 12), 1);
  EXPECT_EQ(block(1, 2, 11), 0);
  EXPECT_EQ(block(9, 9, 11), 5);
  EXPECT_EQ(block(9, 9, 13), 5);
}

TEST_F(Trees, TreesGrowAcrossTheChunkBorder) {
  calmNoise();
  selectColumn(15, 15);
  // From ground at 29 the trunk fills 30 to 33 and enters the chunk above at local z 0; the top
  // leaf at 34 is local z 2 there, which becomes that chunk's columnTop.
  setBlock(15, 15, 29, 3);
  Chunk* above = map[chunkKey(100, 100, 101)];
  above->flags = ChunkFlags::GeneratedEmpty;
  grow();
  EXPECT_EQ(block(15, 15, 30), 5);
  EXPECT_EQ(block(15, 15, 33), 5);
  EXPECT_EQ(block(16, 15, 33), 6) << "leaf in the diagonal neighbour chunk";
  EXPECT_EQ(block(15, 15, 34), 6);
  EXPECT_EQ(above->columnTop[columnIndex(15, 15)], 2);
  EXPECT_EQ(above->flags & ChunkFlags::GeneratedEmpty, 0);
}

// The tree of the centre chunk's corner column reaches into its neighbours, where a player (or
// a construction) may already stand: the cells their boxes overlap stay as they were, the rest
// of the tree grows as ever. Cells relative to the centre chunk's origin; the box in world blocks.
TEST_F(Trees, TreesLeaveOutTheCellsSomeoneStandsIn) {
  // The first box overlaps only world cell (1616, 1615, 3233). The second covers the trunk cell at
  // 31, so nothing above it grows. The third box ends at x 1613.9 and misses every tree cell from
  // 14 on.
  struct Cell {
    int x, y, z;
  };
  struct Case {
    const char* what;
    double low[3], high[3];
    std::vector<Cell> clear;
    std::vector<Cell> grown;
  } cases[] = {
      {"player on the leaf in the diagonal neighbour",
       {1616.2, 1615.2, 3233.1},
       {1616.8, 1615.8, 3234.9},
       {{16, 15, 33}},
       {{15, 15, 33}, {15, 15, 34}, {14, 15, 33}}},
      {"player in the neighbour above, on the trunk",
       {1614.7, 1614.7, 3231.5},
       {1615.3, 1615.3, 3233.5},
       {{15, 15, 31}, {15, 15, 32}, {15, 15, 33}, {15, 15, 34}, {16, 15, 33}},
       {{15, 15, 30}}},
      {"construction beside the tree",
       {1610.0, 1610.0, 3200.0},
       {1613.9, 1613.9, 3240.0},
       {},
       {{15, 15, 30}, {15, 15, 33}, {16, 15, 33}, {15, 15, 34}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilds the fixture for each case so that no earlier tree remains.
    TearDown();
    owned.clear();
    map.clear();
    SetUp();
    calmNoise();
    selectColumn(15, 15);
    setBlock(15, 15, 29, 3);
    OccupiedBoxes occupied;
    // The occupied boxes are seen by the grower only while n.occupied points at them.
    occupied.publish({{{c.low[0], c.low[1], c.low[2]}, {c.high[0], c.high[1], c.high[2]}}});
    n.occupied = &occupied;
    grow();
    n.occupied = nullptr;
    for (const Cell& cell : c.clear)
      EXPECT_EQ(block(cell.x, cell.y, cell.z), 0) << cell.x << " " << cell.y << " " << cell.z;
    for (const Cell& cell : c.grown)
      EXPECT_NE(block(cell.x, cell.y, cell.z), 0) << cell.x << " " << cell.y << " " << cell.z;
  }
}

// Seeks up to three growing regions on seed-2 terrain. Each region is 27 chunks, copied before
// growth so that the grower and PlainTrees start from the same blocks.
TEST_F(Trees, GrowthMatchesThePlainRulesOnRealTerrain) {
  WorldFixtures::Terrain t(2);
  int grown = 0;
  for (int64_t cx = 320003; cx <= 320012 && grown < 3; ++cx)
    for (int64_t cz = 160012; cz >= 160007 && grown < 3; --cz) {
      std::vector<std::unique_ptr<Chunk>> chunks;
      std::unordered_map<int64_t, Chunk*> region;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dz = -1; dz <= 1; ++dz) {
            chunks.push_back(t.make(cx + dx, 320008 + dy, cz + dz));
            region[chunks.back()->key] = chunks.back().get();
          }
      std::vector<std::unique_ptr<Chunk>> plainOwner;
      auto plain = copyOf(region, plainOwner);
      Chunk* c = region[chunkKey(cx, 320008, cz)];
      ChunkNeighbourhood hood;
      // The terrain's density table also serves as the tree noise here.
      hood.treeNoise = &t.density;
      hood.set(c, &region, nullptr);
      hood.growTrees(c, pendingLock);
      PlainTrees reference(plain, c, &t.density);
      reference.grow(plain[c->key]);
      ASSERT_TRUE(sameBlocksAndLight(region, plain)) << cx << " " << cz;
      int wood = 0;
      for (auto& e : region)
        for (int i = 0; i < chunkCells; ++i) wood += e.second->blockAt(i) == 5;
      grown += wood > 0;
    }
  EXPECT_GT(grown, 0) << "some tree grew on the island";
}

// Adds a ring of chunks out to 5 x 5 x 5 around the centre.
TEST_F(Trees, LeavesNeverReachBeyondTheNeighbourhood) {
  // More chunks exist beyond the 3 x 3 x 3 block; a wide spread from the block's far corner
  // must stop at its edge and never land in a chunk it would wrongly map onto.
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy)
      for (int dz = -2; dz <= 2; ++dz) {
        if (map.count(chunkKey(100 + dx, 100 + dy, 100 + dz))) continue;
        Chunk* c = new Chunk(100 + dx, 100 + dy, 100 + dz);
        owned.emplace_back(c);
        map[c->key] = c;
      }
  std::vector<std::unique_ptr<Chunk>> plainOwner;
  auto plain = copyOf(map, plainOwner);
  n.set(centre(), &map, nullptr);
  // Relative (31, 31, 63) is the far corner cell of the 3 x 3 x 3 block, and (-16, -16, -32) is
  // the near corner; a leaf at q = 1.3 starts from each.
  const int64_t corners[2][3] = {{1600 + 31, 1600 + 31, 3200 + 63}, {1600 - 16, 1600 - 16, 3200 - 32}};
  for (const auto& k : corners) n.placeLeaf(k[0], k[1], k[2], 0, 1.3f);
  n.set(nullptr, nullptr, nullptr);
  PlainTrees reference(plain, plain[chunkKey(100, 100, 100)], &noise);
  for (const auto& k : corners) reference.leaf(k[0], k[1], k[2], 0, 1.3f);
  EXPECT_TRUE(sameBlocksAndLight(map, plain));
  for (auto& e : map) {
    const Chunk* c = e.second;
    const bool inside = std::abs((c->x >> 4) - 100) <= 1 && std::abs((c->y >> 4) - 100) <= 1 &&
                        std::abs((c->z >> 5) - 100) <= 1;
    if (!inside) {
      EXPECT_FALSE(c->blocks) << "chunk outside the neighbourhood was written";
    }
  }
  // The far corner cell was air, so it takes the leaf.
  EXPECT_EQ(block(31, 31, 63), 6);
}

// A tree that reaches into a chunk lit before it grew shades that chunk as a light pass over the
// finished blocks would: the same levels as when the chunk is lit after the tree. Both ways a
// leaf lands in the lit chunk itself, and one lands in the unlit chunk above it, whose columns the
// lit chunk's sunlight came down.
TEST_F(Trees, TreeReachingIntoALitChunkShadesItAsAFreshLightPassWould) {
  calmNoise();
  struct Case {
    int groundX, groundY, groundZ;
    int leafX, leafY, leafZ;  // the leaf that leaves the centre, relative to the centre's origin
  };
  // In the first case the leaf at (16, 6, 13) lands in lit chunk 101. In the second, the leaf at
  // (16, 15, 33) lands in the chunk above it, whose column the lit chunk's sunlight came down.
  const Case cases[] = {{15, 6, 9, 16, 6, 13}, {15, 15, 29, 16, 15, 33}};
  const int64_t litCx = 101, litCy = 100, litCz = 100;
  for (const Case& k : cases) {
    selectColumn(k.groundX, k.groundY);
    auto region = [&](std::vector<std::unique_ptr<Chunk>>& chunks, std::unordered_map<int64_t, Chunk*>& all) {
      // Chunks 99 to 102 along x give lit chunk 101 a full neighbourhood.
      for (int64_t cx = 99; cx <= 102; ++cx)
        for (int64_t cy = 99; cy <= 101; ++cy)
          for (int64_t cz = 99; cz <= 101; ++cz) {
            chunks.emplace_back(new Chunk(cx, cy, cz));
            all[chunks.back()->key] = chunks.back().get();
          }
      // Ground for the trunk, and a floor across the lit chunk so that shade has ground to fall on.
      const int64_t gx = 1600 + k.groundX, gy = 1600 + k.groundY, gz = 3200 + k.groundZ;
      all.at(chunkKeyOfBlock(gx, gy, gz))->ensureBlocks()[blockIndex(gx, gy, gz)] = BlockId::Grass;
      Chunk* lit = all.at(chunkKey(litCx, litCy, litCz));
      // A stone floor at local z 2 of the lit chunk; 3200 + 3 is the cell just above it.
      for (int lx = 0; lx < 16; ++lx)
        for (int ly = 0; ly < 16; ++ly) lit->ensureBlocks()[localIndex(lx, ly, 2)] = BlockId::Stone;
      for (auto& c : chunks) markOpaqueCells(c.get());
    };
    auto light = [&](std::unordered_map<int64_t, Chunk*>& all) {
      Chunk* lit = all.at(chunkKey(litCx, litCy, litCz));
      ChunkNeighbourhood hood;
      hood.set(lit, &all, nullptr);
      hood.lightChunk(lit, pendingLock);
      hood.set(nullptr, nullptr, nullptr);
    };
    auto trees = [&](std::unordered_map<int64_t, Chunk*>& all) {
      Chunk* c = all.at(chunkKey(100, 100, 100));
      ChunkNeighbourhood hood;
      hood.treeNoise = &noise;
      hood.set(c, &all, nullptr);
      hood.growTrees(c, pendingLock);
      hood.set(nullptr, nullptr, nullptr);
    };

    std::vector<std::unique_ptr<Chunk>> chunksA, chunksB;
    std::unordered_map<int64_t, Chunk*> litFirst, treeFirst;
    region(chunksA, litFirst);
    region(chunksB, treeFirst);
    light(litFirst);
    Chunk* lit = litFirst.at(chunkKey(litCx, litCy, litCz));
    // Flags are cleared after lighting, so the Recolour and Rebuild checked at the end come from
    // tree growth.
    lit->flags = 0;
    const int64_t lx = 1600 + k.leafX, ly = 1600 + k.leafY;
    EXPECT_EQ(lit->skyLight[blockIndex(lx, ly, 3200 + 12)], 15) << "sunlit before the tree";
    trees(litFirst);
    trees(treeFirst);
    light(treeFirst);

    const int64_t leafZ = 3200 + k.leafZ;
    ASSERT_EQ(litFirst.at(chunkKeyOfBlock(lx, ly, leafZ))->blockAt(blockIndex(lx, ly, leafZ)), BlockId::Leaf);
    EXPECT_EQ(lit->skyLight[blockIndex(lx, ly, 3200 + 12)], 14) << "shaded under the leaf";
    EXPECT_EQ(lit->skyLight[blockIndex(lx, ly, 3200 + 3)], 14) << "down to the floor";
    // The light of the lit-then-grown chunk must equal that of the grown-then-lit chunk, cell for
    // cell.
    EXPECT_EQ(WorldFixtures::skyLevels(*lit),
              WorldFixtures::skyLevels(*treeFirst.at(chunkKey(litCx, litCy, litCz))))
        << k.leafX << " " << k.leafY << " " << k.leafZ;
    EXPECT_TRUE(lit->flags & ChunkFlags::Recolour);
    EXPECT_TRUE(lit->flags & ChunkFlags::Rebuild);
    // Resets this case's selection entry so that the next case grows only its own tree.
    selectColumn(k.groundX, k.groundY, 0.0f);
  }
}
