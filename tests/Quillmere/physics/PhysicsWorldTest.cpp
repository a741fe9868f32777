#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <gtest/gtest.h>

#include <set>

#include "PhysicsFixtures.h"
#include "mechanisms/Mechanism.h"
#include "physics/BlockEntity.h"
#include "physics/Character.h"

using PhysicsFixtures::PhysicsWorldTest;
using Quillmere::GameEntity;

namespace {

int64_t bodiesInCache(const Quillmere::MachinaPhysici& p, int64_t x, int64_t y, int64_t z) {
  int64_t n = 0;
  for (const auto& r : p.blockBodies) n += (r.x == x && r.y == y && r.z == z) ? 1 : 0;
  return n;
}

}  // namespace

TEST_F(PhysicsWorldTest, EntityFallsOntoBlockBodiesAndStands) {
  layFloor(10);
  GameEntity* e = addEntity(Vertex<3, float>(8.5f, 8.5f, 14));
  frames(180);
  // Floor top at 11; the capsule's centre rests half its height above it.
  EXPECT_NEAR(e->position[2], 11 + 0.9f, 0.05f);
  EXPECT_NEAR(e->position[0], 8.5f, 1e-3f);
  EXPECT_TRUE(e->onGround);
  EXPECT_EQ(e->groundConstructionId, 0);
  EXPECT_NEAR(e->velocity[2], 0, 0.05f);
}

TEST_F(PhysicsWorldTest, EntityInTheAirIsNotOnGround) {
  layFloor(0);
  GameEntity* e = addParkedEntity(Vertex<3, float>(8.5f, 8.5f, 10));
  frames(3);
  EXPECT_FALSE(e->onGround) << "the sensor overlaps only its own capsule";
}

TEST_F(PhysicsWorldTest, CapsuleAndSensorTakeTheirSizesFromTheEntity) {
  GameEntity* e = addParkedEntity(Vertex<3, float>(8, 8, 10));
  const auto& r = *physics->gameEntities.front();
  EXPECT_NEAR(r.capsule->getRadius(), 0.25f, 1e-6f);
  EXPECT_NEAR(r.capsule->getHalfHeight() * 2, 1.31f, 1e-5f);
  frames(1);
  const btBoxShape* sensor = static_cast<const btBoxShape*>(r.footSensor->getCollisionShape());
  const btVector3 half = sensor->getHalfExtentsWithMargin();
  EXPECT_NEAR(half.x(), 0.05f, 1e-5f);
  EXPECT_NEAR(half.z(), 0.18f, 1e-5f);
  EXPECT_NEAR(r.footSensor->getWorldTransform().getOrigin().z(), e->position[2] - 1.0f, 1e-4f);
}

TEST_F(PhysicsWorldTest, BlockBodiesCoverSolidBlocksAroundTheEntity) {
  layFloor(5);
  world->setBlock(9, 9, 6, Quillmere::BlockId::Glass);
  world->setBlock(9, 10, 6, Quillmere::BlockId::Air);
  addParkedEntity(Vertex<3, float>(8.5f, 8.5f, 8.5f));
  // Blocks 4..12 in x and y, 4..12 in z around block (8, 8, 8): the floor layer and the glass.
  EXPECT_EQ(physics->blockBodies.size(), 81u + 1u);
  EXPECT_EQ(physics->blockBodyKeys.size(), physics->blockBodies.size());
  EXPECT_EQ(bodiesInCache(*physics, 9, 9, 6), 1);
  EXPECT_EQ(bodiesInCache(*physics, 3, 8, 5), 0) << "outside the 9 x 9 x 9 cube";
  // A body sits at its block's centre in the physics frame.
  for (const auto& r : physics->blockBodies) {
    const btVector3 o = r.object->getWorldTransform().getOrigin();
    EXPECT_FLOAT_EQ(o.x(), float(r.x) + 0.5f);
    EXPECT_FLOAT_EQ(o.z(), float(r.z) + 0.5f);
    auto* owner = static_cast<Quillmere::PhysicsEntity*>(r.object->getUserPointer());
    ASSERT_EQ(owner->getPhysicsType(), Quillmere::PhysicsTypes::Block);
    EXPECT_EQ(static_cast<Quillmere::BlockEntity*>(owner)->x, r.x);
  }
  frames(1);
  EXPECT_EQ(physics->blockBodies.size(), 82u) << "a second scan makes no second body for a block";
}

TEST_F(PhysicsWorldTest, DugBlockLosesItsBodyAtOnce) {
  layFloor(5);
  addParkedEntity(Vertex<3, float>(8.5f, 8.5f, 8.5f));
  ASSERT_EQ(bodiesInCache(*physics, 8, 8, 5), 1);
  const size_t before = physics->blockBodies.size();
  world->setBlock(8, 8, 5, Quillmere::BlockId::Air);
  physics->removeBlockBody(8, 8, 5);
  EXPECT_EQ(bodiesInCache(*physics, 8, 8, 5), 0);
  EXPECT_EQ(physics->blockBodyKeys.count({8, 8, 5}), 0u);
  EXPECT_EQ(physics->blockBodies.size(), before - 1);
  frames(1);
  EXPECT_EQ(bodiesInCache(*physics, 8, 8, 5), 0) << "air gets no body";
  physics->removeBlockBody(8, 8, 5);
  EXPECT_EQ(physics->blockBodies.size(), before - 1) << "removing a body that is gone changes nothing";
}

TEST_F(PhysicsWorldTest, UnloadedBlocksGetNoBody) {
  GameEntity* e = addParkedEntity(Vertex<3, float>(30.5f, 30.5f, 30.5f));
  ASSERT_TRUE(e);
  for (int64_t x = 0; x < 32; ++x)
    for (int64_t y = 0; y < 32; ++y) world->setBlock(x, y, 31, Quillmere::BlockId::Stone);
  frames(1);
  for (const auto& r : physics->blockBodies) {
    EXPECT_LT(r.x, 32);
    EXPECT_LT(r.y, 32);
    EXPECT_LT(r.z, 32);
  }
  EXPECT_EQ(physics->blockBodies.size(), 6u * 6u) << "blocks 26..31 of the top layer";
}

TEST_F(PhysicsWorldTest, CacheExpiresBodiesLeftBehindAndKeepsSmallCaches) {
  layFloor(5);
  GameEntity* e = addParkedEntity(Vertex<3, float>(8.5f, 8.5f, 8.5f));
  btRigidBody* body = physics->getGameEntityBody(e);
  // Move the entity where nothing is solid: the bodies it left behind count down and go.
  btTransform away = body->getWorldTransform();
  away.setOrigin(btVector3(8.5f, 8.5f, 28.5f));
  body->setCenterOfMassTransform(away);
  frames(60);
  EXPECT_GT(physics->blockBodies.size(), 4u) << "about 80 frames of life";
  frames(40);
  EXPECT_LE(physics->blockBodies.size(), 4u);
  EXPECT_EQ(physics->blockBodyKeys.size(), physics->blockBodies.size());

  const size_t few = physics->blockBodies.size();
  frames(200);
  EXPECT_EQ(physics->blockBodies.size(), few) << "four or fewer bodies never expire";
}

TEST_F(PhysicsWorldTest, StandingStillKeepsTheGround) {
  layFloor(10);
  GameEntity* e = addEntity(Vertex<3, float>(8.5f, 8.5f, 12));
  frames(600);
  EXPECT_NEAR(e->position[2], 11.9f, 0.05f) << "expired bodies are recreated before the next step";
  EXPECT_TRUE(e->onGround);
}

TEST_F(PhysicsWorldTest, BodiesTheStandingEntityNeedsOutliveTheirCountdown) {
  layFloor(10);
  GameEntity* e = addEntity(Vertex<3, float>(8.5f, 8.5f, 12));
  frames(5);
  std::set<btCollisionObject*> before;
  for (const auto& r : physics->blockBodies) before.insert(r.object);
  ASSERT_FALSE(before.empty());
  // Far past the about 80 frames a body lives: the ground under the entity keeps its bodies.
  frames(300);
  std::set<btCollisionObject*> after;
  for (const auto& r : physics->blockBodies) after.insert(r.object);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(e->onGround);
}

TEST_F(PhysicsWorldTest, VelocityIsClampedToForty) {
  GameEntity* e = addParkedEntity(Vertex<3, float>(8, 8, 20));
  btRigidBody* body = physics->getGameEntityBody(e);
  body->setLinearVelocity(btVector3(0, 300, 400));
  physics->update(1.0f / 60);
  EXPECT_NEAR(body->getLinearVelocity().length(), 40, 1e-3);
  EXPECT_NEAR(body->getLinearVelocity().y(), 24, 1e-3);
}

TEST_F(PhysicsWorldTest, ReferencePointShiftsPastFiveHundredUnits) {
  struct Case {
    float x;
    bool shifts;
  };
  for (const Case c : {Case{500.0f, false}, Case{500.1f, true}, Case{0.0f, false}}) {
    SCOPED_TRACE(c.x);
    TearDown();
    keeper = PhysicsFixtures::TestReferenceKeeper();
    SetUp();
    GameEntity* e = addParkedEntity(Vertex<3, float>(c.x, 0, 0));
    const Vertex<3, double> before = keeper.worldOf(e->position);
    physics->update(1.0f / 60);
    EXPECT_EQ(keeper.shifts, c.shifts ? 1 : 0);
    const Vertex<3, double> after = keeper.worldOf(e->position);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], before[i], 1e-3);
    if (c.shifts) {
      EXPECT_TRUE((e->position == Vertex<3, float>()));
      EXPECT_FLOAT_EQ(physics->origin[0], 500.1f);
      EXPECT_EQ(keeper.block[0], 500);
      EXPECT_NEAR(keeper.decimal[0], 0.1, 1e-4);
      EXPECT_NEAR(physics->getGameEntityBody(e)->getWorldTransform().getOrigin().x(), 0, 1e-6);
    }
  }
}

TEST_F(PhysicsWorldTest, ShiftKeepsEveryWorldPositionAndTheGroundUnderfoot) {
  layFloor(10);
  // The physics frame's zero lies 500 blocks west of the floor, so standing on it is a shift away.
  keeper.block[0] = -500;
  GameEntity* e = addEntity(Vertex<3, float>(508.5f, 8.5f, 12.5f));
  Quillmere::Mechanism fixed;
  fixed.size = Vertex<3, float>(1, 1, 1);
  fixed.position = Vertex<3, float>(510.5f, 8.5f, 11.5f);
  physics->addMechanism(&fixed, true);
  frames(1);
  ASSERT_EQ(keeper.shifts, 1);
  EXPECT_NEAR(keeper.worldOf(fixed.position)[0], 10.5, 1e-3);
  // Every block body still sits on its block's centre in the new frame.
  for (const auto& r : physics->blockBodies) {
    const Vertex<3, double> w =
        keeper.worldOf(Vertex<3, float>(r.object->getWorldTransform().getOrigin().x(), 0, 0));
    EXPECT_NEAR(w[0], double(r.x) + 0.5, 1e-3);
  }
  frames(120);
  EXPECT_EQ(keeper.shifts, 1);
  EXPECT_NEAR(keeper.worldOf(e->position)[2], 11.9, 0.05);
  EXPECT_NEAR(keeper.worldOf(e->position)[0], 8.5, 0.01);
  EXPECT_TRUE(e->onGround);
  physics->removeMechanism(&fixed);
}

TEST_F(PhysicsWorldTest, LongFrameRunsAtMostOneHundredSubSteps) {
  GameEntity* e = addEntity(Vertex<3, float>(8, 8, 0));
  physics->update(3.0f);
  // 100 sub-steps of free fall at -10: v = -10 * 100/60.
  EXPECT_NEAR(e->velocity[2], -10.0f * 100 / 60, 0.01f);
}

// A slow frame runs many sub-steps in one update: an entity falling at full speed must still meet
// the ground rather than pass into it, however far it falls in that frame.
TEST_F(PhysicsWorldTest, FullSpeedFallLandsOnTheGroundWhateverTheFrameLength) {
  for (const float frame : {1.0f / 60, 0.1f, 0.2f, 0.31f})
    for (const float start : {18.0f, 20.5f, 23.0f, 25.5f, 28.0f}) {
      SCOPED_TRACE(testing::Message() << frame << " s frames from " << start);
      TearDown();
      keeper = PhysicsFixtures::TestReferenceKeeper();
      SetUp();
      for (int64_t z = 0; z <= 10; ++z) layFloor(z);
      GameEntity* e = addEntity(Vertex<3, float>(8.5f, 8.5f, start));
      physics->getGameEntityBody(e)->setLinearVelocity(btVector3(0, 0, -40));
      for (float t = 0; t < 1.5f; t += frame) physics->update(frame);
      EXPECT_NEAR(e->position[2], 11 + 0.9f, 0.05f) << "standing on the ground, not in it";
      EXPECT_TRUE(e->onGround);
    }
}

TEST_F(PhysicsWorldTest, LookupsOfUnknownObjectsAreNull) {
  layFloor(10);
  GameEntity* known = addParkedEntity(Vertex<3, float>(2.5f, 2.5f, 25));
  Quillmere::Mechanism placed;
  placed.flags = Quillmere::Mechanism::Movable;
  placed.size = Vertex<3, float>(0.8f, 0.8f, 0.8f);
  placed.position = Vertex<3, float>(20.5f, 20.5f, 14);
  physics->addMechanism(&placed, true);
  btRigidBody* placedBody = physics->getMechanismBody(&placed);
  btRigidBody* knownBody = physics->getGameEntityBody(known);
  ASSERT_NE(placedBody, nullptr);
  const int objects = physics->world->getNumCollisionObjects();

  GameEntity stranger(0);
  EXPECT_EQ(physics->getGameEntityBody(&stranger), nullptr);
  Quillmere::Mechanism m{int64_t(0)};
  m.size = Vertex<3, float>(0.8f, 0.8f, 0.8f);
  m.position = Vertex<3, float>(20.5f, 20.5f, 14);
  EXPECT_EQ(physics->getMechanismBody(&m), nullptr);
  physics->removeMechanism(&m);
  physics->updateMechanism(&m);

  // The world is as it was: no object came or went, the known ones keep their bodies, and the
  // placed box still falls onto the floor under its own body.
  EXPECT_EQ(physics->world->getNumCollisionObjects(), objects);
  EXPECT_EQ(physics->getMechanismBody(&m), nullptr);
  EXPECT_EQ(physics->getMechanismBody(&placed), placedBody);
  EXPECT_EQ(physics->getGameEntityBody(known), knownBody);
  frames(240);
  EXPECT_NEAR(placed.position[2], 11.4f, 0.05f);
  physics->removeMechanism(&placed);
  EXPECT_EQ(physics->getMechanismBody(&placed), nullptr);
}

TEST_F(PhysicsWorldTest, CharacterJoiningTheWorldGetsItsBody) {
  Quillmere::Character player;
  player.position = Vertex<3, float>(8.5f, 8.5f, 20);
  world->addCharacter(&player);
  ASSERT_EQ(physics->gameEntities.size(), 1u);
  btRigidBody* body = physics->getGameEntityBody(&player);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(static_cast<Quillmere::PhysicsEntity*>(body->getUserPointer()),
            static_cast<Quillmere::PhysicsEntity*>(&player));
  EXPECT_EQ(body->getActivationState(), DISABLE_DEACTIVATION);
  physics.reset();
  world->characters.clear();
}

TEST_F(PhysicsWorldTest, UnknownBlockBytesGetNoBody) {
  world->chunks[0]->ensureBlocks()[Quillmere::blockIndex(8, 8, 5)] = 200;
  addParkedEntity(Vertex<3, float>(8.5f, 8.5f, 8.5f));
  EXPECT_EQ(bodiesInCache(*physics, 8, 8, 5), 0);
}

TEST_F(PhysicsWorldTest, BlockOfAPhysicsPointIsExactFarFromTheOriginAndBehindTheReference) {
  struct Case {
    int64_t block;
    double decimal;
    float position;
    int64_t expected;
  };
  const Case cases[] = {
      {5120136, 0.9, -0.1f, 5120136},  // a float sum says 5120137
      {5120136, 0.0, 0.78f, 5120136},  // a float sum says 5120137
      {5120136, 0.2, -0.5f, 5120135},  // truncation says 5120136
      {-5120137, 0.5, 0.0f, -5120137}, {0, 0.25, -0.5f, -1},
  };
  for (const Case& c : cases) {
    keeper.block[0] = c.block;
    keeper.decimal[0] = c.decimal;
    const std::array<int64_t, 3> b = physics->blockOf(Vertex<3, float>(c.position, 2.5f, 3.5f));
    EXPECT_EQ(b[0], c.expected) << c.block << " " << c.decimal << " " << c.position;
    EXPECT_EQ(b[1], keeper.block[1] + 2);
    EXPECT_EQ(b[2], keeper.block[2] + 3);
  }
}

// A box around a game entity or a mechanism is tested where the physics world puts it in the
// world: their positions are in the physics frame, the blocks are not. A mechanism's box is
// centred on the middle of its own box, and it is not in its own way.
TEST_F(PhysicsWorldTest, BoxesAroundObjectsAreTestedWhereTheObjectsStandInTheWorld) {
  keeper.block[0] = 10;
  keeper.block[1] = 12;
  keeper.block[2] = 4;
  keeper.decimal[0] = 0.5;
  keeper.decimal[2] = 0.25;
  world->setBlock(15, 15, 9, Quillmere::BlockId::Stone);
  // Where the physics-frame position of the second entity would lie, taken as world coordinates.
  world->setBlock(4, 3, 7, Quillmere::BlockId::Stone);
  world->setBlock(11, 12, 13, Quillmere::BlockId::Stone);
  const Vertex<3, float> small(0.4f, 0.4f, 0.4f);

  GameEntity inStone(0), inAir(0);
  inStone.position = Vertex<3, float>(4.7f, 3.5f, 5.0f);  // world (15.2, 15.5, 9.25)
  inAir.position = Vertex<3, float>(4.7f, 3.5f, 7.0f);    // world (15.2, 15.5, 11.25)
  EXPECT_TRUE(world->isBoxBlocked(&inStone, small));
  EXPECT_FALSE(world->isBoxBlocked(&inAir, small));
  EXPECT_FALSE(world->isBoxBlocked(static_cast<const GameEntity*>(nullptr), small));

  // Standing on the stone at world (11, 12, 13), whose top is physics height 9.75.
  Quillmere::Mechanism standing, beside;
  standing.position = Vertex<3, float>(0.5f, 0.5f, 9.75f);
  standing.size = Vertex<3, float>(1.0f, 1.0f, 1.0f);
  beside.position = Vertex<3, float>(3.0f, 0.5f, 9.75f);
  beside.size = Vertex<3, float>(1.0f, 1.0f, 1.0f);
  const Vertex<3, float> own(1.0f, 1.0f, 0.9f);
  EXPECT_FALSE(world->isBoxBlocked(&standing, own));
  beside.position[0] = 1.2f;  // now reaching into the box around the first
  EXPECT_TRUE(world->isBoxBlocked(&standing, own));
  beside.flags = Quillmere::Mechanism::Passable;
  EXPECT_FALSE(world->isBoxBlocked(&standing, own));
  EXPECT_FALSE(world->isBoxBlocked(static_cast<Quillmere::Mechanism*>(nullptr), own));
}

// The worker's tree pass gets the player's box in world blocks (reference point added), a block
// wider on every side.
TEST_F(PhysicsWorldTest, OccupiedBoxesAreWorldBoxesOfTheCharactersWithABlockToSpare) {
  keeper.block[0] = 5120000;
  keeper.block[1] = -7;
  keeper.block[2] = 300;
  keeper.decimal[0] = 0.25;
  keeper.decimal[2] = 0.5;
  Quillmere::Character player;
  player.size = Vertex<3, float>(0.5f, 0.5f, 1.8f);
  player.position = Vertex<3, float>(8.5f, 8.5f, 20.0f);
  world->addCharacter(&player);
  std::vector<Quillmere::OccupiedBoxes::Box> boxes;
  physics->listOccupiedBoxes(boxes);
  ASSERT_EQ(boxes.size(), 1u);
  const double low[3] = {5120000.25 + 8.25 - 1, -7 + 8.25 - 1, 300.5 + 20 - 0.9 - 1};
  const double high[3] = {5120000.25 + 8.75 + 1, -7 + 8.75 + 1, 300.5 + 20 + 0.9 + 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(boxes[0].low[i], low[i], 1e-5) << i;
    EXPECT_NEAR(boxes[0].high[i], high[i], 1e-5) << i;
  }
  physics.reset();
  world->characters.clear();
}

namespace {

bool inKeyedSpan(const Vertex<3, double>& p) { return Quillmere::withinWorldSpan(p[0], p[1], p[2]); }

}  // namespace

// Beyond the span of keyed chunks the worker would stream chunks whose keys are taken, and a save
// could not be loaded again: the player is stopped at its edge as at a wall and slides along it,
// in short frames and long ones, and the floating origin that follows him stays inside too.
TEST_F(PhysicsWorldTest, ThePlayerIsStoppedAtTheEdgeOfTheKeyedSpanAsAtAWall) {
  using Quillmere::worldSpanHigh;
  using Quillmere::worldSpanLow;
  const int64_t lowX = int64_t(worldSpanLow(0)), highX = int64_t(worldSpanHigh(0));
  const int64_t highY = int64_t(worldSpanHigh(1)), lowZ = int64_t(worldSpanLow(2));
  struct Case {
    const char* what;
    int64_t block[3];
    btVector3 walk;  // zero: falling
    float frame;
    int along;  // the axis the walk goes on along the wall, -1 for none
  } cases[] = {
      {"falling past the lowest z", {5120136, 5120136, lowZ}, btVector3(0, 0, 0), 1.0f / 60, -1},
      {"falling past the lowest z in long frames", {5120136, 5120136, lowZ}, btVector3(0, 0, 0), 0.31f, -1},
      {"walking into the +x/+y corner", {highX - 1, highY - 1, 5120272}, btVector3(5, 5, 0), 1.0f / 60, -1},
      {"walking along the +x edge", {highX - 1, 5120136, 5120272}, btVector3(5, 3, 0), 1.0f / 60, 1},
      {"at full speed past the lowest x", {lowX, 5120136, 5120272}, btVector3(-40, 0, 0), 0.2f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    keeper = PhysicsFixtures::TestReferenceKeeper();
    for (int i = 0; i < 3; ++i) {
      keeper.block[i] = c.block[i];
      keeper.decimal[i] = 0.5;
    }
    SetUp();
    const bool walking = !c.walk.isZero();
    GameEntity* e = walking ? addParkedEntity(Vertex<3, float>()) : addEntity(Vertex<3, float>());
    btRigidBody* body = physics->getGameEntityBody(e);
    const Vertex<3, double> start = keeper.worldOf(e->position);
    for (float t = 0; t < 2.0f; t += c.frame) {
      if (walking) body->setLinearVelocity(c.walk);
      physics->update(c.frame);
      const btVector3& at = body->getWorldTransform().getOrigin();
      ASSERT_TRUE(inKeyedSpan(keeper.worldOf(e->position))) << "after " << t << " s";
      ASSERT_TRUE(inKeyedSpan(keeper.worldOf(Vertex<3, float>(at.x(), at.y(), at.z()))));
      ASSERT_TRUE(inKeyedSpan(keeper.worldOf(Vertex<3, float>()))) << "the floating origin";
    }
    const Vertex<3, double> end = keeper.worldOf(e->position);
    for (int i = 0; i < 3; ++i) {
      if (i != c.along && (c.walk[i] != 0 || (!walking && i == 2))) {
        EXPECT_LE(std::fabs(end[i] - start[i]), 0.5) << "stopped at the edge on axis " << i;
      }
    }
    if (c.along >= 0) {
      EXPECT_NEAR(end[c.along] - start[c.along], 2.0 * c.walk[c.along], 0.2) << "sliding along the wall";
    }
    if (!walking) {
      EXPECT_GT(e->velocity[2], -0.5f) << "stopped, not falling on the spot";
    }
  }
}

// The origin moves to the player, who is inside; a shift asked to go beyond the edge takes the
// origin only as far as the player may go, and every world position stays as it was.
TEST_F(PhysicsWorldTest, AShiftStopsTheFloatingOriginAtTheEdgeOfTheKeyedSpan) {
  keeper.block[0] = int64_t(Quillmere::worldSpanHigh(0)) - 10;
  GameEntity* e = addParkedEntity(Vertex<3, float>(2, 0, 0));
  const Vertex<3, double> before = keeper.worldOf(e->position);
  physics->shiftReferencePoint(Vertex<3, float>(600, 0, 0));
  EXPECT_TRUE(inKeyedSpan(keeper.worldOf(Vertex<3, float>())));
  EXPECT_NEAR(keeper.worldOf(e->position)[0], before[0], 1e-3);
}
