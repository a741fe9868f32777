/*
 * Tests the island terrain of StandardGenerator through the WorldFixtures::Terrain helper. Island
 * shapes are checked per macro-chunk: the start island is fixed, and other islands get sizes and
 * offsets within set bounds. Generated chunks are compared block for block with plainGenerate,
 * which applies the density, warp and cave rules directly. Further tests cover determinism across
 * order and threads, empty chunks outside an island, how grass, dirt and stone are laid, and
 * negative coordinates. The last tests cover the lazy noise table of an OperariusTalpinis worker
 * and the base generator's fallback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "WorldFixtures.h"
#include "world/OperariusTalpinis.h"

using namespace Quillmere;
using WorldFixtures::Terrain;

namespace {

// The terrain written out plainly, one octave sum per call, to hold the generator's
// shortcuts to the exact same result.
void plainGenerate(Chunk* c, PerlinNoise& density, PerlinNoise warp, PerlinNoise cave, const IslandShape& s) {
  // density is taken by reference, so these settings stay on the caller's object; warp and cave
  // are by-value parameters, so their settings apply only inside this call.
  density.frequencyX = density.frequencyY = density.frequencyZ = 0.006f;
  density.octaves = 5;
  density.persistence = 0.65f;
  warp.frequencyX = 0.007f;
  warp.octaves = 3;
  cave.frequencyX = cave.frequencyY = cave.frequencyZ = 0.03f;
  cave.octaves = 4;
  cave.persistence = 0.65f;
  bool any = false;
  for (int64_t x = c->x; x < c->x + 16; ++x)
    for (int64_t y = c->y; y < c->y + 16; ++y) {
      // q is the squared horizontal distance from the island centre over the squared radius; for
      // example, a block 64 blocks out on an island of radius 128 gives q = 0.25, and columns with
      // q > 1 get nothing.
      float q = float((x - s.centreX) * (x - s.centreX) + (y - s.centreY) * (y - s.centreY)) *
                (1.0f / (s.radius * s.radius));
      if (q > 1.0f) continue;
      // Walking down from the top means the first block placed sets columnTop, and each later
      // block overwrites columnBottom.
      for (int64_t z = c->z + 31; z >= c->z; --z) {
        // v runs from 0 at the island's bottom to 1 at its top; centreZ gives 0.5.
        float v = 0.5f + float(z - s.centreZ) * (1.0f / s.height);
        if (v < 0.0f || v > 1.0f) continue;
        // Cave noise at or above 0.35 leaves air, and the check comes before any density is
        // computed.
        if (cave.octaveNoise3(float(x), float(y), float(z)) >= 0.35f) continue;
        // Each axis is shifted by up to 20 times the one-dimensional warp noise taken along
        // another axis.
        float zw = float(z) + 20.0f * warp.octaveNoise1(float(x));
        float yw = float(y) + 20.0f * warp.octaveNoise1(float(z));
        float xw = float(x) + 20.0f * warp.octaveNoise1(float(y));
        float d = density.octaveNoise3(xw, yw, zw);
        // The falloff is steeper below the centre than above it: v = 0.75 gives -0.2, while v =
        // 0.25 gives -0.45.
        float vertical = v > 0.5f ? -0.8f * (v - 0.5f) : -1.8f * (0.5f - v);
        // Density plus vertical falloff, minus 0.8 q of radial falloff, so land thins toward the
        // rim.
        float e = (vertical + d) + -0.8f * q;
        int col = columnIndex(int(x - c->x), int(y - c->y));
        uint8_t type;
        // e > 0 gives stone (1). A thin band with e down to -0.05 gives grass (3) when nothing
        // lies above it in the chunk column, otherwise dirt (4). Anything lower stays air.
        if (e > 0.0f)
          type = 1;
        else if (double(e) > -0.05)
          type = c->columnTop[col] == -1 ? 3 : 4;
        else
          continue;
        int i = blockIndex(x, y, z);
        c->ensureBlocks()[i] = type;
        // Solid cells carry -1 in both sky and source light.
        c->skyLight.set(i, -1);
        c->ensureSourceLight()[i] = -1;
        if (c->columnTop[col] == -1) c->columnTop[col] = int8_t(z - c->z);
        c->columnBottom[col] = int8_t(z - c->z);
        any = true;
      }
    }
  // A chunk that gained no block is flagged GeneratedEmpty.
  if (!any) c->flags |= ChunkFlags::GeneratedEmpty;
}

int countType(const Chunk& c, uint8_t type) {
  int n = 0;
  for (int i = 0; i < chunkCells; ++i) n += c.blockAt(i) == type;
  return n;
}

}  // namespace

// The start island has the same shape for seeds 5 and 77. Its centre sits in the middle of
// macro-chunk 20000: 256 * 20000 + 128 = 5120128 across, and 512 * 10000 + 256 vertically.
TEST(Terrain, StartIslandIsFixedAndCentredOnItsMacroChunk) {
  Terrain t(5);
  Coord3 s = StandardGenerator::macroChunkOfStartPoint();
  EXPECT_EQ(s, (Coord3{20000, 20000, 10000}));
  IslandShape shape = t.generator.islandOf(s);
  EXPECT_EQ(shape.radius, 128.0f);
  EXPECT_EQ(shape.height, 409.6f);
  EXPECT_EQ(shape.centreX, 5120128);
  EXPECT_EQ(shape.centreY, 5120128);
  EXPECT_EQ(shape.centreZ, 5120256);
  Terrain other(77);
  IslandShape same = other.generator.islandOf(s);
  EXPECT_EQ(same.centreX, shape.centreX);
  EXPECT_EQ(same.radius, shape.radius);
}

// For five macro-chunks along x, the radius and height are checked to lie inside fixed bounds.
TEST(Terrain, OtherIslandsTakeSizeAndPlaceFromTheTable) {
  Terrain t(31337);
  for (int64_t mx = 19998; mx <= 20002; ++mx) {
    Coord3 m{mx, 20001, 10000};
    IslandShape s = t.generator.islandOf(m);
    EXPECT_GE(s.radius, 76.8f);
    EXPECT_LT(s.radius, 128.0f);
    EXPECT_GE(s.height, 153.6f);
    EXPECT_LT(s.height, 460.8f);
    // The centre moves from the macro-chunk's middle by at most half the room the radius leaves.
    EXPECT_LE(std::fabs(double(s.centreX - (256 * mx + 128))), (256.0 - s.radius) * 0.5 + 1.0);
    EXPECT_LE(std::fabs(double(s.centreY - (256 * 20001 + 128))), (256.0 - s.radius) * 0.5 + 1.0);
    EXPECT_EQ(s.centreZ, 512 * 10000 + 256);
  }
}

TEST(Terrain, GeneratorMatchesThePlainComputationBlockForBlock) {
  Terrain t(2);
  IslandShape start = t.generator.islandOf({20000, 20000, 10000});
  IslandShape east = t.generator.islandOf({20001, 20000, 10000});
  // Some chunk of the neighbouring island that holds land, found by a walk down its middle.
  int64_t eastCz = 160014;
  while (eastCz > 160002 && !t.make(east.centreX >> 4, east.centreY >> 4, eastCz)->blocks) --eastCz;
  struct Case {
    int64_t cx, cy, cz;
    IslandShape shape;
  } cases[] = {
      {320008, 320008, 160008, start},  // island core
      {320005, 320008, 160010, start},  // upper part, grass
      {320002, 320008, 160008, start},  // outer rim
      {east.centreX >> 4, east.centreY >> 4, eastCz, east},
      {(east.centreX >> 4) + 2, east.centreY >> 4, eastCz - 1, east},
  };
  for (const Case& c : cases) {
    auto fast = t.make(c.cx, c.cy, c.cz);
    Chunk plain(c.cx, c.cy, c.cz);
    // The plain computation uses the Terrain's own noise objects, so both sides read the same
    // tables.
    plainGenerate(&plain, t.density, t.warp, t.cave, c.shape);
    EXPECT_TRUE(WorldFixtures::sameChunk(*fast, plain)) << c.cx << " " << c.cy << " " << c.cz;
  }
  // The compared cases must hold land, or agreement would prove nothing.
  EXPECT_TRUE(t.make(320008, 320008, 160008)->blocks);
  EXPECT_TRUE(t.make(east.centreX >> 4, east.centreY >> 4, eastCz)->blocks);
}

// Whole rows of chunks through islands of several seeds, from beyond one rim to beyond the
// other and from below the bottom to above the top: cores, rims, caves, tops and bottoms of
// chunks, chunks that come out empty inside an island's range and chunks wholly outside it,
// and an island below zero, where lattice coordinates turn negative.
TEST(Terrain, GeneratorMatchesThePlainComputationOverWholeIslands) {
  int filled = 0, emptyInRange = 0, compared = 0;
  for (int64_t seed : {2, 5, 77, 31337}) {
    Terrain t(seed);
    const Coord3 macros[] = {
        StandardGenerator::macroChunkOfStartPoint(), {20001, 19999, 10000}, {-1, -1, -1}};
    for (const Coord3& m : macros) {
      const IslandShape s = t.generator.islandOf(m);
      // Covers the island circle plus one block, and one chunk beyond that on each side.
      const int64_t reach = int64_t(s.radius) + 1;
      // The chunk layers of the island's vertical extent; >> 5 floors even for negative z.
      const int64_t zLow = (s.centreZ - int64_t(s.height * 0.5f)) >> 5;
      const int64_t zHigh = (s.centreZ + int64_t(s.height * 0.5f)) >> 5;
      // Seeds other than the first take every third layer, to keep the test quick.
      const int64_t zStep = seed == 2 ? 1 : 3;
      for (int64_t cx = ((s.centreX - reach) >> 4) - 1; cx <= ((s.centreX + reach) >> 4) + 1; ++cx) {
        // The row wanders in y so that it crosses the rim at several angles.
        const int64_t cy = (s.centreY >> 4) + (cx % 5) - 2;
        for (int64_t cz = zLow - 1; cz <= zHigh + 1; cz += zStep) {
          auto fast = t.make(cx, cy, cz);
          Chunk plain(cx, cy, cz);
          plainGenerate(&plain, t.density, t.warp, t.cave,
                        t.generator.islandOf(blockToMacroChunk({cx * 16, cy * 16, cz * 32})));
          ASSERT_TRUE(WorldFixtures::sameChunk(*fast, plain)) << seed << ": " << cx << " " << cy << " " << cz;
          ++compared;
          if (fast->blocks)
            ++filled;
          else if (cz >= zLow && cz <= zHigh)
            ++emptyInRange;
        }
      }
    }
  }
  // The thresholds make sure both land chunks and chunks left empty inside an island's height
  // range were actually compared.
  EXPECT_GT(filled, 100);
  EXPECT_GT(emptyInRange, 100);
  EXPECT_GT(compared, 1000);
}

// Twelve chunks: three x positions times four layers. A second Terrain of the same seed makes them
// in reverse order on another thread, and seed 424243 must differ at coords[4], the start chunk
// one layer down.
TEST(Terrain, SameSeedGivesTheSameChunksInAnyOrderAndOnAnyThread) {
  std::vector<Coord3> coords;
  for (int64_t dx = -1; dx <= 1; ++dx)
    for (int64_t dz = -1; dz <= 2; ++dz)
      coords.push_back(
          {WorldFixtures::startCx + dx * 3, WorldFixtures::startCy, WorldFixtures::startCz + dz});
  Terrain a(424242);
  std::vector<std::unique_ptr<Chunk>> first;
  for (const Coord3& c : coords) first.push_back(a.make(c.x, c.y, c.z));

  std::vector<std::unique_ptr<Chunk>> second(coords.size());
  std::thread worker([&] {
    Terrain b(424242);
    for (size_t i = coords.size(); i-- > 0;) second[i] = b.make(coords[i].x, coords[i].y, coords[i].z);
  });
  worker.join();
  for (size_t i = 0; i < coords.size(); ++i)
    EXPECT_TRUE(WorldFixtures::sameChunk(*first[i], *second[i])) << i;

  Terrain c(424243);
  auto different = c.make(coords[4].x, coords[4].y, coords[4].z);
  EXPECT_FALSE(WorldFixtures::sameChunk(*first[4], *different));
}

// A world that is only read never needs terrain: the worker draws its seed's table when it
// first generates, and its generator and tree noise share that one table.
TEST(Terrain, AWorkerDrawsItsNoiseTableOnlyWhenItFirstGenerates) {
  OperariusTalpinis worker(8675309);
  // A new worker has not drawn its noise.
  EXPECT_FALSE(worker.noise[0].drawn());
  EXPECT_FALSE(worker.noise[2].drawn());
  Terrain plain(8675309);
  auto expected = plain.make(WorldFixtures::startCx, WorldFixtures::startCy, WorldFixtures::startCz);
  // A separate Terrain of the same seed does not draw the worker's table.
  EXPECT_FALSE(worker.noise[0].drawn()) << "another worker of the seed drew its own table";
  Chunk chunk(WorldFixtures::startCx, WorldFixtures::startCy, WorldFixtures::startCz);
  // The first generation draws the table; noise[1] and noise[2] then point at the same table as
  // noise[0].
  worker.generator->generate(&chunk);
  EXPECT_TRUE(worker.noise[0].drawn());
  EXPECT_EQ(worker.noise[1].table(), worker.noise[0].table());
  EXPECT_EQ(worker.noise[2].table(), worker.noise[0].table());
  EXPECT_TRUE(WorldFixtures::sameChunk(chunk, *expected));
}

// Layer 160008 is the island's middle. The corner chunk 320001 is at least 97 blocks from the
// centre on both axes: q = 2 * 97² / 128² ≈ 1.15 > 1.
TEST(Terrain, ChunksOutsideTheIslandRangeStayEmptyAir) {
  Terrain t(9);
  struct Case {
    int64_t cx, cy, cz;
    const char* where;
  } cases[] = {
      {320008, 320008, 160008 + 7, "above the height range"},
      {320008, 320008, 160008 - 8, "below the height range"},
      {320000 + 1, 320000 + 1, 160008, "beyond the radius (corner of the macro-chunk)"},
  };
  for (const Case& c : cases) {
    auto chunk = t.make(c.cx, c.cy, c.cz);
    EXPECT_FALSE(chunk->blocks) << c.where;
    EXPECT_FALSE(chunk->sourceLight) << c.where;
    EXPECT_TRUE(chunk->flags & ChunkFlags::GeneratedEmpty) << c.where;
    EXPECT_EQ(chunk->blockAt(100), 0) << c.where;
    EXPECT_EQ(chunk->columnTop[17], -1) << c.where;
    // -1 and -128 are the top and bottom of a column with no block.
    EXPECT_EQ(chunk->columnBottom[17], -128) << c.where;
  }
}

// Samples every other layer and every fifth chunk along one row. It checks block types, the light
// markers of each cell, per-column top and bottom, and that all land lies inside the island's
// circle and height band.
TEST(Terrain, LandLiesInsideTheIslandAndGrassTopsEachChunkColumn) {
  Terrain t(2);
  IslandShape s = t.generator.islandOf({20000, 20000, 10000});
  int grass = 0, dirt = 0, stone = 0;
  for (int64_t cz = 160002; cz <= 160014; cz += 2)
    for (int64_t cx = 320000; cx < 320016; cx += 5) {
      auto c = t.make(cx, 320008, cz);
      grass += countType(*c, 3);
      dirt += countType(*c, 4);
      stone += countType(*c, 1);
      for (int lx = 0; lx < 16; ++lx)
        for (int ly = 0; ly < 16; ++ly) {
          int col = columnIndex(lx, ly);
          int top = -1, bottom = -128;
          for (int lz = 31; lz >= 0; --lz) {
            uint8_t b = c->getBlock(lx, ly, lz);
            ASSERT_TRUE(b == 0 || b == 1 || b == 3 || b == 4);
            if (b == 0) {
              // Freshly generated air has not been lit yet, so it holds 0.
              EXPECT_EQ(c->skyLight[localIndex(lx, ly, lz)], 0);
              continue;
            }
            if (top < 0) {
              top = lz;
              EXPECT_NE(b, 4) << "dirt never tops a chunk column";
            } else {
              EXPECT_NE(b, 3) << "grass only where nothing lies above it in the chunk";
            }
            bottom = lz;
            EXPECT_EQ(c->skyLight[localIndex(lx, ly, lz)], -1);
            EXPECT_EQ(c->sourceLight[localIndex(lx, ly, lz)], -1);
            int64_t x = c->x + lx, y = c->y + ly, z = c->z + lz;
            double q = double((x - s.centreX) * (x - s.centreX) + (y - s.centreY) * (y - s.centreY)) /
                       (double(s.radius) * s.radius);
            EXPECT_LE(q, 1.0 + 1e-6);
            EXPECT_LE(std::fabs(double(z - s.centreZ)), s.height / 2 + 1e-3);
          }
          EXPECT_EQ(c->columnTop[col], top);
          EXPECT_EQ(c->columnBottom[col], bottom);
        }
    }
  EXPECT_GT(stone, 1000);
  EXPECT_GT(grass, 10);
  EXPECT_GT(dirt, 10);
}

// Islands of negative macro-chunks; centreZ -256 is 512 * -1 + 256.
TEST(Terrain, IslandsBelowZeroArePlacedAndFilledLikeAnyOther) {
  Terrain t(2);
  for (int64_t mx : {-1, -2, 3}) {
    IslandShape s = t.generator.islandOf({mx, mx, -1});
    const double middle = 256.0 * double(mx) + 128.0;
    EXPECT_LE(std::fabs(double(s.centreX) - middle), (256.0 - s.radius) * 0.5 + 1.0) << mx;
    EXPECT_EQ(s.centreZ, -256);
    // The centre is the floor of its float position, never pulled toward zero.
    const float shift = (256.0f - s.radius) * 0.5f;
    const float* table = t.density.table();
    // Rebuilds the generator's table index for the centre shift. Casting -1 to uint64_t wraps, so
    // % 64 gives 63.
    uint64_t b = (uint64_t(-1) % 64) * t.density.strideZ + (uint64_t(mx) % 64) * 64 + uint64_t(mx) % 64;
    // std::floor rounds a negative position down, where an integer cast would round it toward
    // zero.
    EXPECT_EQ(s.centreX,
              int64_t(std::floor(float(256 * mx + 128) + shift * table[b + 2 * t.density.strideW])));
  }
  // A chunk at the middle of the island of macro-chunk (-1, -1, -1) is generated without fault
  // and all its land lies inside that island.
  IslandShape s = t.generator.islandOf({-1, -1, -1});
  // Layers -16 to -1 span blocks -512 to -1, the whole height of macro-chunk -1.
  for (int64_t cz = -16; cz < 0; ++cz)
    for (int64_t cx = (s.centreX >> 4) - 2; cx <= (s.centreX >> 4) + 2; cx += 4) {
      auto c = t.make(cx, s.centreY >> 4, cz);
      for (int lx = 0; lx < 16; ++lx)
        for (int ly = 0; ly < 16; ++ly)
          for (int lz = 0; lz < 32; ++lz) {
            if (!c->getBlock(lx, ly, lz)) continue;
            const double dx = double(c->x + lx - s.centreX), dy = double(c->y + ly - s.centreY);
            ASSERT_LE((dx * dx + dy * dy) / (double(s.radius) * s.radius), 1.0 + 1e-6);
            ASSERT_LE(std::fabs(double(c->z + lz - s.centreZ)), s.height / 2 + 1e-3);
          }
    }
}

// The base generator only prints a message carrying "<!>"; it allocates no blocks and leaves flags
// at Rebuild.
TEST(Terrain, BaseGeneratorReportsAndLeavesTheChunkAlone) {
  IslandGenerator base;
  Chunk c(320008, 320008, 160008);
  testing::internal::CaptureStdout();
  base.generate(&c);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("I have no idea how we fell back to this generator"), std::string::npos);
  EXPECT_NE(out.find("<!>"), std::string::npos);
  EXPECT_FALSE(c.blocks);
  EXPECT_EQ(c.flags, ChunkFlags::Rebuild);
}
