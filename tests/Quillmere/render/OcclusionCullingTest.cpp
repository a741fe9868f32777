// The chunk pass leaves out chunks hidden behind nearer ground without changing the picture: a
// chunk wholly behind a wall is not drawn, one that shows above it is, and every frame of a walk
// past the wall (turning, then rising until the hidden chunk shows) equals, pixel for pixel,
// the frame drawn with every chunk that passes the view tests. The wall stands in an otherwise
// open chunk, so sight passes around it and only the depth of what was drawn can hide the chunk.
#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MeshTestWorld.h"
#include "SquareWorldFrame.h"
#include "render/GraphicsBridge.h"
#include "support/GLTestContext.h"
#include "support/GameGlobals.h"
#include "world/BlockTypes.h"

using namespace Quillmere;
using MeshTest::MeshWorld;

namespace {

constexpr int frameSide = 64;

struct Pose {
  float x, y, z;
  float fx, fy, fz;
};

class OcclusionCulling : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    buildBlockTypes(ORVEL_TEST_STAGED_RESOURCES);
    GraphicsBridge::resourceFolder = std::string(ORVEL_TEST_STAGED_RESOURCES) + "../Quillmere/Resources/";
    world.reset(new MeshWorld(2));
    MeshWorld& w = *world;
    // A stone floor everywhere, and a wall two blocks thick across the whole region, eight
    // blocks high, in the centre chunk east of the camera.
    for (int x = -32; x < 48; ++x)
      for (int y = -32; y < 48; ++y) {
        for (int z = 0; z < 4; ++z) w.set(x, y, z, BlockId::Stone);
        if (x == 4 || x == 5)
          for (int z = 4; z < 12; ++z) w.set(x, y, z, BlockId::Stone);
      }
    // Behind the wall: a low block of wood (in the chunk east of the centre) and, in the chunk
    // north of that, a post tall enough to show above the wall.
    for (int x = 24; x < 27; ++x)
      for (int y = 7; y < 10; ++y)
        for (int z = 4; z < 8; ++z) w.set(x, y, z, BlockId::Wood);
    for (int z = 4; z < 31; ++z) w.set(24, 18, z, BlockId::Wood);
    w.fillLight(15, 0);
    WorldGlobals::makeCurrent(&w.world);
    culled = makeBridge(true);
    reference = makeBridge(false);
  }
  void TearDown() override {
    culled.reset();
    reference.reset();
    world.reset();
    GraphicsBridge::resourceFolder.clear();
    GLTest::TearDown();
  }

  std::unique_ptr<GraphicsBridge> makeBridge(bool cull) {
    std::unique_ptr<GraphicsBridge> bridge(new GraphicsBridge());
    bridge->occlusionCulling = cull;
    RenderView& v = bridge->view;
    v.hasPlayer = true;
    v.chunkDrawRadius = 6;
    v.streamingRadius = 11;
    v.viewAngle = 45;
    v.up = {0, 0, 1};
    v.height = 1.8f;
    for (int64_t i = 0; i < int64_t(world->world.chunks.size()); ++i)
      if (world->world.chunks[size_t(i)]) bridge->updateChunkGraphics(i);
    return bridge;
  }

  // One frame of the bridge from the pose (block coordinates relative to the centre chunk).
  std::vector<unsigned char> draw(GraphicsBridge& bridge, const Pose& pose) {
    RenderView& v = bridge.view;
    v.position = {float(world->absX(0)) + pose.x, float(world->absY(0)) + pose.y, float(world->absZ(0)) + pose.z};
    v.eye = v.position;
    v.facing = {pose.fx, pose.fy, pose.fz};
    const int chunkX = int(std::floor(pose.x / 16));
    bridge.orderChunks(int64_t(world->world.chunkIndex.at(world->chunkOf(chunkX, 0, 0)->key)));
    return MeshTest::drawSquareWorldFrame(bridge, frameSide);
  }

  static int differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int differing = 0;
    for (size_t i = 0; i < a.size(); i += 4)
      if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++differing;
    return differing;
  }

  // Marks the chunk as not drawn for a while; the pass resets the count of a chunk it draws.
  static void forget(Chunk* chunk) { chunk->framesSinceDrawn = 5; }
  static bool drawn(const Chunk* chunk) { return chunk->framesSinceDrawn == 0; }

  std::unique_ptr<MeshWorld> world;
  std::unique_ptr<GraphicsBridge> culled;
  std::unique_ptr<GraphicsBridge> reference;
};

const Pose low{-20.5f, 8.5f, 6.5f, 1.0f, 0.05f, 0.0f};

}  // namespace

TEST_F(OcclusionCulling, AChunkWhollyBehindTheWallIsLeftOutAndOneShowingAboveItIsDrawn) {
  Chunk* hidden = world->chunkOf(1, 0, 0);
  Chunk* showing = world->chunkOf(1, 1, 0);
  // The first frame has seen nothing to test against yet; from the second on, what the last
  // one showed is drawn first.
  for (int frame = 0; frame < 3; ++frame) {
    forget(hidden);
    forget(showing);
    const std::vector<unsigned char> culledFrame = draw(*culled, low);
    if (frame > 0) {
      EXPECT_FALSE(drawn(hidden)) << "frame " << frame;
    }
    EXPECT_TRUE(drawn(showing)) << "frame " << frame;
    forget(hidden);
    const std::vector<unsigned char> full = draw(*reference, low);
    EXPECT_TRUE(drawn(hidden)) << "the reference draws every chunk in view";
    EXPECT_EQ(differingPixels(culledFrame, full), 0) << "frame " << frame;
  }
}

TEST_F(OcclusionCulling, EveryFrameOfAWalkPastTheWallEqualsTheFullPicture) {
  Chunk* hidden = world->chunkOf(1, 0, 0);
  // Turning left and right behind the wall, then rising until the wood behind it shows, then
  // turning away and back again.
  const std::vector<Pose> walk = {
      low,
      {-20.5f, 8.5f, 6.5f, 1.0f, 0.4f, -0.1f},
      {-20.5f, 8.5f, 6.5f, 1.0f, -0.4f, -0.1f},
      {-20.5f, 8.5f, 6.5f, 1.0f, 0.05f, -0.1f},
      {-20.5f, 8.5f, 12.5f, 1.0f, 0.05f, -0.3f},
      {-20.5f, 8.5f, 20.5f, 1.0f, 0.05f, -0.5f},
      {-20.5f, 8.5f, 20.5f, -1.0f, 0.3f, -0.2f},
      {-20.5f, 8.5f, 20.5f, 1.0f, 0.05f, -0.5f},
      {-20.5f, 8.5f, 6.5f, 1.0f, 0.05f, -0.1f},
  };
  bool wasHidden = false, showedUp = false;
  for (size_t i = 0; i < walk.size(); ++i) {
    forget(hidden);
    const std::vector<unsigned char> culledFrame = draw(*culled, walk[i]);
    const bool culledDrew = drawn(hidden);
    forget(hidden);
    const std::vector<unsigned char> full = draw(*reference, walk[i]);
    const bool inView = drawn(hidden);
    if (inView && !culledDrew) wasHidden = true;
    if (wasHidden && culledDrew) showedUp = true;
    EXPECT_EQ(differingPixels(culledFrame, full), 0) << "frame " << i;
  }
  // The walk did take the wood from hidden to shown.
  EXPECT_TRUE(wasHidden);
  EXPECT_TRUE(showedUp);
}
