// Chunk meshes built from small hand-made neighbourhoods of 27 chunks: which faces show, where
// coverings go, and how light turns into vertex colours, flat and smooth.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "MeshTestWorld.h"
#include "core/Printer_t.h"
#include "graphics/Texture.h"
#include "render/ChunkMesh.h"
#include "render/ChunkMesher.h"
#include "render/GraphicsBridge.h"
#include "physics/LightShading.h"
#include "render/LightBrightness.h"

using namespace Quillmere;
using MeshTest::MeshWorld;

namespace {

struct V {
  float x, y, z;
};

float vertexFloat(const ChunkMesh& a, int i, int k) {
  return a.localVertices().at(size_t(i) * ChunkMesh::floatsPerVertex + size_t(k));
}
V position(const ChunkMesh& a, int i) { return {vertexFloat(a, i, 0), vertexFloat(a, i, 1), vertexFloat(a, i, 2)}; }
float brightness(const ChunkMesh& a, int i) { return vertexFloat(a, i, 5); }
float atlasU(const ChunkMesh& a, int i) { return vertexFloat(a, i, 3); }

class ChunkMeshing : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = blockTypes[BlockId::Stone];
    savedTorch = coveringTypes[BlockId::Torch];
    coveringTypes[BlockId::Torch].width = 0.15f;
    coveringTypes[BlockId::Torch].height = 0.7f;
    for (int k = 0; k < 4; ++k) {
      coveringTypes[BlockId::Torch].corners[k][0] = 0.5f + 0.01f * float(k);
      coveringTypes[BlockId::Torch].corners[k][1] = 0.25f;
    }
  }
  void TearDown() override {
    blockTypes[BlockId::Stone] = saved;
    coveringTypes[BlockId::Torch] = savedTorch;
  }

  // Builds the centre chunk's mesh through the renderer; null when the build did not happen.
  ChunkMesh* build(bool smooth = false) {
    bridge.smoothLighting = smooth;
    if (!bridge.updateChunkGraphics(w.centreIndex)) return nullptr;
    auto it = bridge.chunkMeshes.find(w.centreIndex);
    return it == bridge.chunkMeshes.end() ? nullptr : it->second.get();
  }

  MeshWorld w;
  GraphicsBridge bridge{GraphicsBridge::NoGraphics()};
  BlockType saved;
  CoveringType savedTorch;
};

}  // namespace

TEST(LightBrightness, TableFollowsTheCurveAndClampsStrayLevels) {
  EXPECT_FLOAT_EQ(lightBrightness[0], 0.028f);
  EXPECT_FLOAT_EQ(lightBrightness[10], 0.32768f);
  EXPECT_FLOAT_EQ(lightBrightness[15], 1.0f);
  EXPECT_FLOAT_EQ(lightBrightness[16], 1.05f);
  EXPECT_FLOAT_EQ(lightBrightness[30], 1.75f);
  for (int i = 1; i < lightBrightnessLevels; ++i) EXPECT_GT(lightBrightness[i], lightBrightness[i - 1]) << i;
  EXPECT_FLOAT_EQ(brightnessOfLevel(-2), lightBrightness[0]);
  EXPECT_FLOAT_EQ(brightnessOfLevel(99), 1.75f);
}

TEST_F(ChunkMeshing, LoneStoneBlockGivesSixQuadsOverlappingTheirNeighbours) {
  w.set(5, 6, 7, BlockId::Stone);
  ChunkMesh* mesh = build();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->indexCount(), 36);
  EXPECT_EQ(mesh->vertexCount(), 24);
  // Kept in memory until drawn, exactly as large as its vertices.
  EXPECT_EQ(mesh->localBytes(), size_t(24 * ChunkMesh::bytesPerVertex));
  // Quads in face order; the top face (5) is the sixth.
  const V top[4] = {
      {4.999f, 5.999f, 8.001f}, {6.001f, 5.999f, 8.001f}, {6.001f, 7.001f, 8.001f}, {4.999f, 7.001f, 8.001f}};
  for (int k = 0; k < 4; ++k) {
    const V p = position(*mesh, 20 + k);
    EXPECT_NEAR(p.x, top[k].x, 1e-5);
    EXPECT_NEAR(p.y, top[k].y, 1e-5);
    EXPECT_NEAR(p.z, top[k].z, 1e-5);
  }
  const uint32_t expected[6] = {20, 21, 22, 22, 23, 20};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ChunkMesh::patternIndex(30 + k), expected[k]);
  // Every quad winds counter-clockwise seen from outside: its normal points away from the block.
  for (int q = 0; q < 6; ++q) {
    const V a = position(*mesh, 4 * q), b = position(*mesh, 4 * q + 1), c = position(*mesh, 4 * q + 2);
    const float n[3] = {(b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y),
                        (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z),
                        (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)};
    const float toFace[3] = {a.x - 5.5f, a.y - 6.5f, a.z - 7.5f};
    EXPECT_GT(n[0] * toFace[0] + n[1] * toFace[1] + n[2] * toFace[2], 0) << "face " << q;
  }
}

TEST_F(ChunkMeshing, FacesAgainstSolidBlocksAcrossChunkBordersAreCulled) {
  struct Case {
    int x, y, z;     // block in the centre chunk, at a border
    int nx, ny, nz;  // its neighbour, in the next chunk
  };
  const Case cases[] = {{15, 8, 8, 16, 8, 8}, {0, 8, 8, -1, 8, 8},  {8, 15, 8, 8, 16, 8},
                        {8, 0, 8, 8, -1, 8},  {8, 8, 31, 8, 8, 32}, {8, 8, 0, 8, 8, -1}};
  for (const Case& c : cases) {
    MeshWorld world;
    GraphicsBridge b{GraphicsBridge::NoGraphics()};
    world.set(c.x, c.y, c.z, BlockId::Stone);
    ASSERT_TRUE(b.updateChunkGraphics(world.centreIndex));
    EXPECT_EQ(b.chunkMeshes[world.centreIndex]->indexCount(), 36) << c.x << "," << c.y << "," << c.z;
    world.set(c.nx, c.ny, c.nz, BlockId::Stone);
    world.centre().flags |= ChunkFlags::Rebuild;
    ASSERT_TRUE(b.updateChunkGraphics(world.centreIndex));
    EXPECT_EQ(b.chunkMeshes[world.centreIndex]->indexCount(), 30) << c.x << "," << c.y << "," << c.z;
  }
}

TEST_F(ChunkMeshing, LightPassingBlocksShowNoFacesToEachOtherOrToSolids) {
  // Stone beside glass shows its face; glass beside stone and glass beside glass show none.
  w.set(5, 5, 5, BlockId::Stone);
  w.set(6, 5, 5, BlockId::Glass);
  w.set(7, 5, 5, BlockId::Glass);
  ChunkMesh* mesh = build();
  ASSERT_NE(mesh, nullptr);
  // Stone: 6 faces. Glass at 6: all but -X (stone) and +X (glass) = 4. Glass at 7: all but -X = 5.
  EXPECT_EQ(mesh->indexCount(), (6 + 4 + 5) * 6);
}

TEST_F(ChunkMeshing, TorchOnAnOpenFaceAddsASmallQuadJustOutsideIt) {
  w.set(5, 6, 7, BlockId::Stone);
  w.cover(5, 6, 7, 5, BlockId::Torch);
  w.setLight(5, 6, 8, 12, 0);
  ChunkMesh* mesh = build();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->indexCount(), 36 + 6);
  // The covering follows its face quad: vertices 24..27.
  const V expected[4] = {
      {5.425f, 6.15f, 8.05f}, {5.575f, 6.15f, 8.05f}, {5.575f, 6.85f, 8.05f}, {5.425f, 6.85f, 8.05f}};
  for (int k = 0; k < 4; ++k) {
    const V p = position(*mesh, 24 + k);
    EXPECT_NEAR(p.x, expected[k].x, 1e-5) << k;
    EXPECT_NEAR(p.y, expected[k].y, 1e-5) << k;
    EXPECT_NEAR(p.z, expected[k].z, 1e-5) << k;
    EXPECT_FLOAT_EQ(atlasU(*mesh, 24 + k), 0.5f + 0.01f * float(k));
    EXPECT_FLOAT_EQ(brightness(*mesh, 24 + k), brightness(*mesh, 20 + k));
  }
  EXPECT_FLOAT_EQ(brightness(*mesh, 24), lightBrightness[12]);
  EXPECT_EQ(ChunkMesh::patternIndex(36), 24u);
  EXPECT_EQ(ChunkMesh::patternIndex(41), 24u);
}

TEST_F(ChunkMeshing, CoveringOnAHiddenFaceOrWithAnUnknownIdIsNotDrawn) {
  w.set(5, 6, 7, BlockId::Stone);
  w.set(5, 6, 8, BlockId::Stone);
  w.cover(5, 6, 7, 5, BlockId::Torch);
  w.cover(5, 6, 7, 2, 77);
  ChunkMesh* mesh = build();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->indexCount(), 10 * 6);
}

TEST_F(ChunkMeshing, FlatLightTakesTheBrighterOfSkyAndSourceAndShadesSideFaces) {
  struct Case {
    int sky, source;
    float top, side;
  };
  const Case cases[] = {
      {15, 0, 1.0f, 0.85f}, {3, 20, 1.25f, 1.0625f}, {-1, 5, lightBrightness[5], lightBrightness[5] * 0.85f}};
  for (const Case& c : cases) {
    MeshWorld world;
    GraphicsBridge b{GraphicsBridge::NoGraphics()};
    world.set(5, 5, 5, BlockId::Stone);
    world.setLight(5, 5, 6, c.sky, c.source);  // above: lights face 5
    world.setLight(5, 6, 5, c.sky, c.source);  // +Y: lights face 3
    ASSERT_TRUE(b.updateChunkGraphics(world.centreIndex));
    ChunkMesh& mesh = *b.chunkMeshes[world.centreIndex];
    EXPECT_NEAR(brightness(mesh, 20), c.top, 1e-6) << c.sky << "/" << c.source;
    EXPECT_NEAR(brightness(mesh, 12), c.side, 1e-6) << c.sky << "/" << c.source;
  }
}

TEST_F(ChunkMeshing, SmoothLightAveragesTheEightCellsAtEachCorner) {
  w.set(5, 5, 5, BlockId::Stone);
  w.fillLight(0, 0);
  // Around the top face's first corner (5, 5, 6): the four cells above it at levels 15, 15, 15, 3.
  w.setLight(4, 4, 6, 15, 0);
  w.setLight(5, 4, 6, 15, 0);
  w.setLight(4, 5, 6, 15, 0);
  w.setLight(5, 5, 6, 3, 0);
  // The four cells below it: the stone itself (light does not enter) and three at level 0.
  w.setLight(5, 5, 5, -1, -1);
  ChunkMesh* mesh = build(true);
  ASSERT_NE(mesh, nullptr);
  const float expected = (3 * 1.0f + lightBrightness[3] + 3 * lightBrightness[0]) / 7;
  EXPECT_NEAR(brightness(*mesh, 20), expected, 1e-6);
}

TEST_F(ChunkMeshing, SmoothCornerWithNoLitCellIsBlackAndBrightCornersAreNotShaded) {
  w.set(5, 5, 5, BlockId::Stone);
  w.fillLight(-1, -1);
  ChunkMesh* dark = build(true);
  ASSERT_NE(dark, nullptr);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(brightness(*dark, i), 0.0f) << i;

  MeshWorld bright;
  GraphicsBridge b{GraphicsBridge::NoGraphics()};
  b.smoothLighting = true;
  bright.set(5, 5, 5, BlockId::Stone);
  bright.fillLight(15, 20);
  bright.setLight(5, 5, 5, -1, -1);
  ASSERT_TRUE(b.updateChunkGraphics(bright.centreIndex));
  // A +Y face (3) at an average of 1.25 keeps it; at or below 1.0 it would be multiplied by 0.85.
  EXPECT_NEAR(brightness(*b.chunkMeshes[bright.centreIndex], 12), 1.25f, 1e-6);
}

TEST_F(ChunkMeshing, MissingNeighbourLeavesEverythingAsItWas) {
  w.set(5, 5, 5, BlockId::Stone);
  w.removeNeighbour(1, -1, 1);
  const uint16_t flags = w.centre().flags;
  EXPECT_FALSE(bridge.updateChunkGraphics(w.centreIndex));
  EXPECT_EQ(w.centre().flags, flags);
  EXPECT_TRUE(bridge.chunkMeshes.empty());
}

TEST_F(ChunkMeshing, GeneratedEmptyChunkGetsNoMesh) {
  w.centre().flags |= ChunkFlags::GeneratedEmpty;
  EXPECT_TRUE(bridge.updateChunkGraphics(w.centreIndex));
  EXPECT_TRUE(bridge.chunkMeshes.empty());
}

TEST_F(ChunkMeshing, RelightGivesNewColoursOverTheSameGeometry) {
  w.set(5, 5, 5, BlockId::Stone);
  ChunkMesh* mesh = build();
  ASSERT_NE(mesh, nullptr);
  const V before = position(*mesh, 21);
  w.setLight(5, 5, 6, 4, 0);
  w.centre().flags = ChunkFlags::Recolour;
  ASSERT_TRUE(bridge.updateChunkGraphics(w.centreIndex));
  EXPECT_EQ(bridge.chunkMeshes[w.centreIndex].get(), mesh);
  EXPECT_FLOAT_EQ(brightness(*mesh, 20), lightBrightness[4]);
  EXPECT_EQ(position(*mesh, 21).x, before.x);
  EXPECT_EQ(mesh->indexCount(), 36);
}

TEST_F(ChunkMeshing, RelightThatFindsNewFacesBuildsTheChunkAfresh) {
  w.set(5, 5, 5, BlockId::Stone);
  ASSERT_NE(build(), nullptr);
  w.set(9, 9, 9, BlockId::Stone);
  w.centre().flags = ChunkFlags::Recolour;
  ASSERT_TRUE(bridge.updateChunkGraphics(w.centreIndex));
  ChunkMesh& mesh = *bridge.chunkMeshes[w.centreIndex];
  EXPECT_EQ(mesh.indexCount(), 72);
  // Quads are grouped by the direction they face, each group in block order: the second
  // block's top face follows the first block's.
  for (int f = 0; f <= 6; ++f) EXPECT_EQ(mesh.firstQuad(f), 2 * f) << f;
  EXPECT_NEAR(position(mesh, 40).z, 6.001f, 1e-5);
  EXPECT_NEAR(position(mesh, 44).z, 10.001f, 1e-5);
}

TEST_F(ChunkMeshing, MeshesKeepExactlyTheirOwnVerticesThroughLargeAndSmallBuilds) {
  // A three-dimensional checkerboard: every stone block shows all six faces.
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y)
      for (int z = 0; z < 32; ++z)
        if ((x + y + z) % 2 == 0) w.set(x, y, z, BlockId::Stone);
  ChunkMesh* mesh = build();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->indexCount(), 4096 * 36);
  EXPECT_EQ(mesh->vertexCount(), 4096 * 24);
  EXPECT_EQ(mesh->localBytes(), size_t(4096 * 24 * ChunkMesh::bytesPerVertex));
  EXPECT_EQ(ChunkMesh::patternIndex(4096 * 36 - 1), uint32_t(4096 * 24 - 4));
  // A later, smaller build keeps the mesh and gives back the memory it no longer needs.
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y)
      for (int z = 0; z < 32; ++z) w.set(x, y, z, BlockId::Air);
  w.set(3, 3, 3, BlockId::Stone);
  w.centre().flags |= ChunkFlags::Rebuild;
  ASSERT_TRUE(bridge.updateChunkGraphics(w.centreIndex));
  EXPECT_EQ(bridge.chunkMeshes[w.centreIndex].get(), mesh);
  EXPECT_EQ(mesh->indexCount(), 36);
  EXPECT_EQ(mesh->localBytes(), size_t(24 * ChunkMesh::bytesPerVertex));
}

TEST_F(ChunkMeshing, TopAndBottomFacesUseTheirOwnTexturesWhenTheTypeHasThem) {
  Texture top("top.png"), bottom("bottom.png");
  BlockType& stone = blockTypes[BlockId::Stone];
  for (int set = 0; set < 3; ++set)
    for (int k = 0; k < 4; ++k) stone.faceCorners[set][k][0] = float(set) + 0.1f * float(k);
  w.set(5, 5, 5, BlockId::Stone);
  ChunkMesh* mesh = build();
  ASSERT_NE(mesh, nullptr);
  EXPECT_FLOAT_EQ(atlasU(*mesh, 16), 0.0f);  // bottom, without its own texture: the side set
  EXPECT_FLOAT_EQ(atlasU(*mesh, 22), 0.2f);
  stone.topTexture = &top;
  stone.bottomTexture = &bottom;
  w.centre().flags = ChunkFlags::Recolour;
  ASSERT_TRUE(bridge.updateChunkGraphics(w.centreIndex));
  EXPECT_FLOAT_EQ(atlasU(*mesh, 16), 1.0f);
  EXPECT_FLOAT_EQ(atlasU(*mesh, 23), 2.3f);
  EXPECT_FLOAT_EQ(atlasU(*mesh, 4), 0.0f);
  stone.topTexture = stone.bottomTexture = nullptr;
}

TEST_F(ChunkMeshing, CalcpolysCountsFacesTowardsLightPassingOrUnloadedCells) {
  w.set(5, 5, 5, BlockId::Stone);
  w.cover(5, 5, 5, 5, BlockId::Torch);
  w.set(15, 0, 0, BlockId::Stone);
  w.set(16, 0, 0, BlockId::Stone);
  // Air carries the light-passing flag; the stone at (15, 0, 0) hides one face behind its neighbour.
  EXPECT_EQ(calcpolys(w.centreIndex), 6 + 1 + 5);
  standardPrinter.captureBuffer.clear();
  standardPrinter.capturing = true;
  EXPECT_EQ(calcpolys(-1), 0);
  EXPECT_EQ(calcpolys(99999), 0);
  standardPrinter.capturing = false;
  const std::string out = standardPrinter.captureBuffer;
  EXPECT_NE(out.find("Invalid chunk passed to calcpolys"), std::string::npos);
  w.centre().flags |= ChunkFlags::GeneratedEmpty;
  EXPECT_EQ(calcpolys(w.centreIndex), 0);
}

// Constructions and mechanisms shade their own meshes through the physics' hook; the table
// installs itself there, so they follow the same curve.
TEST(LightBrightness, ShadesTheLowerLayersMeshesToo) {
  for (int level : {-1, 0, 4, 15, 30, 99})
    EXPECT_FLOAT_EQ(LightShading::shade(level), brightnessOfLevel(level)) << level;
}
