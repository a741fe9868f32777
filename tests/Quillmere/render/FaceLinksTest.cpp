// Which faces of a chunk its see-through cells join, from small hand-made chunks: open and
// sealed chunks, straight and bent tunnels, and the blocks sight passes though they are drawn.
#include <gtest/gtest.h>

#include <functional>

#include "MeshTestWorld.h"
#include "render/ChunkMesh.h"
#include "render/GraphicsBridge.h"
#include "world/BlockTypes.h"

using namespace Quillmere;
using MeshTest::MeshWorld;

namespace {

enum Face { WestX = 0, SouthY = 1, EastX = 2, NorthY = 3, Bottom = 4, Top = 5 };

uint16_t pairs(std::initializer_list<std::pair<int, int>> list) {
  uint16_t bits = 0;
  for (const auto& p : list) bits |= ChunkMesh::facePairBit(p.first, p.second);
  return bits;
}

// The centre chunk filled with `fill`, then the cells `carve` picks set to `hole`; answers the
// face links its new mesh carries.
uint16_t linksOf(uint8_t fill, const std::function<bool(int, int, int)>& carve, uint8_t hole) {
  MeshWorld w;
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y)
      for (int z = 0; z < 32; ++z) {
        const uint8_t type = carve(x, y, z) ? hole : fill;
        if (type != BlockId::Air) w.set(x, y, z, type);
      }
  GraphicsBridge bridge{GraphicsBridge::NoGraphics()};
  EXPECT_TRUE(bridge.updateChunkGraphics(w.centreIndex));
  auto it = bridge.chunkMeshes.find(w.centreIndex);
  if (it == bridge.chunkMeshes.end() || !it->second) {
    ADD_FAILURE() << "no mesh built";
    return 0;
  }
  return it->second->linkedFaces();
}

const auto nothing = [](int, int, int) { return false; };

}  // namespace

TEST(FaceLinks, OpenAndSealedChunks) {
  EXPECT_EQ(linksOf(BlockId::Air, nothing, BlockId::Air), ChunkMesh::allFacesLinked);
  EXPECT_EQ(linksOf(BlockId::Stone, nothing, BlockId::Air), 0);
  // A hollow inside the stone that touches no face joins nothing.
  EXPECT_EQ(linksOf(
                BlockId::Stone,
                [](int x, int y, int z) { return x > 3 && x < 9 && y > 3 && y < 9 && z > 3 && z < 20; },
                BlockId::Air),
            0);
}

TEST(FaceLinks, TunnelsJoinOnlyTheFacesTheyReach) {
  const auto straight = [](int, int y, int z) { return y == 5 && z == 10; };
  EXPECT_EQ(linksOf(BlockId::Stone, straight, BlockId::Air), pairs({{WestX, EastX}}));
  // In from the west, turning north half way.
  const auto bent = [](int x, int y, int z) { return z == 10 && ((y == 5 && x <= 7) || (x == 7 && y >= 5)); };
  EXPECT_EQ(linksOf(BlockId::Stone, bent, BlockId::Air), pairs({{WestX, NorthY}}));
  // Two tunnels that cross at different heights stay apart.
  const auto crossing = [](int x, int y, int z) { return (y == 5 && z == 10) || (x == 9 && z == 20); };
  EXPECT_EQ(linksOf(BlockId::Stone, crossing, BlockId::Air), pairs({{WestX, EastX}, {SouthY, NorthY}}));
  // Cells that touch only along an edge do not let sight through.
  const auto diagonal = [](int x, int y, int z) {
    return z == 10 && ((y == 5 && x <= 7) || (y == 6 && x >= 8));
  };
  EXPECT_EQ(linksOf(BlockId::Stone, diagonal, BlockId::Air), 0);
  // A shaft from the bottom to the top that opens into a side room at the west face.
  const auto shaft = [](int x, int y, int z) { return (x == 4 && y == 4) || (z == 16 && y == 4 && x <= 4); };
  EXPECT_EQ(linksOf(BlockId::Stone, shaft, BlockId::Air),
            pairs({{Bottom, Top}, {WestX, Bottom}, {WestX, Top}}));
}

TEST(FaceLinks, SightPassesGlassAndLeaves) {
  const auto straight = [](int, int y, int z) { return y == 5 && z == 10; };
  EXPECT_EQ(linksOf(BlockId::Stone, straight, BlockId::Glass), pairs({{WestX, EastX}}));
  EXPECT_EQ(linksOf(BlockId::Stone, straight, BlockId::Leaf), pairs({{WestX, EastX}}));
  EXPECT_EQ(linksOf(BlockId::Glass, nothing, BlockId::Air), ChunkMesh::allFacesLinked);
  // Wood and dirt stop it as stone does.
  EXPECT_EQ(linksOf(BlockId::Stone, straight, BlockId::Wood), 0);
  EXPECT_EQ(linksOf(BlockId::Dirt, nothing, BlockId::Air), 0);
}
