/*
 * Checks how the physics world gives Mechanism objects Bullet bodies. Movable ones get rigid
 * bodies that fall and sleep, others get entries in fixedMechanisms, and those in a construction
 * become children of its compound shape. The fixture lays a floor at height 10, and box() creates
 * mechanisms owned by placed and adds them with a wake flag and a region flag. TearDown removes
 * each from physics before the base teardown and frees them only after it.
 */
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <gtest/gtest.h>

#include "PhysicsFixtures.h"
#include "mechanisms/Mechanism.h"
#include "mechanisms/MovingPlatform.h"
#include "physics/Construction.h"

using PhysicsFixtures::PhysicsWorldTest;
using Quillmere::Mechanism;

namespace {

class MechanismBodyTest : public PhysicsWorldTest {
 protected:
  void SetUp() override {
    PhysicsWorldTest::SetUp();
    layFloor(10);
  }
  void TearDown() override {
    // Every mechanism leaves the physics world before the world is torn down and before its object
    // is destroyed.
    for (auto& m : placed) physics->removeMechanism(m.get());
    PhysicsWorldTest::TearDown();
    placed.clear();
  }
  Mechanism* box(const Vertex<3, float>& at, int flags, bool awake = true, int regionFlag = 0) {
    placed.push_back(std::make_unique<Mechanism>());
    Mechanism* m = placed.back().get();
    m->flags = flags;
    m->size = Vertex<3, float>(0.8f, 0.8f, 0.8f);
    m->position = at;
    m->regionFlag = regionFlag;
    physics->addMechanism(m, awake);
    return m;
  }
  std::vector<std::unique_ptr<Mechanism>> placed;
};

}  // namespace

// The 0.8 box dropped from 14 lands on the block layer at 10, whose top is 11, and rests with its
// centre at 11 + 0.4 = 11.4, without drifting in x.
TEST_F(MechanismBodyTest, LooseBoxFallsOntoBlockBodiesAndRests) {
  addParkedEntity(Vertex<3, float>(2.5f, 2.5f, 25));
  Mechanism* m = box(Vertex<3, float>(20.5f, 20.5f, 14), Mechanism::Movable);
  frames(240);
  EXPECT_NEAR(m->position[2], 11.4f, 0.05f);
  EXPECT_NEAR(m->position[0], 20.5f, 0.05f);
  EXPECT_LT(m->velocity[2] * m->velocity[2], 0.01f);
  EXPECT_NE(physics->getMechanismBody(m), nullptr);
}

// Added asleep with region flag 1, the box reads flag 0 at once and its body is ISLAND_SLEEPING.
// Removing the block body below must wake it.
TEST_F(MechanismBodyTest, BoxAddedAsleepStaysUntilTouchedAndIsWokenWhenItsGroundIsDug) {
  addParkedEntity(Vertex<3, float>(2.5f, 2.5f, 25));
  Mechanism* m = box(Vertex<3, float>(20.5f, 20.5f, 11.4f), Mechanism::Movable, false, 1);
  EXPECT_EQ(m->regionFlag, 0);
  btRigidBody* body = physics->getMechanismBody(m);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->getActivationState(), ISLAND_SLEEPING);
  frames(30);
  EXPECT_NEAR(m->position[2], 11.4f, 1e-4f) << "no block bodies under it, but it sleeps";

  // The block under it goes: the world wakes mechanisms near the change, and the box falls.
  world->setBlock(20, 20, 10, Quillmere::BlockId::Air);
  physics->removeBlockBody(20, 20, 10);
  EXPECT_NE(body->getActivationState(), ISLAND_SLEEPING);
  frames(60);
  EXPECT_LT(m->position[2], 10.5f);
}

// The box at x 40.5 gets regionFlag 0 on the first update and its body sleeps, so its height stays
// fixed. After chunk (2,1,0) is added and the body woken, the next update sets the flag to 1.
TEST_F(MechanismBodyTest, SleepsWhileItsChunkIsNotLoaded) {
  addParkedEntity(Vertex<3, float>(2.5f, 2.5f, 25));
  Mechanism* m = box(Vertex<3, float>(40.5f, 20.5f, 20), Mechanism::Movable);
  m->regionFlag = 1;
  physics->update(1.0f / 60);
  EXPECT_EQ(m->regionFlag, 0);
  btRigidBody* body = physics->getMechanismBody(m);
  EXPECT_EQ(body->getActivationState(), ISLAND_SLEEPING);
  const float z = m->position[2];
  frames(10);
  EXPECT_EQ(m->position[2], z);

  world->addChunk(new Quillmere::Chunk(2, 1, 0));
  body->activate();
  physics->update(1.0f / 60);
  EXPECT_EQ(m->regionFlag, 1);
  frames(10);
  EXPECT_LT(m->position[2], z) << "awake again, it falls";
}

// Flags 0 give a fixed mechanism that responds to contact. updateMechanism applies the new size
// and a 90 degree angleZ without adding to collisionShapes: half extents become 0.5 and 1.0, and
// the object's x axis maps onto y.
TEST_F(MechanismBodyTest, FixedMechanismTurnsAndResizesWithUpdate) {
  addParkedEntity(Vertex<3, float>(2.5f, 2.5f, 25));
  Mechanism* m = box(Vertex<3, float>(5.5f, 5.5f, 11.5f), 0);
  ASSERT_EQ(physics->fixedMechanisms.size(), 1u);
  btCollisionObject* object = physics->fixedMechanisms[0].object;
  EXPECT_EQ(object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE, 0);
  m->size = Vertex<3, float>(1, 0.2f, 2);
  m->angleZ = 90;
  const size_t shapes = physics->collisionShapes.size();
  physics->updateMechanism(m);
  EXPECT_EQ(physics->collisionShapes.size(), shapes);
  const btBoxShape* shape = static_cast<const btBoxShape*>(object->getCollisionShape());
  const btVector3 half = shape->getHalfExtentsWithMargin();
  EXPECT_NEAR(half.x(), 0.5f, 1e-5f);
  EXPECT_NEAR(half.z(), 1.0f, 1e-5f);
  const btVector3 x = object->getWorldTransform().getBasis() * btVector3(1, 0, 0);
  EXPECT_NEAR(x.y(), 1, 1e-5f);
  EXPECT_NEAR(x.x(), 0, 1e-5f);
}

// Passable sets CF_NO_CONTACT_RESPONSE, so Bullet still reports contacts with the fixed object but
// does not push bodies off it.
TEST_F(MechanismBodyTest, PassableMechanismGetsNoContactResponse) {
  addParkedEntity(Vertex<3, float>(2.5f, 2.5f, 25));
  box(Vertex<3, float>(5.5f, 5.5f, 11.5f), Mechanism::Passable);
  EXPECT_NE(
      physics->fixedMechanisms[0].object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE, 0);
}

// A mechanism with a constructionId becomes a second child of the construction's compound and gets
// no fixed entry. After physics->removeMechanism the compound keeps both children. Updating it to
// mass 300 gives the body mass 400, so the block contributes 100. The construction is removed and
// the map cleared because c lives on the stack and must not be referenced after the test.
TEST_F(MechanismBodyTest, MechanismOfAConstructionIsAChildOfItsBody) {
  addParkedEntity(Vertex<3, float>(2.5f, 2.5f, 25));
  Quillmere::Construction c(Vertex<3, float>(8, 8, 20));
  world->addConstruction(&c, c.id);
  physics->addConstruction(&c);
  c.addBlock(Quillmere::BlockId::TestBlock, 0, 0, 0);
  placed.push_back(std::make_unique<Mechanism>());
  Mechanism* m = placed.back().get();
  m->size = Vertex<3, float>(0.5f, 0.5f, 0.5f);
  m->position = Vertex<3, float>(1, 0, 0);
  m->mass = 100;
  m->constructionId = c.id;
  c.addMechanism(m);
  ASSERT_EQ(c.compoundShape->getNumChildShapes(), 2);
  // Equal masses at 0 and 1: the centre lies halfway, and the mechanism's local position follows.
  EXPECT_NEAR(m->position[0], 0.5f, 1e-5f);
  EXPECT_NEAR(c.getItemPosition(1)[0], 0.5f, 1e-5f);
  EXPECT_EQ(physics->fixedMechanisms.size(), 0u);

  physics->removeMechanism(m);
  EXPECT_EQ(c.compoundShape->getNumChildShapes(), 2) << "the item leaves with the construction's item";
  m->size = Vertex<3, float>(0.5f, 0.5f, 0.5f);
  m->mass = 300;
  physics->updateMechanism(m);
  EXPECT_NEAR(1 / physics->getConstructionBody(&c)->getInvMass(), 400, 1e-2);
  c.removeMechanism(1);
  EXPECT_EQ(c.items.size(), 1u);
  physics->removeConstruction(&c);
  world->constructions.clear();
}

// The platform ties a slider joint to its own body on its first sub-step; taking the body out of
// the world must let go of the joint first, or the joint is left pointing at freed memory.
TEST_F(MechanismBodyTest, RemovingAPlatformLetsGoOfItsSliderBeforeItsBodyIsFreed) {
  addParkedEntity(Vertex<3, float>(2.5f, 2.5f, 25));
  auto platform = std::make_unique<Quillmere::MovingPlatform>();
  platform->position = Vertex<3, float>(20.5f, 20.5f, 12);
  physics->addMechanism(platform.get(), true);
  // Three frames are enough for the platform's first sub-step, which creates the slider checked
  // below.
  frames(3);
  ASSERT_NE(platform->slider, nullptr);
  physics->removeMechanism(platform.get());
  EXPECT_EQ(platform->slider, nullptr);
  EXPECT_EQ(physics->getMechanismBody(platform.get()), nullptr);
  // Stepping on after removal checks the world no longer reaches the platform's body or joint.
  frames(3);
}
