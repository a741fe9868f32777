#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <unordered_map>

#include "WorldFixtures.h"
#include "world/ChunkNeighbourhood.h"
#include "world/World.h"

using namespace Quillmere;

namespace {

// 27 hand-built chunks around chunk (100, 100, 100): all air, lit neighbours unless told otherwise.
class Lighting : public ::testing::Test {
 protected:
  void SetUp() override {
    WorldFixtures::defineBlockFlags();
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          Chunk* c = new Chunk(100 + dx, 100 + dy, 100 + dz);
          c->pendingWork = 0;
          c->flags = 0;
          owned.emplace_back(c);
          map[c->key] = c;
        }
    centre()->pendingWork = PendingWork::Lighting;
  }
  Chunk* chunk(int dx, int dy, int dz) { return map[chunkKey(100 + dx, 100 + dy, 100 + dz)]; }
  Chunk* centre() { return chunk(0, 0, 0); }
  // Sky light of a cell given relative to the centre chunk's origin (may lie in a neighbour).
  int8_t& sky(int x, int y, int z) {
    const int64_t wx = 1600 + x, wy = 1600 + y, wz = 3200 + z;
    return map[chunkKeyOfBlock(wx, wy, wz)]->skyLight.cell(blockIndex(wx, wy, wz));
  }
  void light() {
    n.set(centre(), &map, nullptr);
    n.lightChunk(centre(), pendingLock);
    n.set(nullptr, nullptr, nullptr);
  }
  // A layer of opaque cells at height z (relative) across the centre chunk.
  void roof(int z, int fromX, int toX) {
    for (int x = fromX; x <= toX; ++x)
      for (int y = 0; y < 16; ++y) sky(x, y, z) = -1;
  }
  std::vector<std::unique_ptr<Chunk>> owned;
  std::unordered_map<int64_t, Chunk*> map;
  ChunkNeighbourhood n;
  Orvel::Mutex pendingLock;
};

}  // namespace

TEST_F(Lighting, OpenColumnsAreSunlitDownToTheirFirstOpaqueCell) {
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz)
        if (dx || dy || dz) chunk(dx, dy, dz)->pendingWork = PendingWork::Lighting;
  // A chunk further up that would shade the column does not matter; only the one above counts.
  sky(3, 4, 10) = -1;
  // A stone block without the -1 marker does not stop the column: the pass reads light only.
  centre()->ensureBlocks()[localIndex(5, 5, 20)] = 1;
  light();
  EXPECT_EQ(sky(3, 4, 31), 15);
  EXPECT_EQ(sky(3, 4, 11), 15);
  EXPECT_EQ(sky(3, 4, 10), -1);
  EXPECT_EQ(sky(3, 4, 9), 14) << "lit from the side";
  EXPECT_EQ(sky(5, 5, 20), 15);
  EXPECT_EQ(sky(0, 0, 0), 15);
  EXPECT_EQ(sky(-1, 0, 0), 0) << "no light into a chunk whose own lighting is pending";
  EXPECT_EQ(sky(0, 0, -1), 0);
  EXPECT_EQ(centre()->pendingWork, 0);
  for (Chunk* c : n.lightingChunks) EXPECT_EQ(c, nullptr);
  for (auto& c : owned) EXPECT_EQ(c->flags & 5, 5) << "rebuild and recolour on every chunk";
}

TEST_F(Lighting, ColumnsShutByTheChunkAboveAreLitFromTheSideOnly) {
  // The chunk above holds an opaque block over columns x 0..7; those stay dark from above.
  for (int x = 0; x <= 7; ++x)
    for (int y = 0; y < 16; ++y) chunk(0, 0, 1)->columnTop[columnIndex(x, y)] = 3;
  // Every neighbour is still pending, so light comes only from the centre's open columns.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz)
        if (dx || dy || dz) chunk(dx, dy, dz)->pendingWork = PendingWork::Lighting;
  light();
  for (int x = 8; x < 16; ++x) EXPECT_EQ(sky(x, 7, 12), 15) << x;
  for (int x = 7; x >= 0; --x) EXPECT_EQ(sky(x, 7, 12), 15 - (8 - x)) << x;
}

TEST_F(Lighting, OpaqueTopCellGivesNoSkyFromAbove) {
  roof(31, 0, 7);
  roof(30, 0, 7);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz)
        if (dx || dy || dz) chunk(dx, dy, dz)->pendingWork = PendingWork::Lighting;
  light();
  EXPECT_EQ(sky(7, 3, 29), 14);
  EXPECT_EQ(sky(6, 3, 29), 13);
  EXPECT_EQ(sky(0, 3, 29), 7);
  EXPECT_EQ(sky(0, 3, 31), -1);
}

TEST_F(Lighting, ShellCellsSeedOnlyAboveOne) {
  // The centre is shut from above; light arrives only from one border cell of the +X neighbour.
  for (int i = 0; i < chunkColumns; ++i) chunk(0, 0, 1)->columnTop[i] = 0;
  struct Case {
    int border, inside;
  } cases[] = {{15, 14}, {5, 4}, {2, 1}, {1, 0}, {0, 0}, {-1, 0}};
  for (const Case& c : cases) {
    for (auto& chunk : owned) chunk->skyLight.fill(int8_t(0));
    centre()->pendingWork = PendingWork::Lighting;
    sky(16, 5, 5) = int8_t(c.border);
    light();
    EXPECT_EQ(sky(15, 5, 5), c.inside) << c.border;
    EXPECT_EQ(sky(14, 5, 5), c.inside > 1 ? c.inside - 1 : 0) << c.border;
  }
}

TEST_F(Lighting, LitNeighboursAreRaisedOnlyWhereWeaker) {
  for (int i = 0; i < chunkColumns; ++i) chunk(0, 0, 1)->columnTop[i] = 0;
  Chunk* west = chunk(-1, 0, 0);
  sky(0, 8, 8) = 15;   // one sunlit cell of the centre
  sky(-1, 8, 8) = 1;   // dimmer than the flood brings
  sky(-2, 9, 8) = 13;  // brighter than the flood brings (12)
  west->ensureSourceLight()[7] = 3;
  int8_t sourceBefore[chunkCells];
  std::memcpy(sourceBefore, west->sourceLight.get(), chunkCells);
  light();
  EXPECT_EQ(sky(-1, 8, 8), 14);
  EXPECT_EQ(sky(-2, 8, 8), 13);
  EXPECT_EQ(sky(-2, 9, 8), 13);
  EXPECT_EQ(sky(-3, 9, 8), 11) << "a cell the flood does not raise passes nothing on";
  EXPECT_TRUE(west->flags & ChunkFlags::Recolour);
  EXPECT_EQ(std::memcmp(sourceBefore, west->sourceLight.get(), chunkCells), 0) << "source light untouched";
  EXPECT_FALSE(centre()->sourceLight) << "the pass never creates source light";
}

TEST_F(Lighting, MissingNeighbourIsReportedAndPassedOver) {
  map.erase(chunkKey(101, 100, 100));
  testing::internal::CaptureStdout();
  light();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("NULL Lighting chunk...unnacceptable"), std::string::npos);
  EXPECT_EQ(sky(15, 0, 0), 15);
  EXPECT_EQ(centre()->pendingWork, 0);
}

TEST_F(Lighting, RecursiveFloodMatchesTheQueuedPass) {
  // Two identical neighbourhoods: one flooded from a single cell with floodLight, the other by
  // making that cell a 15 seed of the pass in a chunk shut from above.
  for (int i = 0; i < chunkColumns; ++i) chunk(0, 0, 1)->columnTop[i] = 0;
  roof(10, 0, 15);
  sky(8, 8, 19) = -1;
  n.set(centre(), &map, nullptr);
  n.floodLight(1600 + 8, 1600 + 8, 3200 + 20, 15, 5);
  const std::vector<int8_t> recursive = WorldFixtures::skyLevels(*centre());
  n.set(nullptr, nullptr, nullptr);
  centre()->skyLight.fill(int8_t(0));
  for (auto& c : owned) c->skyLight.fill(int8_t(0));
  roof(10, 0, 15);
  sky(8, 8, 19) = -1;
  sky(8, 8, 20) = 15;
  light();
  EXPECT_EQ(recursive, WorldFixtures::skyLevels(*centre()));
  EXPECT_EQ(sky(8, 8, 20), 15);
  EXPECT_EQ(sky(8, 8, 11), 15 - 9 - 2) << "around the opaque cell below the start";
  EXPECT_EQ(sky(8, 8, 9), 0) << "under the roof";
}

TEST(MarkOpaqueCells, MarksOpaqueBlocksInBothLightArrays) {
  WorldFixtures::defineBlockFlags();
  Chunk c(0, 0, 0);
  c.ensureBlocks()[10] = 1;
  c.blocks[11] = 7;
  markOpaqueCells(&c);
  EXPECT_EQ(c.skyLight[10], -1);
  EXPECT_EQ(c.sourceLight[10], -1);
  EXPECT_EQ(c.skyLight[11], 0) << "glass lets light through";
  Chunk stone(0, 0, 1);
  stone.uniformType = 1;
  markOpaqueCells(&stone);
  EXPECT_EQ(stone.skyLight[8191], -1);
}
