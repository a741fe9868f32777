// The world pass drawn for real into a small viewport and read back: a lit wall, the same wall
// in the dark, the sky overhead and the crosshair over the wall; and the release of a chunk's
// GPU buffers once the player is far away.
#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MeshTestWorld.h"
#include "SquareWorldFrame.h"
#include "geometry/BoxMeshBuilders.h"
#include "geometry/LLVertexArray.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/Texture.h"
#include "mechanisms/Mechanism.h"
#include "support/GLTestContext.h"
#include "world/BlockTypes.h"
#include "render/ChunkMesh.h"
#include "render/GraphicsBridge.h"

using namespace Quillmere;
using MeshTest::MeshWorld;

namespace {

constexpr int side = 64;

struct Pixel {
  int r, g, b;
};

// A plain white box, registered with the World by hand; it may take inputs to be wired.
class WhiteBox : public Mechanism {
 public:
  WhiteBox(World& world, const Vertex<3, float>& at, int64_t newId = 99, int inputCount = 0)
      : Mechanism(int64_t(LeverType)), inputCount(inputCount) {
    id = newId;
    position = at;
    world.mechanisms[id] = this;
  }
  int getNumInputs() override { return inputCount; }
  const int inputCount;
  MeshRange draw(LLVertexArray& array) override {
    // Normal (-1, -1, -1): an untextured vertex colour.
    MeshRange r =
        addBoxFaces(array, position, Vertex<3, float>(1.0f, 1.0f, 1.0f),
                    Vertex<4, float>(1.0f, 1.0f, 1.0f, 1.0f), TextureRect(0.0f, 0.0f, 1.0f, 1.0f), false);
    for (int64_t v = r.vertexStart; v < r.vertexStart + r.vertexCount; ++v)
      for (int a = 0; a < 3; ++a) array.accN(int(v))[a] = -1.0f;
    return r;
  }
};

class WorldRendering : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    buildBlockTypes(ORVEL_TEST_STAGED_RESOURCES);
    GraphicsBridge::resourceFolder = std::string(ORVEL_TEST_STAGED_RESOURCES) + "../Quillmere/Resources/";
    world.reset(new MeshWorld(1));
    bridge.reset(new GraphicsBridge());
    // A stone wall across the centre chunk at x = 10, the player 6 blocks in front of it.
    for (int y = -16; y < 32; ++y)
      for (int z = -32; z < 64; ++z) world->set(10, y, z, BlockId::Stone);
    RenderView& v = bridge->view;
    v.hasPlayer = true;
    v.chunkDrawRadius = 2;
    v.streamingRadius = 10;
    v.position = {float(world->absX(4)), float(world->absY(8)), float(world->absZ(16))};
    v.eye = v.position;
    v.facing = {1, 0, 0};
    v.up = {0, 0, 1};
    v.height = 0;
  }
  void TearDown() override {
    bridge.reset();
    world.reset();
    GraphicsBridge::resourceFolder.clear();
    GLTest::TearDown();
  }

  void buildAll() {
    for (int64_t i = 0; i < int64_t(world->world.chunks.size()); ++i)
      if (world->world.chunks[size_t(i)]) bridge->updateChunkGraphics(i);
    bridge->orderChunks(world->centreIndex);
  }

  // The whole picture of the world pass followed by what the game draws over it.
  std::vector<unsigned char> drawPicture(const std::function<void()>& over = nullptr) {
    MeshTest::startSquareFrame(side, 60, 200);
    bridge->drawWorld();
    if (over) over();
    std::vector<unsigned char> rgba(size_t(4 * side * side));
    glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glEnable(GL_DEPTH_TEST);
    return rgba;
  }
  // Pixels at least `by` darker (in red) in the second picture than in the first.
  static int darkened(const std::vector<unsigned char>& before, const std::vector<unsigned char>& after,
                      int by = 40) {
    int n = 0;
    for (size_t i = 0; i < before.size(); i += 4)
      if (int(before[i]) - int(after[i]) >= by) ++n;
    return n;
  }

  Pixel drawAndRead(int x = side / 2, int y = side / 2, bool crosshair = false) {
    MeshTest::startSquareFrame(side, 60, 200);
    bridge->drawWorld();
    if (crosshair) bridge->drawCrosshair(0.3f);
    unsigned char p[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    glEnable(GL_DEPTH_TEST);
    return {p[0], p[1], p[2]};
  }

  std::unique_ptr<MeshWorld> world;
  std::unique_ptr<GraphicsBridge> bridge;
};

}  // namespace

TEST_F(WorldRendering, ShadersCompileAndTheDigOverlayImagesLoadInOrder) {
  ASSERT_TRUE(bridge->worldShader && bridge->mechanismShader && bridge->skyboxShader);
  EXPECT_TRUE(bridge->worldShader->isValid()) << bridge->worldShader->failureLog;
  EXPECT_TRUE(bridge->mechanismShader->isValid()) << bridge->mechanismShader->failureLog;
  EXPECT_TRUE(bridge->skyboxShader->isValid()) << bridge->skyboxShader->failureLog;
  ASSERT_EQ(GraphicsBridge::deconstructionTextures.size(), 10u);
  EXPECT_NE(GraphicsBridge::deconstructionTextures.front()->path.find("crack0.png"), std::string::npos);
  EXPECT_NE(GraphicsBridge::deconstructionTextures.back()->path.find("crack9.png"), std::string::npos);
  // A second renderer shares the images of the first.
  GraphicsBridge second;
  EXPECT_EQ(GraphicsBridge::deconstructionTextures.size(), 10u);
}

TEST_F(WorldRendering, LitWallIsBrightDarkWallIsDarkAndTheSkyIsBlue) {
  buildAll();
  const Pixel lit = drawAndRead();
  EXPECT_GT(lit.r, 50);
  EXPECT_LT(std::abs(lit.r - lit.b), 40);

  world->fillLight(0, 0);
  for (int y = -16; y < 32; ++y)
    for (int z = -32; z < 64; ++z) world->set(10, y, z, BlockId::Stone);
  for (Chunk* c : world->world.chunks) c->flags |= ChunkFlags::Recolour;
  buildAll();
  const Pixel dark = drawAndRead();
  EXPECT_LT(dark.r, 25);
  EXPECT_LT(dark.g, 25);

  bridge->view.facing = {0, 0, 1};
  bridge->view.up = {1, 0, 0};
  const Pixel sky = drawAndRead();
  EXPECT_GT(sky.b, sky.r + 40);
}

TEST_F(WorldRendering, CrosshairShowsOverTheWallAndOutlinesDrawWithoutErrors) {
  buildAll();
  world->fillLight(0, 0);
  for (Chunk* c : world->world.chunks) c->flags |= ChunkFlags::Recolour;
  buildAll();
  for (int dx : {10, -10}) {
    const Pixel arm = drawAndRead(side / 2 + dx, side / 2, true);
    EXPECT_GT(arm.r, 120) << dx;
  }
  const Pixel up = drawAndRead(side / 2, side / 2 + 10, true);
  EXPECT_GT(up.r, 120);
  const Pixel gap = drawAndRead(side / 2, side / 2, true);
  EXPECT_LT(gap.r, 40);
  bridge->drawBlockOutline(world->absX(10), world->absY(8), world->absZ(16), true, 0.5f);
  bridge->drawBlockOutline(world->absX(10), world->absY(8), world->absZ(16), true, 7.0f);
  bridge->drawBlockOutline(12345, 0, true, 0.5f);
}

// The crosshair keeps its share of the picture whatever the view angle: as many pixels lit at one
// degree and at 179 as at 45.
TEST_F(WorldRendering, TheCrosshairKeepsItsSizeAtEveryViewAngle) {
  auto litPixels = [&](double angle) {
    MeshTest::startSquareFrame(side, angle, 200);
    bridge->drawCrosshair(0.3f);
    std::vector<unsigned char> rgba(size_t(4 * side * side));
    glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glEnable(GL_DEPTH_TEST);
    int n = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) n += rgba[i] > 100 ? 1 : 0;
    return n;
  };
  const int usual = litPixels(45);
  EXPECT_GT(usual, 100);
  EXPECT_LT(usual, side * side / 4);
  for (double angle : {1.0, 10.0, 90.0, 179.0}) EXPECT_NEAR(litPixels(angle), usual, usual / 10) << angle;
}

// However narrow the view, the chunk it looks into is drawn: here a dirt wall is seen from 23
// blocks back, along a line that passes its chunk's middle and every corner by more than the view
// angle. Far from the fog, the dirt shows brown; the sky and the fog behind it would be grey or blue.
TEST_F(WorldRendering, ANarrowViewStillDrawsTheWallItLooksAt) {
  for (int y = -16; y < 32; ++y)
    for (int z = -32; z < 64; ++z) world->set(10, y, z, BlockId::Dirt);
  RenderView& v = bridge->view;
  v.chunkDrawRadius = 8;
  v.position = {float(world->absX(-15)), float(world->absY(8)), float(world->absZ(8))};
  v.eye = v.position;
  buildAll();
  for (float angle : {1.0f, 5.0f, 10.0f, 45.0f}) {
    v.viewAngle = angle;
    MeshTest::startSquareFrame(side, angle, 200);
    bridge->drawWorld();
    unsigned char p[4] = {0, 0, 0, 0};
    glReadPixels(side / 2, side / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    glEnable(GL_DEPTH_TEST);
    EXPECT_GT(int(p[0]) - int(p[2]), 30) << angle;
  }
}

// Over the lit wall: the outline of the block the player aims at, the pulsing outline of an aimed
// mechanism and the wire into a mechanism's input each darken the pixels they cross.
TEST_F(WorldRendering, BlockOutlinesMechanismOutlinesAndWiresShowOverTheWall) {
  buildAll();
  const std::vector<unsigned char> wall = drawPicture();
  const std::vector<unsigned char> aimed = drawPicture(
      [&] { bridge->drawBlockOutline(world->absX(10), world->absY(8), world->absZ(16), false, 0.0f); });
  // The block's face a sixth of the view across, framed by lines five pixels wide.
  EXPECT_GT(darkened(wall, aimed), 40);
  EXPECT_LT(darkened(wall, aimed), side * side / 4);

  const RenderView& v = bridge->view;
  WhiteBox box(world->world, Vertex<3, float>(v.eye.x + 3, v.eye.y, v.eye.z));
  bridge->updateMechanismGraphics();
  // The pulse at its darkest.
  bridge->frameCount = 94;
  const std::vector<unsigned char> plain = drawPicture();
  const std::vector<unsigned char> outlined = drawPicture([&] { bridge->drawMechanismOutline(&box); });
  EXPECT_GT(darkened(plain, outlined), 60);
  bridge->releaseMechanism(&box);
  world->world.mechanisms.clear();

  // Two boxes left and right of the view's middle, the right one wired into the left one's
  // input: the wire crosses the middle of the picture.
  WhiteBox left(world->world, Vertex<3, float>(v.eye.x + 5, v.eye.y + 1.5f, v.eye.z), 7, 1);
  WhiteBox right(world->world, Vertex<3, float>(v.eye.x + 5, v.eye.y - 1.5f, v.eye.z), 8);
  left.inputs[0] = right.id;
  bridge->updateMechanismGraphics();
  const std::vector<unsigned char> unwired = drawPicture();
  const std::vector<unsigned char> wired = drawPicture([&] { bridge->drawMechanismWires(&left); });
  const size_t middle = size_t(4 * ((side / 2) * side + side / 2));
  EXPECT_GE(int(unwired[middle]) - int(wired[middle]), 40);
  EXPECT_GT(darkened(unwired, wired), 20);
  bridge->releaseMechanism(&left);
  bridge->releaseMechanism(&right);
  world->world.mechanisms.clear();
}

TEST_F(WorldRendering, DrawnChunksBecomeResidentAndLoseTheirBuffersWhenLeftBehind) {
  buildAll();
  ChunkMesh* mesh = bridge->chunkMeshes[world->centreIndex].get();
  ASSERT_NE(mesh, nullptr);
  // Until its first draw a mesh lives in memory, exactly as large as its vertices.
  EXPECT_FALSE(mesh->isResident());
  EXPECT_EQ(mesh->localBytes(), size_t(mesh->vertexCount()) * ChunkMesh::bytesPerVertex);
  const Pixel before = drawAndRead();
  Chunk& centre = world->centre();
  EXPECT_TRUE(mesh->isResident());
  EXPECT_FALSE(mesh->hasLocalCopy());
  EXPECT_EQ(mesh->bufferBytes(), size_t(mesh->vertexCount()) * ChunkMesh::bytesPerVertex);
  EXPECT_TRUE(centre.flags & ChunkFlags::Resident);
  EXPECT_EQ(centre.framesSinceDrawn, 0);

  // A rebuild of a resident chunk goes straight to its buffer.
  centre.flags |= ChunkFlags::Rebuild;
  ASSERT_TRUE(bridge->updateChunkGraphics(world->centreIndex));
  EXPECT_TRUE(mesh->isResident());
  EXPECT_FALSE(mesh->hasLocalCopy());

  bridge->evictChunkMeshes();
  EXPECT_TRUE(mesh->isResident());
  centre.framesSinceDrawn = 100;
  const Float3 home = bridge->view.position;
  bridge->view.position.x += 1000;
  bridge->evictChunkMeshes();
  EXPECT_FALSE(mesh->isResident());
  EXPECT_FALSE(centre.flags & ChunkFlags::Resident);
  EXPECT_EQ(bridge->chunkMeshes[world->centreIndex].get(), mesh);
  // The vertices were read back, so the mesh draws the same wall again without a rebuild.
  EXPECT_EQ(mesh->localBytes(), size_t(mesh->vertexCount()) * ChunkMesh::bytesPerVertex);
  bridge->view.position = home;
  const Pixel after = drawAndRead();
  EXPECT_EQ(after.r, before.r);
  EXPECT_EQ(after.g, before.g);
  EXPECT_EQ(after.b, before.b);
  EXPECT_TRUE(mesh->isResident());
}

TEST_F(WorldRendering, CopiesLeftWaitingArePackedAndDrawTheSamePicture) {
  buildAll();
  std::map<int64_t, std::vector<float>> built;
  for (auto& entry : bridge->chunkMeshes) built[entry.first] = entry.second->localVertices();
  const std::vector<unsigned char> fromBuilt = drawPicture();

  // Built again while no chunk is resident, then left undrawn for rounds of eviction.
  for (auto& entry : bridge->chunkMeshes) {
    world->world.chunks[size_t(entry.first)]->flags &= uint16_t(~ChunkFlags::Resident);
    ASSERT_TRUE(bridge->updateChunkGraphics(entry.first));
    ASSERT_FALSE(entry.second->isResident());
  }
  bridge->evictChunkMeshes();
  for (auto& entry : bridge->chunkMeshes) EXPECT_FALSE(entry.second->isPacked()) << "a round to be drawn first";
  const size_t rounds = 2 + bridge->chunkMeshes.size() / GraphicsBridge::packsPerEvictionRound;
  for (size_t i = 0; i < rounds; ++i) bridge->evictChunkMeshes();
  size_t packed = 0;
  for (auto& entry : bridge->chunkMeshes) {
    const ChunkMesh& mesh = *entry.second;
    if (mesh.vertexCount() == 0) continue;
    EXPECT_TRUE(mesh.isPacked()) << entry.first;
    EXPECT_LT(mesh.localBytes(), size_t(mesh.vertexCount()) * ChunkMesh::bytesPerVertex / 2) << entry.first;
    EXPECT_EQ(mesh.localVertices(), built[entry.first]) << entry.first;
    ++packed;
  }
  EXPECT_GT(packed, 0u);
  EXPECT_EQ(drawPicture(), fromBuilt);
  for (auto& entry : bridge->chunkMeshes) EXPECT_FALSE(entry.second->hasLocalCopy()) << "uploaded and dropped";
}

TEST_F(WorldRendering, MechanismsDrawInFrontOfTheWall) {
  world->fillLight(0, 0);
  for (Chunk* c : world->world.chunks) c->flags |= ChunkFlags::Recolour;
  buildAll();
  const RenderView& v = bridge->view;
  WhiteBox box(world->world, Vertex<3, float>(v.eye.x + 3, v.eye.y, v.eye.z));
  bridge->updateMechanismGraphics();
  const Pixel p = drawAndRead();
  EXPECT_GT(p.r, 200);
  EXPECT_GT(p.b, 200);
  bridge->releaseMechanism(&box);
  world->world.mechanisms.clear();
  bridge->updateMechanismGraphics();
  EXPECT_LT(drawAndRead().r, 40);
}
