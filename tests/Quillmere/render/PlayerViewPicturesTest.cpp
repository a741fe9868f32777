// What a player sees of constructions and doors, drawn by the world pass and read back: every face
// of a construction block shows its block's picture, and an open door seen close up shows its own,
// lit as the cell it stands in, in a world millions of blocks out as the game's is.
#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "MeshTestWorld.h"
#include "SquareWorldFrame.h"
#include "Quillmere/physics/PhysicsFixtures.h"
#include "mechanisms/Door.h"
#include "physics/Construction.h"
#include "physics/MachinaPhysici.h"
#include "support/GLTestContext.h"
#include "world/BlockTypes.h"
#include "render/GraphicsBridge.h"

using namespace Quillmere;
using MeshTest::MeshWorld;

namespace {

constexpr int side = 64;

struct Pixel {
  int r, g, b;
  bool pureWhite() const { return r >= 250 && g >= 250 && b >= 250; }
};

class PlayerView : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    buildBlockTypes(ORVEL_TEST_STAGED_RESOURCES);
    GraphicsBridge::resourceFolder = std::string(ORVEL_TEST_STAGED_RESOURCES) + "../Quillmere/Resources/";
  }
  void TearDown() override {
    if (world) {
      world->world.mechanisms.clear();
      world->world.constructions.clear();
    }
    bridge.reset();
    world.reset();
    GraphicsBridge::resourceFolder.clear();
    GLTest::TearDown();
  }

  void makeWorld(MeshWorld* w) {
    world.reset(w);
    bridge.reset(new GraphicsBridge());
    RenderView& v = bridge->view;
    v.hasPlayer = true;
    v.chunkDrawRadius = 2;
    v.streamingRadius = 10;
    v.height = 0;
  }
  // The eye at a point of the physics frame.
  void look(const Float3& eye, const Float3& facing, const Float3& up) {
    RenderView& v = bridge->view;
    v.position = eye;
    v.eye = eye;
    v.facing = facing;
    v.up = up;
    for (int64_t i = 0; i < int64_t(world->world.chunks.size()); ++i)
      if (world->world.chunks[size_t(i)]) bridge->updateChunkGraphics(i);
    bridge->orderChunks(world->centreIndex);
  }
  // The middle of the picture, as the game draws a frame: meshes renewed, then the world pass.
  Pixel drawAndRead() {
    MeshTest::startSquareFrame(side, 70, 200);
    bridge->updateMechanismGraphics();
    bridge->updateConstructionGraphics();
    bridge->drawWorld();
    unsigned char p[4] = {0, 0, 0, 0};
    glReadPixels(side / 2, side / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    glEnable(GL_DEPTH_TEST);
    return {p[0], p[1], p[2]};
  }

  std::unique_ptr<MeshWorld> world;
  std::unique_ptr<GraphicsBridge> bridge;
};

}  // namespace

// Test Block and Stone have only a side picture, Wood no bottom one: those faces show the side
// picture (the face's middle shows the picture's middle, so it matches the side's pixel), and
// Grass shows its own three.
TEST_F(PlayerView, EveryFaceOfAConstructionBlockShowsItsBlocksPicture) {
  makeWorld(new MeshWorld(1));
  const Float3 block{float(world->absX(8)) + 0.5f, float(world->absY(8)) + 0.5f, float(world->absZ(16)) + 0.5f};
  const float away = 2.5f;
  struct View {
    const char* name;
    Float3 eye, facing, up;
  };
  const View side{"side", {block.x - away, block.y, block.z}, {1, 0, 0}, {0, 0, 1}};
  const View top{"top", {block.x, block.y, block.z + away}, {0, 0, -1}, {1, 0, 0}};
  const View bottom{"bottom", {block.x, block.y, block.z - away}, {0, 0, 1}, {1, 0, 0}};
  const struct {
    uint8_t type;
    bool ownTop, ownBottom;
  } cases[] = {{BlockId::TestBlock, false, false},
               {BlockId::Stone, false, false},
               {BlockId::Wood, true, false},
               {BlockId::Grass, true, true}};
  for (const auto& c : cases) {
    Construction construction(Vertex<3, float>(block.x, block.y, block.z));
    world->world.constructions[construction.id] = &construction;
    construction.addBlock(c.type, 0, 0, 0);
    look(side.eye, side.facing, side.up);
    const Pixel sidePixel = drawAndRead();
    EXPECT_FALSE(sidePixel.pureWhite()) << int(c.type);
    for (const View* v : {&top, &bottom}) {
      look(v->eye, v->facing, v->up);
      const Pixel p = drawAndRead();
      EXPECT_FALSE(p.pureWhite()) << int(c.type) << " " << v->name;
      const bool own = v == &top ? c.ownTop : c.ownBottom;
      if (!own) {
        EXPECT_NEAR(p.r, sidePixel.r, 24) << int(c.type) << " " << v->name;
        EXPECT_NEAR(p.g, sidePixel.g, 24) << int(c.type) << " " << v->name;
        EXPECT_NEAR(p.b, sidePixel.b, 24) << int(c.type) << " " << v->name;
      }
    }
    world->world.constructions.clear();
  }
}

// A door between two stone walls, in a world where the game puts its players (millions of blocks
// out, the physics frame's origin off the block grid), opening into a dark room: closed, and open
// with the eye a few tenths from its face, it shows the lit brown of its picture.
TEST_F(PlayerView, AnOpenDoorSeenCloseUpShowsItsPictureLit) {
  makeWorld(new MeshWorld(1, 320008, 320008, 160008));
  PhysicsFixtures::TestReferenceKeeper keeper;
  const int64_t at[3] = {world->absX(5), world->absY(3), world->absZ(10)};
  const double decimal[3] = {0.2, 0.8, 0.45};
  MachinaPhysici physics;
  physics.referenceKeeper = &keeper;
  RenderView& v = bridge->view;
  for (int a = 0; a < 3; ++a) {
    keeper.block[a] = at[a];
    keeper.decimal[a] = decimal[a];
    // As the world loader sets it.
    physics.origin[a] = float(double(at[a]) + decimal[a]);
    v.referenceDecimal[a] = decimal[a];
  }
  v.referenceBlock = Coord3{at[0], at[1], at[2]};
  auto local = [&](int a, double worldCoordinate) {
    return float(worldCoordinate - double(keeper.block[a]) - keeper.decimal[a]);
  };
  auto eyeAt = [&](double x, double y, double z) {
    return Float3{local(0, x), local(1, y), local(2, z)};
  };

  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y) world->set(x, y, 9, BlockId::Stone);
  for (int z = 10; z < 12; ++z) {
    world->set(7, 8, z, BlockId::Stone);
    world->set(9, 8, z, BlockId::Stone);
  }
  // The room the door opens into is dark; the doorway itself has the sky's light.
  for (int y = 9; y < 12; ++y)
    for (int z = 10; z < 12; ++z) world->setLight(8, y, z, 0, 0);
  Door door(world->absX(8), world->absY(8), world->absZ(9), 5);
  door.update();
  const double x = double(world->absX(8)), y = double(world->absY(8)), z = double(world->absZ(11));
  look(eyeAt(x + 0.5, y - 2.0, z), {0, 1, 0}, {0, 0, 1});
  const Pixel closed = drawAndRead();
  EXPECT_GT(closed.r, 70);
  EXPECT_GT(closed.r, closed.b + 30);

  door.activate();
  door.update();
  ASSERT_EQ(door.angleZ, 90.0f) << "open, the panel spans y";
  // The open panel stands a tenth of a block from the wall at x - 1 and as near the room: its
  // light is that of its own cell, the doorway's upper half.
  const Coord3 cell = door.getBlockPosition();
  EXPECT_EQ(cell.x, world->absX(8));
  EXPECT_EQ(cell.y, world->absY(8));
  EXPECT_EQ(cell.z, world->absZ(11));
  for (double distance : {0.35, 0.7, 1.5}) {
    look(eyeAt(x + 0.16 + distance, y + 0.9, z), {-1, 0, 0}, {0, 0, 1});
    const Pixel open = drawAndRead();
    EXPECT_GT(open.r, 70) << distance;
    EXPECT_GT(open.r, open.b + 30) << distance;
  }
}
