// Mechanism and construction meshes in the renderer's shared arrays: which array a mechanism
// goes to, its range found again and released, mechanisms carried by their construction, and
// mechanisms that leave the World without being released.
#include <gtest/gtest.h>

#include <memory>

#include "MeshTestWorld.h"
#include "geometry/BoxMeshBuilders.h"
#include "geometry/LLVertexArray.h"
#include "mechanisms/Mechanism.h"
#include "physics/Construction.h"
#include "render/GraphicsBridge.h"

using namespace Quillmere;
using MeshTest::MeshWorld;

namespace {

// A unit box at the mechanism's position, registered with the World by hand.
class BoxMechanism : public Mechanism {
 public:
  // Registers itself in world.mechanisms under the given id, so the bridge finds it on its next
  // pass; each test clears that map before this stack object dies. The FreeBody flag is what sends
  // its mesh to the free-body array instead of the mechanism array.
  BoxMechanism(World& world, int64_t newId, bool freeBody) : Mechanism(int64_t(LeverType)) {
    id = newId;
    if (freeBody) flags |= FreeBody;
    world.mechanisms[id] = this;
  }
  MeshRange draw(LLVertexArray& array) override {
    // Counts calls so a test can see how many times the bridge rebuilt this mesh.
    ++draws;
    return addBoxFaces(array, position, Vertex<3, float>(1.0f, 1.0f, 1.0f),
                       Vertex<4, float>(1.0f, 1.0f, 1.0f, 1.0f), TextureRect(0.0f, 0.0f, 1.0f, 1.0f), false);
  }
  int draws = 0;
};

class MechanismMeshes : public ::testing::Test {
 protected:
  MeshWorld w{0};
  GraphicsBridge bridge{GraphicsBridge::NoGraphics()};
};

}  // namespace

TEST_F(MechanismMeshes, EachKindGoesToItsOwnArrayAndIsFoundAgain) {
  BoxMechanism lever(w.world, 7, false), cube(w.world, 8, true);
  LLVertexArray* array = nullptr;
  MeshRange range;
  // Nothing has been drawn yet, so the lookup reports no array at all.
  bridge.getMechanismMesh(&lever, array, range);
  EXPECT_EQ(array, nullptr);

  bridge.update(1);
  bridge.updateMechanismGraphics();
  // update(1) draws the lever once and the explicit updateMechanismGraphics call draws it again,
  // giving two.
  EXPECT_EQ(lever.draws, 2);
  bridge.getMechanismMesh(&lever, array, range);
  EXPECT_EQ(array, bridge.mechanismMesh.get());
  EXPECT_EQ(range.indexCount, 24);
  bridge.getMechanismMesh(&cube, array, range);
  EXPECT_EQ(array, bridge.freeBodyMesh.get());
  // One range in each map: the plain lever lands in the mechanism ranges and the free-body cube in
  // the free-body ones.
  EXPECT_EQ(bridge.mechanismRanges.size(), 1u);
  EXPECT_EQ(bridge.freeBodyRanges.size(), 1u);
  // Rebuilt every frame in the space it freed: the array does not grow.
  const int size = bridge.mechanismMesh->activeSize;
  for (int i = 0; i < 5; ++i) bridge.updateMechanismGraphics();
  EXPECT_EQ(bridge.mechanismMesh->activeSize, size);
  // Empties the map before the stack mechanisms are destroyed, so the World keeps no pointer to
  // them.
  w.world.mechanisms.clear();
}

TEST_F(MechanismMeshes, ReleasedMechanismCollapsesToNothing) {
  BoxMechanism lever(w.world, 7, false);
  bridge.updateMechanismGraphics();
  LLVertexArray* array = nullptr;
  MeshRange range;
  bridge.getMechanismMesh(&lever, array, range);
  ASSERT_NE(array, nullptr);
  bridge.releaseMechanism(&lever);
  // Release keeps the range's place in the array but zeroes every index in it, so the box draws as
  // nothing.
  for (int64_t i = range.indexStart; i < range.indexStart + range.indexCount; ++i)
    EXPECT_EQ(array->indexData[size_t(i)], 0u);
  bridge.getMechanismMesh(&lever, array, range);
  EXPECT_EQ(array, nullptr);
  bridge.releaseMechanism(&lever);  // nothing left to release
  w.world.mechanisms.clear();
}

TEST_F(MechanismMeshes, MechanismLeavingTheWorldUnreleasedIsDroppedAtTheNextUpdate) {
  BoxMechanism lever(w.world, 7, false);
  bridge.updateMechanismGraphics();
  // Drops the lever from the World without calling releaseMechanism; the next update has to notice
  // this and free its range itself.
  w.world.mechanisms.clear();
  bridge.updateMechanismGraphics();
  EXPECT_TRUE(bridge.mechanismRanges.empty());
}

TEST_F(MechanismMeshes, MechanismOnAConstructionFollowsTheConstructionsBody) {
  std::unique_ptr<Construction> raft(new Construction(Vertex<3, float>(10.0f, 20.0f, 30.0f)));
  w.world.constructions[raft->id] = raft.get();
  BoxMechanism lever(w.world, 7, false);
  lever.constructionId = raft->id;
  // The position is read relative to the construction: with the raft at (10, 20, 30) and the lever
  // at (1, 0, 0), the box should be centred at (11, 20, 30).
  lever.position = Vertex<3, float>(1.0f, 0.0f, 0.0f);
  bridge.updateMechanismGraphics();
  LLVertexArray* array = nullptr;
  MeshRange range;
  bridge.getMechanismMesh(&lever, array, range);
  ASSERT_NE(array, nullptr);
  // The bounds start far outside any vertex, so the first vertex sets both of them.
  float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
  for (int64_t v = range.vertexStart; v < range.vertexStart + range.vertexCount; ++v)
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], array->accV(int(v))[a]);
      high[a] = std::max(high[a], array->accV(int(v))[a]);
    }
  // The box's centre is the midpoint of its lowest and highest vertex on each axis, so x must be
  // 10 + 1 = 11.
  EXPECT_NEAR((low[0] + high[0]) / 2, 11.0f, 1e-4);
  EXPECT_NEAR((low[1] + high[1]) / 2, 20.0f, 1e-4);
  EXPECT_NEAR((low[2] + high[2]) / 2, 30.0f, 1e-4);
  // Unlinks the lever and empties both World maps before the raft and the lever are destroyed.
  lever.constructionId = 0;
  w.world.mechanisms.clear();
  w.world.constructions.clear();
}
