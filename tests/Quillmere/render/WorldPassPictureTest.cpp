// The frame the world pass draws, pixel for pixel: a hilly terrain of seven by seven by seven
// chunks with glass, torches, rails and uneven light, seen in several directions in flat and
// smooth light, must give exactly the pictures stored beside this test (rendered by the renderer
// that drew one call per chunk, without view-volume culling, from 40-byte vertices).
#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MeshTestWorld.h"
#include "SquareWorldFrame.h"
#include "graphics/OrvelImage.h"
#include "support/GLTestContext.h"
#include "world/BlockTypes.h"
#include "render/GraphicsBridge.h"

using namespace Quillmere;
using MeshTest::MeshWorld;

namespace {

constexpr int side = 64;
const std::string fixtureFolder = std::string(ORVEL_TEST_SOURCE_DIR) + "/tests/Quillmere/render/fixtures/";

int groundHeight(int x, int y) {
  return 8 + int(std::lround(6 * std::sin(x * 0.21) + 5 * std::cos(y * 0.17)));
}

// Terrain over the whole loaded region, with light that varies from cell to cell and reaches
// above 15 in places, so that every brightness path shows.
void buildTerrain(MeshWorld& w) {
  for (int x = -48; x < 64; ++x)
    for (int y = -48; y < 64; ++y) {
      const int h = groundHeight(x, y);
      const bool pillar = (x * 31 + y * 17 + 4000) % 23 == 0;
      for (int z = -96; z < 128; ++z) {
        uint8_t type = BlockId::Air;
        if (z < h - 3)
          type = BlockId::Stone;
        else if (z < h)
          type = BlockId::Dirt;
        else if (z == h)
          type = BlockId::Grass;
        else if (pillar && z <= h + 4)
          type = (x + y) % 2 ? BlockId::Glass : BlockId::Wood;
        if (type != BlockId::Air) w.set(x, y, z, type);
        if (type == BlockId::Air || type == BlockId::Glass) {
          const int sky = z > h + 2 ? 15 : 9 + ((x * 3 + y * 5 + z) & 7) % 7;
          const int source = ((x * 5 + y * 3 + z * 7) & 31) % 25;
          w.setLight(x, y, z, sky, source);
        }
      }
      if ((x * 11 + y * 7 + 4000) % 19 == 0) w.cover(x, y, h, 5, BlockId::Torch);
      if ((x * 13 + y * 5 + 4000) % 29 == 0) w.cover(x, y, h, 5, BlockId::Rail);
      if ((x * 7 + y * 3 + 4000) % 31 == 0 && x > -48 && x < 63) w.cover(x, y, h, 2, BlockId::Torch);
    }
}

struct View {
  const char* name;
  float fx, fy, fz;
  bool smooth;
};

const View views[] = {
    {"east", 1.0f, 0.1f, -0.35f, false},  {"north-west", -0.6f, 0.8f, -0.2f, false},
    {"south", 0.05f, -1.0f, -0.6f, false}, {"west-far", -1.0f, -0.15f, -0.05f, false},
    {"east-smooth", 1.0f, 0.1f, -0.35f, true}, {"down-smooth", 0.3f, 0.2f, -1.0f, true},
};

class WorldPassPicture : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    buildBlockTypes(ORVEL_TEST_STAGED_RESOURCES);
    GraphicsBridge::resourceFolder = std::string(ORVEL_TEST_STAGED_RESOURCES) + "../Quillmere/Resources/";
    world.reset(new MeshWorld(3));
    buildTerrain(*world);
    bridge.reset(new GraphicsBridge());
    RenderView& v = bridge->view;
    v.hasPlayer = true;
    v.chunkDrawRadius = 3;
    v.streamingRadius = 11;
    v.viewAngle = 45;
    v.position = {float(world->absX(4)) + 0.5f, float(world->absY(8)) + 0.5f,
                  float(world->absZ(groundHeight(4, 8) + 7))};
    v.eye = v.position;
    v.up = {0, 0, 1};
    v.height = 1.8f;
  }
  void TearDown() override {
    bridge.reset();
    world.reset();
    GraphicsBridge::resourceFolder.clear();
    GLTest::TearDown();
  }

  void buildAll(bool smooth) {
    bridge->smoothLighting = smooth;
    for (int64_t i = 0; i < int64_t(world->world.chunks.size()); ++i)
      if (Chunk* c = world->world.chunks[size_t(i)]) {
        c->flags |= ChunkFlags::Rebuild;
        bridge->updateChunkGraphics(i);
      }
    bridge->orderChunks(world->centreIndex);
  }

  std::vector<unsigned char> draw(const View& view) {
    RenderView& v = bridge->view;
    v.facing = {view.fx, view.fy, view.fz};
    // The camera keeps its last position unless it moved; each view starts from the same eye.
    return MeshTest::drawSquareWorldFrame(*bridge, side);
  }

  std::unique_ptr<MeshWorld> world;
  std::unique_ptr<GraphicsBridge> bridge;
};

}  // namespace

TEST_F(WorldPassPicture, EveryViewMatchesTheStoredPicture) {
  for (bool smooth : {false, true}) {
    buildAll(smooth);
    for (const View& view : views) {
      if (view.smooth != smooth) continue;
      const std::vector<unsigned char> pixels = draw(view);
      const std::string path = fixtureFolder + "world-pass-" + view.name + ".png";
      OrvelImage reference(path);
      ASSERT_TRUE(reference.load()) << path;
      ASSERT_EQ(reference.width, side);
      ASSERT_EQ(reference.height, side);
      int differing = 0;
      // Both buffers hold the rows bottom first, as OpenGL reads them.
      for (size_t i = 0; i < pixels.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
          if (reference.image_data[i + c] != pixels[i + c]) {
            ++differing;
            break;
          }
      if (differing) {
        OrvelImage actual(side, side, new unsigned char[pixels.size()]);
        std::copy(pixels.begin(), pixels.end(), actual.image_data);
        actual.save("/tmp/world-pass-" + std::string(view.name) + "-actual.png");
      }
      EXPECT_EQ(differing, 0) << view.name << " (the picture drawn is in /tmp)";
    }
  }
}
