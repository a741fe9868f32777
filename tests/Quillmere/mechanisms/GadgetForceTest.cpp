// The gadgets that push bodies, run in a real physics world for a number of frames: balloons
// lifting a construction, a propeller driving one along its face, and the moving platform's
// speed limit and its rising, sinking and holding.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Quillmere/physics/PhysicsFixtures.h"
#include "mechanisms/Balloon.h"
#include "mechanisms/ConstantGate.h"
#include "mechanisms/MechanismFactory.h"
#include "mechanisms/MovingPlatform.h"
#include "mechanisms/Propeller.h"
#include "physics/Construction.h"

using namespace Quillmere;

namespace {

class GadgetForces : public PhysicsFixtures::PhysicsWorldTest {
 protected:
  void SetUp() override {
    PhysicsWorldTest::SetUp();
    layFloor(2);
    addParkedEntity(Vertex<3, float>(2.5f, 2.5f, 25));
  }
  void TearDown() override {
    for (Mechanism* m : mechanisms) {
      m->disconnectAll();
      if (m->constructionId == 0) physics->removeMechanism(m);
      delete m;
    }
    mechanisms.clear();
    for (auto& c : constructions) physics->removeConstruction(c.get());
    world->constructions.clear();
    constructions.clear();
    PhysicsWorldTest::TearDown();
  }

  // A construction of one block of the given type at a physics-frame point high above the floor.
  Construction* construction(uint8_t blockType, const Vertex<3, float>& at) {
    constructions.push_back(std::make_unique<Construction>(at));
    Construction* c = constructions.back().get();
    world->addConstruction(c, c->id);
    physics->addConstruction(c);
    c->addBlock(blockType, 0, 0, 0);
    return c;
  }

  // A mechanism mounted on the given face of the construction's first block, as the game places
  // one onto a construction (item positions are relative to its centre of mass).
  Mechanism* mount(Construction* c, int64_t type, int64_t face) {
    Mechanism* m = createMechanismOfType(type, 0, 0, 0, face);
    mechanisms.push_back(m);
    m->constructionId = c->id;
    const Vertex<3, float> block = c->getItemPosition(0);
    Vertex<3, float> local = m->position;
    for (int a = 0; a < 3; ++a) local[a] += block[a] - 0.5f;
    m->setPosition(local);
    c->addMechanism(m);
    return m;
  }

  ConstantGate* constant(float value) {
    auto* gate = static_cast<ConstantGate*>(createMechanismOfType(ConstantGateType, 20, 20, 3, 5));
    mechanisms.push_back(gate);
    gate->value = value;
    return gate;
  }

  // Frames as the game runs them: the mechanisms' evaluation, then the physics step.
  void run(int n) {
    for (int i = 0; i < n; ++i) {
      Mechanism::evaluateWorld(*world, 1.0f / 60);
      physics->update(1.0f / 60);
    }
  }

  static btVector3 origin(Construction* c) { return c->transform.getOrigin(); }
  btRigidBody* body(Construction* c) { return physics->getConstructionBody(c); }

  std::vector<std::unique_ptr<Construction>> constructions;
  std::vector<Mechanism*> mechanisms;
};

}  // namespace

TEST_F(GadgetForces, BalloonLiftsALightConstructionAndSlowsTheFallOfAHeavyOne) {
  Construction* light = construction(BlockId::TestBlock, Vertex<3, float>(6, 6, 15));  // 100 + 10
  Construction* heavy = construction(BlockId::Stone, Vertex<3, float>(16, 6, 15));     // 2600 + 10
  Construction* plain = construction(BlockId::Stone, Vertex<3, float>(26, 6, 15));
  mount(light, BalloonType, 5);
  mount(heavy, BalloonType, 5);
  const btScalar start = origin(light).z();
  run(30);
  // Half a second: 8000 up against 1100 of weight rises fast; 8000 against 26100 falls at about
  // 6.9 instead of 10 per second squared.
  EXPECT_GT(origin(light).z() - start, 3.0);
  EXPECT_GT(body(light)->getLinearVelocity().z(), 10.0);
  const btScalar heavyFall = start - origin(heavy).z(), plainFall = start - origin(plain).z();
  EXPECT_GT(heavyFall, 0.5);
  EXPECT_NEAR(heavyFall / plainFall, 6.93 / 10.0, 0.08);
}

TEST_F(GadgetForces, BalloonOffTheCentreOfMassTurnsItsConstructionAndOneAloneIsAFixedBlock) {
  Construction* c = construction(BlockId::Stone, Vertex<3, float>(12, 12, 15));
  // Positions are taken from the centre of mass of the blocks so far: a row at -1, 0 and +1.
  c->addBlock(BlockId::Stone, 1, 0, 0);
  c->addBlock(BlockId::Stone, 1.5f, 0, 0);
  mount(c, BalloonType, 5);  // over the block at -1
  Mechanism* alone = createMechanismOfType(BalloonType, 25, 25, 5, 5);
  mechanisms.push_back(alone);
  physics->addMechanism(alone, true);
  const Vertex<3, float> aloneAt = alone->position;
  run(20);
  // Lifted one block on the -x side of its centre of mass, the construction turns about +y: its
  // low-x end rises.
  EXPECT_GT(body(c)->getAngularVelocity().y(), 0.05);
  EXPECT_EQ(alone->position, aloneAt);
}

TEST_F(GadgetForces, PropellerPushesAlongItsFaceWithTheClampedThrust) {
  ConstantGate* strong = constant(7);  // clamped to 5: 5000
  ConstantGate* weak = constant(1);    // 1000
  Construction* up = construction(BlockId::TestBlock, Vertex<3, float>(6, 6, 15));
  Construction* sideways = construction(BlockId::TestBlock, Vertex<3, float>(16, 6, 15));
  Construction* gentle = construction(BlockId::TestBlock, Vertex<3, float>(26, 6, 15));
  Construction* unwired = construction(BlockId::TestBlock, Vertex<3, float>(6, 16, 15));
  ASSERT_TRUE(mount(up, PropellerType, 5)->connectInput(0, strong, 0));
  ASSERT_TRUE(mount(sideways, PropellerType, 2)->connectInput(0, strong, 0));
  ASSERT_TRUE(mount(gentle, PropellerType, 2)->connectInput(0, weak, 0));
  mount(unwired, PropellerType, 2);
  const btVector3 upStart = origin(up), sideStart = origin(sideways), gentleStart = origin(gentle),
                  unwiredStart = origin(unwired);
  run(30);
  // 5000 against 1100 of weight lifts; sideways the same thrust moves along +x only.
  EXPECT_GT(origin(up).z() - upStart.z(), 2.0);
  EXPECT_NEAR(origin(up).x(), upStart.x(), 0.05);
  const btScalar strongRun = origin(sideways).x() - sideStart.x();
  const btScalar gentleRun = origin(gentle).x() - gentleStart.x();
  EXPECT_GT(strongRun, 2.0);
  EXPECT_GT(gentleRun, 0.2);
  EXPECT_GT(strongRun, 3 * gentleRun) << "7 is clamped to 5, five times the thrust of 1";
  EXPECT_NEAR(origin(unwired).x(), unwiredStart.x(), 0.01) << "an unwired propeller does not push";
  EXPECT_LT(origin(unwired).z(), unwiredStart.z()) << "it falls like a plain block";
}

TEST_F(GadgetForces, PlatformRisesSinksAndHoldsWithinItsSpeedLimit) {
  struct Case {
    float drive;
    float limit;
    int direction;  // +1 rises, -1 sinks, 0 holds
  } cases[] = {{1, 5, +1}, {0.5f, 2.5f, +1}, {-1, 5, -1}, {0, 0, 0}};
  std::vector<MovingPlatform*> platforms;
  for (int k = 0; k < 4; ++k) {
    auto* p = static_cast<MovingPlatform*>(createMechanismOfType(MovingPlatformType, 4 + 6 * k, 20, 14, 5));
    mechanisms.push_back(p);
    p->drive = cases[k].drive;
    physics->addMechanism(p, true);
    platforms.push_back(p);
  }
  std::vector<Vertex<3, float>> start;
  for (MovingPlatform* p : platforms) start.push_back(p->position);
  float fastest[4] = {0, 0, 0, 0};
  for (int frame = 0; frame < 120; ++frame) {
    run(1);
    for (int k = 0; k < 4; ++k)
      fastest[k] =
          std::max(fastest[k], float(physics->getMechanismBody(platforms[k])->getLinearVelocity().length()));
  }
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(cases[k].drive);
    const MovingPlatform* p = platforms[k];
    const float rise = p->position[2] - start[k][2];
    // The cap comes at the start of each sub-step; one sub-step's push may add up to 0.15.
    EXPECT_LE(fastest[k], cases[k].limit + 0.15f);
    EXPECT_NEAR(p->position[0], start[k][0], 0.01f) << "the slider lets it travel only vertically";
    EXPECT_NEAR(p->position[1], start[k][1], 0.01f);
    if (cases[k].direction > 0) {
      // Two seconds, most of them at the limit (rising accelerates at 8.5, sinking at 5).
      EXPECT_GT(rise, 1.2f * cases[k].limit);
      EXPECT_GT(fastest[k], 0.9f * cases[k].limit);
    } else if (cases[k].direction < 0) {
      EXPECT_LT(rise, -1.2f * cases[k].limit);
      EXPECT_GT(fastest[k], 0.9f * cases[k].limit);
    } else {
      EXPECT_NEAR(rise, 0.0f, 0.01f);
    }
  }
}
