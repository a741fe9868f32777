// The world pass leaves out chunks that no line of sight reaches: with the camera in one chunk
// looking east through a chunk of solid stone, the chunk beyond is not drawn; opened by a
// tunnel, or made of glass, air or leaves, the same wall lets it be drawn again. A camera that
// stands still keeps what it worked out only while nothing in sight changes: a wall dug through
// or a chunk that arrives shows in the next frame. Whether a chunk was drawn shows in its
// frames-since-drawn count, which the pass resets.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "MeshTestWorld.h"
#include "SquareWorldFrame.h"
#include "render/GraphicsBridge.h"
#include "support/GLTestContext.h"
#include "support/GameGlobals.h"
#include "world/BlockTypes.h"

using namespace Quillmere;
using MeshTest::MeshWorld;

namespace {

class SightFlood : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    buildBlockTypes(ORVEL_TEST_STAGED_RESOURCES);
    GraphicsBridge::resourceFolder = std::string(ORVEL_TEST_STAGED_RESOURCES) + "../Quillmere/Resources/";
  }
  void TearDown() override {
    GraphicsBridge::resourceFolder.clear();
    GLTest::TearDown();
  }

  // Makes the world current and stands the camera in the chunk west of the centre chunk (the
  // wall), eye high in its middle row, looking east; meshes every chunk and orders them from
  // there. Answers the camera's chunk index.
  static int64_t standWestOfTheWall(MeshWorld& w, GraphicsBridge& bridge) {
    WorldGlobals::makeCurrent(&w.world);
    RenderView& v = bridge.view;
    v.hasPlayer = true;
    v.chunkDrawRadius = 3;
    v.streamingRadius = 11;
    v.viewAngle = 45;
    v.position = {float(w.absX(-8)) + 0.5f, float(w.absY(8)) + 0.5f, float(w.absZ(16)) + 0.5f};
    v.eye = v.position;
    v.facing = {1, 0, 0};
    for (int64_t i = 0; i < int64_t(w.world.chunks.size()); ++i)
      if (w.world.chunks[size_t(i)]) bridge.updateChunkGraphics(i);
    const int64_t here = int64_t(w.world.chunkIndex.at(w.chunkOf(-1, 0, 0)->key));
    bridge.orderChunks(here);
    return here;
  }

  // Chunks -2 .. 2 on each axis around the centre, all air but for a floor of stone under the
  // camera's row, the wall chunk (the centre, filled by `wall`) and a block of wood in the
  // chunk beyond it. The camera stands in the chunk west of the wall, looking east. Answers
  // whether the wall chunk and the chunk beyond were drawn.
  void drawPast(const std::function<uint8_t(int, int, int)>& wall, bool& wallDrawn, bool& beyondDrawn) {
    MeshWorld w(2);
    for (int x = 0; x < 16; ++x)
      for (int y = 0; y < 16; ++y)
        for (int z = 0; z < 32; ++z) {
          const uint8_t type = wall(x, y, z);
          if (type != BlockId::Air) w.set(x, y, z, type);
        }
    w.set(24, 8, 16, BlockId::Wood);
    GraphicsBridge bridge;
    standWestOfTheWall(w, bridge);
    Chunk* wallChunk = w.chunkOf(0, 0, 0);
    Chunk* beyond = w.chunkOf(1, 0, 0);
    ASSERT_TRUE(bridge.chunkMeshes.count(int64_t(w.world.chunkIndex.at(beyond->key))));
    wallChunk->framesSinceDrawn = beyond->framesSinceDrawn = 5;

    MeshTest::startSquareFrame(64, 60, 300);
    bridge.drawWorld();
    wallDrawn = wallChunk->framesSinceDrawn == 0;
    beyondDrawn = beyond->framesSinceDrawn == 0;
  }
};

}  // namespace

TEST_F(SightFlood, AChunkSealedBehindStoneIsNotDrawn) {
  bool wallDrawn = false, beyondDrawn = true;
  drawPast([](int, int, int) { return BlockId::Stone; }, wallDrawn, beyondDrawn);
  EXPECT_TRUE(wallDrawn);
  EXPECT_FALSE(beyondDrawn);
  // A hollow inside the wall that opens on the near side only changes nothing.
  drawPast([](int x, int y, int z) { return x < 12 && y == 8 && z == 16 ? BlockId::Air : BlockId::Stone; },
           wallDrawn, beyondDrawn);
  EXPECT_TRUE(wallDrawn);
  EXPECT_FALSE(beyondDrawn);
}

TEST_F(SightFlood, AChunkSeenThroughTheWallIsDrawn) {
  struct Case {
    const char* name;
    std::function<uint8_t(int, int, int)> wall;
  };
  const Case cases[] = {
      {"tunnel", [](int, int y, int z) { return y == 3 && z == 20 ? BlockId::Air : BlockId::Stone; }},
      {"bent tunnel",
       [](int x, int y, int z) {
         return (z == 20 && y == 3 && x <= 9) || (x == 9 && y == 3 && z >= 20 && z <= 25) ||
                        (z == 25 && y == 3 && x >= 9)
                    ? BlockId::Air
                    : BlockId::Stone;
       }},
      {"air", [](int, int, int) { return BlockId::Air; }},
      {"glass", [](int, int, int) { return BlockId::Glass; }},
      {"leaves", [](int, int, int) { return BlockId::Leaf; }},
      {"leaves in a tunnel",
       [](int, int y, int z) { return y == 3 && z == 20 ? BlockId::Leaf : BlockId::Stone; }},
  };
  for (const Case& c : cases) {
    bool wallDrawn = false, beyondDrawn = false;
    drawPast(c.wall, wallDrawn, beyondDrawn);
    EXPECT_TRUE(wallDrawn) << c.name;
    EXPECT_TRUE(beyondDrawn) << c.name;
  }
}

// The camera stands still for a few frames, then the world changes while it keeps standing: the
// very next frame draws what came into sight.
TEST_F(SightFlood, WhatComesIntoSightOfAStandingCameraIsDrawnNextFrame) {
  struct Case {
    const char* name;
    // Before the first frames: the wall chunk's blocks, and whether the chunk beyond is loaded.
    uint8_t wall;
    bool beyondLoaded;
    // Then, between two frames: digs a tunnel through the wall or brings the chunk beyond in.
    bool digTunnel;
  };
  const Case cases[] = {
      {"tunnel dug through the wall", BlockId::Stone, true, true},
      {"chunk arriving behind open air", BlockId::Air, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshWorld w(2);
    if (c.wall != BlockId::Air)
      for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
          for (int z = 0; z < 32; ++z) w.set(x, y, z, c.wall);
    if (c.beyondLoaded)
      w.set(24, 8, 16, BlockId::Wood);
    else
      w.removeNeighbour(1, 0, 0);
    GraphicsBridge bridge;
    const int64_t here = standWestOfTheWall(w, bridge);
    auto frame = [&] {
      MeshTest::startSquareFrame(64, 60, 300);
      bridge.drawWorld();
    };
    for (int k = 0; k < 3; ++k) frame();

    if (c.digTunnel) {
      for (int x = 0; x < 16; ++x) w.set(x, 8, 16, BlockId::Air);
      bridge.updateChunkGraphics(w.centreIndex);
    } else {
      const int64_t arrived = int64_t(w.add(1, 0, 0));
      w.set(24, 8, 16, BlockId::Wood);
      ASSERT_TRUE(bridge.updateChunkGraphics(arrived));
      // The game's next ordering passes (the ring beyond, then the near region) queue it.
      bridge.orderChunks(here);
      bridge.orderChunks(here);
    }
    Chunk* beyond = w.chunkOf(1, 0, 0);
    beyond->framesSinceDrawn = 5;
    frame();
    EXPECT_EQ(beyond->framesSinceDrawn, 0);
  }
}
