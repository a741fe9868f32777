/*
 * Tests for the glider and gravity-gun control modes, each run on the character fixture's player
 * and physics world. GliderTest drops a gliding player high above a floor and then either calls
 * its update steps directly or runs whole frames. From the velocity and speed they produce, the
 * tests check lift, sink, speed changes, steering, stalls, being stuck and saving. GravityGunTest
 * owns the constructions it creates. Its teardown leaves the control mode before the constructions
 * leave the physics world, so that letting go can still reach a construction's body.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "CharacterFixtures.h"
#include "geometry/BulletConversions.h"
#include "physics/Construction.h"
#include "physics/GliderControlMode.h"
#include "physics/GravityControlMode.h"

using namespace Quillmere;
using CharacterFixtures::CharacterTest;
using CharacterFixtures::key;
using CharacterFixtures::motion;
using CharacterFixtures::press;

namespace {

// Compares each component separately, so a failure reports which axis is off.
void expectVector(const btVector3& v, float x, float y, float z, float tolerance = 1e-4f) {
  EXPECT_NEAR(v.x(), x, tolerance);
  EXPECT_NEAR(v.y(), y, tolerance);
  EXPECT_NEAR(v.z(), z, tolerance);
}

// Fixture whose helpers put the player into glider mode and fly it at a wall of stone.
class GliderTest : public CharacterTest {
 protected:
  // A player high above the floor, gliding; its physics frames are run by hand.
  GliderControlMode* glide(const Vertex<3, float>& at = Vertex<3, float>(8.5f, 8.5f, 20)) {
    // Floor at height 0, so a glider that sinks through the test has something below it.
    layFloor(0);
    addPlayer(at);
    player->setControlMode(GliderMode);
    return static_cast<GliderControlMode*>(player->getControlMode());
  }
  // Pushed on for three seconds from 5.5 blocks short of a stone wall, a little below level;
  // answers the fastest speed flown.
  float flyAtTheWall(float limit) {
    GliderControlMode* g = glide();
    // The wall fills the plane x = 14 for y 0..31 and z 1..31, so the player starting at x 8.5 is
    // 5.5 blocks short of it.
    for (int y = 0; y < 32; ++y)
      for (int z = 1; z < 32; ++z) world->setBlock(14, y, z, BlockId::Stone);
    context.speedLimit = limit;
    g->speed = limit;
    // The tests treat 0 as straight up, 90 as level and 180 as straight down, so 100 points ten
    // degrees below level.
    player->pitch = 100;
    EXPECT_TRUE(player->keyDown(key('w')));
    float fastest = 0;
    // At 60 frames per second, 180 frames make the three seconds.
    for (int frame = 0; frame < 180; ++frame) {
      frames(1);
      const btVector3 v = body()->getLinearVelocity();
      fastest = std::max(fastest, float(v.length()));
      const bool finite = std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()) &&
                          std::isfinite(g->speed);
      EXPECT_TRUE(finite) << frame;
      // Stops at the first non-finite value so one failure does not flood the log with follow-on
      // failures.
      if (!finite) break;
      // 40.5 is a little above the speed that the top-of-range test expects the physics world to
      // cap any body at.
      EXPECT_LE(v.length(), 40.5f) << frame;
      EXPECT_LT(player->position[0], 14.0f) << frame;
      EXPECT_GT(player->position[2], 1.0f) << frame;
    }
    return fastest;
  }
};

// Fixture for the gravity gun; constructions made here live in `constructions` until TearDown.
class GravityGunTest : public CharacterTest {
 protected:
  // The mode is left first because letting go restores gravity through the construction's physics
  // body, which must still exist. Only after that are the constructions removed from physics and
  // the owning pointers freed.
  void TearDown() override {
    if (player) player->setControlMode(NoControlMode);
    for (auto& c : constructions) physics->removeConstruction(c.get());
    constructions.clear();
    CharacterTest::TearDown();
  }
  // A one-block construction floating at a physics-frame position.
  Construction* make(const Vertex<3, float>& at) {
    // The fixture keeps ownership; the world and physics receive only raw pointers.
    constructions.push_back(std::make_unique<Construction>(at));
    Construction* c = constructions.back().get();
    world->addConstruction(c, c->id);
    physics->addConstruction(c);
    c->addBlock(BlockId::TestBlock, 0, 0, 0);
    return c;
  }
  // The mode switches when the selected item changes. The cast only holds if the gravity gun tool
  // selects GravityControlMode, and a null result is caught by the callers that assert on it.
  GravityControlMode* gun() {
    holdTool(ToolId::GravityGun);
    player->selectedItemChanged();
    return static_cast<GravityControlMode*>(player->getControlMode());
  }
  std::vector<std::unique_ptr<Construction>> constructions;
};

}  // namespace

// Whatever the motion, the listed cases never enter with less than 10. Entering also always sets
// landingWait.
TEST_F(GliderTest, EnteringSpeedDependsOnGroundAndMotion) {
  const struct {
    bool onGround;
    Vertex<3, float> velocity;
    float speed;
  } cases[] = {
      {false, Vertex<3, float>(0, 0, -2), 10},   // falling slowly
      {true, Vertex<3, float>(0, 0, 0), 10},     // at rest on the ground
      {false, Vertex<3, float>(15, 0, 0), 15},   // flying along the view
      {false, Vertex<3, float>(-15, 0, 0), 10},  // flying backwards
      {true, Vertex<3, float>(4, 3, 0), 14},     // walking, the view along +x
  };
  // A bare Character is used rather than the fixture player, because only the entry speed is
  // examined.
  Character c;
  for (const auto& k : cases) {
    // Leaving the mode first makes each case enter glider mode afresh.
    c.setControlMode(NoControlMode);
    c.onGround = k.onGround;
    c.velocity = k.velocity;
    // Cleared before each case so the expectation below proves that entering the mode sets it.
    c.landingWait = false;
    c.setControlMode(GliderMode);
    auto* g = static_cast<GliderControlMode*>(c.getControlMode());
    EXPECT_NEAR(g->speed, k.speed, 1e-4f) << k.velocity;
    EXPECT_TRUE(c.landingWait);
  }
}

TEST_F(GliderTest, VelocityIsLiftPlusSpeedMinusSink) {
  GliderControlMode* g = glide();
  // Level at full speed: 8 up, 20 forward, 5 down.
  g->speed = 20;
  player->update(body(), 1.0f / 60);
  expectVector(body()->getLinearVelocity(), 20, 0, 3);
  EXPECT_FLOAT_EQ(g->speed, 20) << "level flight keeps its speed";
  // No speed: only the sink.
  g->speed = 0;
  player->update(body(), 1.0f / 60);
  expectVector(body()->getLinearVelocity(), 0, 0, -5);
  // Faster than the limit flies at the limit; negative speed flies at 0.
  g->speed = 35;
  player->update(body(), 1.0f / 60);
  expectVector(body()->getLinearVelocity(), 20, 0, 3);
  g->speed = -4;
  player->update(body(), 1.0f / 60);
  expectVector(body()->getLinearVelocity(), 0, 0, -5);
  // Another limit from the settings.
  context.speedLimit = 40;
  g->speed = 20;
  player->update(body(), 1.0f / 60);
  // The expectations fit a lift of 8 × speed / limit: 8 × 20 / 40 = 4, and 4 minus the sink of 5
  // gives -1.
  expectVector(body()->getLinearVelocity(), 20, 0, -1);
}

TEST_F(GliderTest, DivingGainsSpeedAndClimbingLosesIt) {
  GliderControlMode* g = glide();
  player->pitch = 180;  // straight down
  g->speed = 20;
  player->update(body(), 1.0f / 60);
  // Straight down, speed grows by 0.5 × speed per second: 20 + 0.5 × 20 / 60 ≈ 20.1667 after one
  // sixtieth.
  EXPECT_NEAR(g->speed, 20 + 0.5f * 20 / 60, 1e-4f);
  player->pitch = 0;  // straight up
  g->speed = 20;
  player->update(body(), 1.0f / 60);
  EXPECT_NEAR(g->speed, 20 - 0.5f * 20 / 60, 1e-4f);
  EXPECT_FLOAT_EQ(player->pitch, 0) << "the glider's sub-step leaves the pitch alone";
}

TEST_F(GliderTest, KeysAccelerateBrakeAndLaunch) {
  GliderControlMode* g = glide();
  g->speed = 12;
  EXPECT_TRUE(player->keyDown(key('w')));
  player->update(body(), 1.0f / 60);
  // One frame with 'w' held adds 0.12, and one with 's' held takes the same 0.12 back off.
  EXPECT_NEAR(g->speed, 12.12f, 1e-4f);
  EXPECT_TRUE(player->keyUp(key('w')));
  EXPECT_TRUE(player->keyDown(key('s')));
  player->update(body(), 1.0f / 60);
  EXPECT_NEAR(g->speed, 12.0f, 1e-4f);
  player->keyUp(key('s'));
  // In the air the space bar does nothing; on the ground it launches at 7.
  EXPECT_TRUE(player->keyDown(key(SpaceKey)));
  EXPECT_NEAR(g->speed, 12.0f, 1e-4f);
  player->onGround = true;
  player->keyDown(key(SpaceKey));
  EXPECT_FLOAT_EQ(g->speed, 7);
  // 'w' raises a ground speed below 10 up to 10.
  g->speed = 3;
  player->keyDown(key('w'));
  EXPECT_FLOAT_EQ(g->speed, 10) << "'w' on the ground starts at 10 at least";
}

// Each update clears wallContact, so it is set again before every sub-step to simulate a wall that
// stays ahead.
TEST_F(GliderTest, WallAheadForElevenSubStepsStalls) {
  GliderControlMode* g = glide();
  g->speed = 20;
  for (int i = 0; i < 10; ++i) {
    g->wallContact = true;
    player->update(body(), 1.0f / 60);
  }
  // Ten counted contacts leave the speed nearly intact; the eleventh stalls it to 0 and resets the
  // count.
  EXPECT_EQ(g->contactTicks, 10);
  EXPECT_GT(g->speed, 19);
  g->wallContact = true;
  player->update(body(), 1.0f / 60);
  EXPECT_FLOAT_EQ(g->speed, 0);
  EXPECT_EQ(g->contactTicks, 0);
  // Free sub-steps count back down.
  g->wallContact = true;
  player->update(body(), 1.0f / 60);
  player->update(body(), 1.0f / 60);
  EXPECT_EQ(g->contactTicks, 0);
  EXPECT_FALSE(g->wallContact);
}

// Whether a contact counts as a wall depends on where it lies relative to the velocity. A point
// 0.25 behind the flight direction is ignored, while one 0.25 ahead counts.
TEST_F(GliderTest, ContactAheadNextToOpenSpaceCountsAsAWall) {
  GliderControlMode* g = glide();
  player->velocity = Vertex<3, float>(10, 0, 0);
  player->contact(Vertex<3, float>(-0.25f, 0, 0));
  EXPECT_FALSE(g->wallContact) << "behind the direction of flight";
  player->contact(Vertex<3, float>(0.25f, 0, 0));
  EXPECT_TRUE(g->wallContact) << "ahead, with open air beside the feet";
  g->wallContact = false;
  // Walled in on all four sides at foot level: nothing open beside the feet.
  const BlockCoordinate feet = Character::blockContaining(player->position - Vertex<3, float>(0, 0, 0.9f));
  for (auto d : {std::make_pair(-1, 0), std::make_pair(1, 0), std::make_pair(0, 1), std::make_pair(0, -1)})
    world->setBlock(feet[0] + d.first, feet[1] + d.second, feet[2], BlockId::Stone);
  player->contact(Vertex<3, float>(0.25f, 0, 0));
  EXPECT_FALSE(g->wallContact);
}

// Left arrow held for 600 steps of 1/60 turns the yaw by 600 degrees, that is 60 degrees per
// second. The yaw is not wrapped, so it ends at 690. The bank approaches 60 degrees without
// reaching it.
TEST_F(GliderTest, ArrowsAndMouseSteerAndTheBankStaysBelowSixty) {
  GliderControlMode* g = glide();
  EXPECT_TRUE(player->keyDown(key(LeftArrowKey)));
  for (int i = 0; i < 600; ++i) player->preStep(body(), 1.0f / 60);
  EXPECT_NEAR(player->yaw, 90 + 600, 0.01f);
  EXPECT_GT(player->roll, 59.0f);
  EXPECT_LT(player->roll, 60.0f);
  EXPECT_TRUE(player->keyUp(key(LeftArrowKey)));
  for (int i = 0; i < 600; ++i) player->preStep(body(), 1.0f / 60);
  EXPECT_LT(player->roll, 1.0f) << "the bank relaxes";

  player->keyDown(key(RightArrowKey));
  for (int i = 0; i < 600; ++i) player->preStep(body(), 1.0f / 60);
  EXPECT_LT(player->roll, -59.0f);
  EXPECT_GT(player->roll, -60.0f);
  player->keyUp(key(RightArrowKey));

  // The mouse is a stick whose deflection stays: 300 pixels right turns right at full rate.
  EXPECT_TRUE(player->mouseMoved(motion(200, 0)));
  // Both offsets end at the ±300 bound, which maps to a rate of magnitude 1. A deflection to the
  // right gives a negative turn rate, so the yaw decreases.
  EXPECT_TRUE(player->mouseMoved(motion(400, -1000)));
  EXPECT_FLOAT_EQ(g->mouseOffsetX, 300);
  EXPECT_FLOAT_EQ(g->mouseOffsetY, -300);
  EXPECT_NEAR(g->turnRate, -1, 1e-6f);
  EXPECT_NEAR(g->pitchRate, -1, 1e-6f);
  const float yaw = player->yaw;
  player->preStep(body(), 2.0f / 60);
  // The turn scales with the step length: one degree per sixtieth at full rate, so 2/60 turns 2
  // degrees.
  EXPECT_NEAR(player->yaw, yaw - 2, 1e-3f) << "two sixtieths of a second turn twice";
}

// With pitch locked, 200 steps of Up arrow stop at 0, straight up. Unlocked, each further step at
// 1/60 goes one degree past it, so 30 steps reach -30.
TEST_F(GliderTest, GimbleLockKeepsThePitchBetweenUpAndDown) {
  glide();
  player->keyDown(key(UpArrowKey));
  for (int i = 0; i < 200; ++i) player->preStep(body(), 1.0f / 60);
  EXPECT_FLOAT_EQ(player->pitch, 0);
  context.lockPitch = false;
  for (int i = 0; i < 30; ++i) player->preStep(body(), 1.0f / 60);
  EXPECT_NEAR(player->pitch, -30, 1e-3f) << "the view goes over the top";
  player->update(body(), 1.0f / 60);
  EXPECT_NEAR(player->pitch, -30, 1e-3f) << "the character's own clamp does not run while gliding";
}

// A limit of 0 must still give finite values; the velocity is then the sink alone.
TEST_F(GliderTest, ZeroSpeedLimitFromTheSettingsFliesNowhere) {
  GliderControlMode* g = glide();
  context.speedLimit = 0;
  g->speed = 20;
  player->update(body(), 1.0f / 60);
  const btVector3 v = body()->getLinearVelocity();
  EXPECT_TRUE(std::isfinite(v.x()) && std::isfinite(v.z()));
  expectVector(v, 0, 0, -5);
  EXPECT_TRUE(std::isfinite(g->speed));
}

// The settings let the speed limit go from 1 to 999999: at either end the glider, pushed on
// towards a wall, flies with a finite velocity no faster than the physics world lets any body
// move, and stops at the wall and above the floor instead of passing through them.
TEST_F(GliderTest, AtTheTopOfTheSpeedLimitTheGliderStaysFiniteAndInsideTheWalls) {
  EXPECT_GT(flyAtTheWall(999999.0f), 39.0f) << "it reaches the wall at the physics world's own limit";
}

TEST_F(GliderTest, AtTheBottomOfTheSpeedLimitTheGliderStaysFiniteAndInsideTheWalls) {
  EXPECT_LT(flyAtTheWall(1.0f), 10.0f);
}

// The start at 8.5, 8.5, 8.5 is free, so the first postStep records it as the last free place and
// counts no stuck ticks.
TEST_F(GliderTest, StuckGliderIsPutBackWhereItWasFree) {
  glide(Vertex<3, float>(8.5f, 8.5f, 8.5f));
  const Vertex<3, float> free = player->position;
  player->postStep(body(), 1.0f / 60);
  EXPECT_EQ(player->stuckTicks, 0);
  // Pushed into a wall of stone.
  world->setBlock(10, 8, 8, BlockId::Stone);
  player->position = Vertex<3, float>(10.5f, 8.5f, 8.5f);
  // Each postStep inside the stone adds one stuck tick. The fifth still leaves the glider where it
  // is; the sixth moves both the character and its body back to the recorded free place.
  for (int i = 0; i < 5; ++i) player->postStep(body(), 1.0f / 60);
  EXPECT_EQ(player->stuckTicks, 5);
  EXPECT_EQ(player->position, (Vertex<3, float>(10.5f, 8.5f, 8.5f))) << "five frames are not yet enough";
  player->postStep(body(), 1.0f / 60);
  EXPECT_EQ(player->position, free);
  expectVector(body()->getWorldTransform().getOrigin(), free[0], free[1], free[2]);
}

// Outside glider mode the stuck count keeps rising (here to 20), but the position is never
// restored.
TEST_F(GliderTest, StuckWalkerIsNeverMoved) {
  layFloor(0);
  addPlayer(Vertex<3, float>(8.5f, 8.5f, 8.5f));
  player->postStep(body(), 1.0f / 60);
  world->setBlock(10, 8, 8, BlockId::Stone);
  player->position = Vertex<3, float>(10.5f, 8.5f, 8.5f);
  for (int i = 0; i < 20; ++i) player->postStep(body(), 1.0f / 60);
  EXPECT_EQ(player->stuckTicks, 20);
  EXPECT_EQ(player->position, (Vertex<3, float>(10.5f, 8.5f, 8.5f)));
}

TEST_F(GliderTest, LastFreePlaceSurvivesAShiftOfThePhysicsFrame) {
  glide(Vertex<3, float>(8.5f, 8.5f, 8.5f));
  player->postStep(body(), 1.0f / 60);
  physics->shiftReferencePoint(Vertex<3, float>(4, 0, 0));
  // Shifting the reference point by +4 in x moves both the stored free place and the position from
  // 8.5 to 4.5.
  EXPECT_NEAR(player->getLastFreePosition()[0], 4.5f, 1e-5f);
  EXPECT_NEAR(player->position[0], 4.5f, 1e-5f);
}

TEST_F(GliderTest, SpeedIsSavedWithTheMode) {
  GliderControlMode* g = glide();
  g->speed = 17.25f;
  // The buffer holds exactly the 4 bytes expected for the saved speed, so a longer record would
  // overrun the expected count checked below.
  std::vector<unsigned char> bytes(4);
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::Write);
  g->serializeData(out);
  ASSERT_EQ(out.bytesWritten(), 4u);
  GliderControlMode back(player);
  Orvel::mstream in(static_cast<const unsigned char*>(bytes.data()), bytes.size(), Orvel::Read);
  back.unserializeData(in);
  EXPECT_FLOAT_EQ(back.speed, 17.25f);
}

// The player body's gravity is zeroed so the player does not fall during the 120 frames run later.
TEST_F(GravityGunTest, ClickGrabsTheConstructionAndCarriesIt) {
  layFloor(0);
  addPlayer(Vertex<3, float>(8.5f, 8.5f, 20));
  body()->setGravity(btVector3(0, 0, 0));
  Construction* c = make(Vertex<3, float>(16.5f, 8.5f, 20.6f));
  GravityControlMode* g = gun();
  ASSERT_TRUE(g);
  // The ray meets the construction 8 units ahead of the eye.
  context.hit.fraction = 0.4f;
  context.hit.constructionId = c->id;
  EXPECT_TRUE(player->mousePressed(press()));
  expectVector(toBtVector3(context.lastTo - context.lastFrom), 20, 0, 0, 1e-3f);
  ASSERT_TRUE(g->isHolding());
  EXPECT_EQ(g->constructionId, c->id);
  EXPECT_NEAR(g->holdDistance, 8, 1e-4f);
  btRigidBody* held = physics->getConstructionBody(c);
  EXPECT_EQ(held->getGravity(), btVector3(0, 0, 0));

  // Wheel brings the spot nearer; the grabbed point follows it.
  InputEvent wheel;
  // A deltaY of -24 shortens the distance from 8 to 4, that is 1/6 unit per wheel unit; the next
  // test's six steps of +1 add 1 the same way.
  wheel.deltaY = -24;
  EXPECT_TRUE(player->scrolled(wheel));
  EXPECT_NEAR(g->holdDistance, 4, 1e-4f);
  player->update(body(), 1.0f / 60);
  // 4 units from its spot: 15 x 0.8.
  expectVector(held->getLinearVelocity(), -12, 0, 0, 1e-3f);
  frames(120);
  const Vertex<3, float> target = player->getEyePosition() + player->getFacing() * 4.0f;
  Vertex<3, float> grabbed;
  toVertex(c->transform * toBtVector3(g->grabPoint), grabbed);
  EXPECT_LT((grabbed - target).magnitude(), 0.2f);

  // A second click drops it; it falls again.
  EXPECT_TRUE(player->mousePressed(press()));
  EXPECT_FALSE(g->isHolding());
  // Dropping gives the held body back a gravity of -10 in z.
  EXPECT_EQ(held->getGravity(), btVector3(0, 0, -10));
}

// The construction sits 12 ahead of the eye. The cases fit a pull of 3 per unit of distance capped
// at 15: hold 10 → 2 away → 6, hold 11 → 1 → 3, hold 12 → 0, hold 2 → 10 away → capped 15.
TEST_F(GravityGunTest, PullSlowsDownNearTheTarget) {
  addPlayer(Vertex<3, float>(8.5f, 8.5f, 20));
  const Vertex<3, float> eye = player->getEyePosition();
  Construction* c = make(eye + Vertex<3, float>(12, 0, 0));
  GravityControlMode* g = gun();
  ASSERT_TRUE(g->grab(c->id, eye + Vertex<3, float>(12, 0, 0)));
  btRigidBody* held = physics->getConstructionBody(c);
  const struct { float hold, speed; } cases[] = {{10, 6}, {2, 15}, {12, 0}, {11, 3}};
  for (const auto& k : cases) {
    g->holdDistance = k.hold;
    g->update(body(), 1.0f / 60);
    EXPECT_NEAR(held->getLinearVelocity().length(), k.speed, 1e-3f) << k.hold;
  }
}

TEST_F(GravityGunTest, WheelKeepsTheDistanceInRangeAndIsIgnoredWhenEmpty) {
  addPlayer(Vertex<3, float>(8.5f, 8.5f, 20));
  Construction* c = make(Vertex<3, float>(12, 8.5f, 20));
  GravityControlMode* g = gun();
  InputEvent wheel;
  wheel.deltaY = 6;
  // With nothing held the wheel is not consumed and changes nothing.
  EXPECT_FALSE(player->scrolled(wheel)) << "nothing held";
  ASSERT_TRUE(g->grab(c->id, Vertex<3, float>(12, 8.5f, 20)));
  g->holdDistance = 5;
  for (int i = 0; i < 6; ++i) {
    wheel.deltaY = 1;
    player->scrolled(wheel);
  }
  EXPECT_NEAR(g->holdDistance, 6, 1e-4f);
  wheel.deltaY = 1000;
  player->scrolled(wheel);
  // Whatever the wheel gives, the distance stays within 1.5..20.
  EXPECT_FLOAT_EQ(g->holdDistance, 20);
  wheel.deltaY = -1000;
  player->scrolled(wheel);
  EXPECT_FLOAT_EQ(g->holdDistance, 1.5f);
}

TEST_F(GravityGunTest, MissesAndOtherButtonsAreNotConsumed) {
  addPlayer(Vertex<3, float>(8.5f, 8.5f, 20));
  Construction* c = make(Vertex<3, float>(12, 8.5f, 20));
  GravityControlMode* g = gun();
  // A default hit is a miss; a hit with constructionId 0 is no construction. Neither consumes the
  // click, and nor do the right button or a left click with Control held.
  context.hit = CharacterRayHit();
  EXPECT_FALSE(player->mousePressed(press()));
  context.hit.fraction = 0.5f;
  context.hit.constructionId = 0;
  EXPECT_FALSE(player->mousePressed(press())) << "a hit that is no construction";
  context.hit.constructionId = c->id;
  EXPECT_FALSE(player->mousePressed(press(RightButton)));
  EXPECT_FALSE(player->mousePressed(press(LeftButton, ControlModifier)));
  EXPECT_FALSE(g->isHolding());
  EXPECT_TRUE(player->mousePressed(press()));
  EXPECT_TRUE(g->isHolding());
}

// The construction is removed only from the world's map while its physics body stays. The next
// update lets go of it, and grabbing by that id then fails.
TEST_F(GravityGunTest, ConstructionThatLeftTheWorldIsLetGo) {
  addPlayer(Vertex<3, float>(8.5f, 8.5f, 20));
  Construction* c = make(Vertex<3, float>(12, 8.5f, 20));
  GravityControlMode* g = gun();
  ASSERT_TRUE(g->grab(c->id, Vertex<3, float>(12, 8.5f, 20)));
  world->constructions.erase(c->id);
  g->update(body(), 1.0f / 60);
  EXPECT_FALSE(g->isHolding());
  EXPECT_FALSE(g->grab(c->id, Vertex<3, float>(12, 8.5f, 20)));
  // Put back so that TearDown's removal from physics runs on a construction the world still knows.
  world->constructions[c->id] = c;
}

TEST_F(GravityGunTest, RecordHoldsIdGrabPointAndDistance) {
  addPlayer(Vertex<3, float>(8.5f, 8.5f, 20));
  Construction* c = make(Vertex<3, float>(12, 8.5f, 20));
  GravityControlMode* g = gun();
  ASSERT_TRUE(g->grab(c->id, Vertex<3, float>(12.25f, 8.5f, 20)));
  // The gun's record is 24 bytes. Reading the character's whole record into a fresh Character
  // restores the same mode with the same id, grab point and distance.
  EXPECT_EQ(g->getSerializedSize(), 24);
  const std::vector<unsigned char> bytes = PhysicsFixtures::recordOf(*player);
  Character back;
  ASSERT_TRUE(PhysicsFixtures::readRecord(back, bytes));
  auto* loaded = dynamic_cast<GravityControlMode*>(back.getControlMode());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->constructionId, c->id);
  EXPECT_EQ(loaded->grabPoint, g->grabPoint);
  EXPECT_FLOAT_EQ(loaded->holdDistance, g->holdDistance);
  // Leaving the mode lets go and gives the gravity back.
  player->setControlMode(NoControlMode);
  EXPECT_EQ(physics->getConstructionBody(c)->getGravity(), btVector3(0, 0, -10));
}
