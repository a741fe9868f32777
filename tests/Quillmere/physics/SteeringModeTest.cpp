/*
 * Tests the steering control mode. The use key sits the player on a SteeringSeat and gets him up
 * again, and movement keys drive the seat's axes instead of walking. A seated player follows a
 * moving construction or is held in place, and a saved seated player finds his seat again when
 * read back. The fixture builds a floor and a weightless player, and it owns every construction
 * and mechanism it creates. TearDown drops the player's control mode before it frees the seats and
 * the constructions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CharacterFixtures.h"
#include "geometry/BulletConversions.h"
#include "mechanisms/Lever.h"
#include "mechanisms/SteeringSeat.h"
#include "physics/Construction.h"
#include "physics/SteeringControlMode.h"

using namespace Quillmere;
using CharacterFixtures::CharacterTest;
using CharacterFixtures::key;

namespace {

class SteeringTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    layFloor(0);
    addPlayer(Vertex<3, float>(10.5f, 8.5f, 12));
    // Gravity is off, so the player stays where he is put and position checks measure only what
    // the mode does.
    body()->setGravity(btVector3(0, 0, 0));
  }
  void TearDown() override {
    // The control mode is reset first, while the seat it was given still exists; clearing
    // mechanisms afterwards destroys the seats.
    if (player) player->setControlMode(NoControlMode);
    mechanisms.clear();
    // Each construction is taken out of the physics world before its unique_ptr is destroyed by
    // the clear below.
    for (auto& c : constructions) physics->removeConstruction(c.get());
    constructions.clear();
    CharacterTest::TearDown();
  }
  // A seat on a one-block construction just below the player.
  SteeringSeat* seatOnConstruction() {
    // A construction at (10.5, 8.5, 10.5), under the player at z 12; the seat sits 0.6 above its
    // origin.
    constructions.push_back(std::make_unique<Construction>(Vertex<3, float>(10.5f, 8.5f, 10.5f)));
    Construction* c = constructions.back().get();
    world->addConstruction(c, c->id);
    physics->addConstruction(c);
    c->addBlock(BlockId::TestBlock, 0, 0, 0);
    // The construction's body is weightless too, so it stays put unless a test moves it.
    physics->getConstructionBody(c)->setGravity(btVector3(0, 0, 0));
    auto seat = std::make_unique<SteeringSeat>(10, 8, 11, 5);
    SteeringSeat* s = seat.get();
    // The fixture keeps ownership; the construction only gets the raw pointer.
    mechanisms.push_back(std::move(seat));
    s->constructionId = c->id;
    s->position = Vertex<3, float>(0, 0, 0.6f);
    c->addMechanism(s);
    return s;
  }
  // The seat gets no constructionId and belongs to no construction.
  SteeringSeat* looseSeat() {
    auto seat = std::make_unique<SteeringSeat>(10, 8, 11, 5);
    SteeringSeat* s = seat.get();
    mechanisms.push_back(std::move(seat));
    return s;
  }
  std::vector<std::unique_ptr<Construction>> constructions;
  std::vector<std::unique_ptr<Mechanism>> mechanisms;
};

}  // namespace

TEST_F(SteeringTest, UseKeyTakesTheSeatAndGetsUpAgain) {
  SteeringSeat* seat = seatOnConstruction();
  const float seatMass = seat->mass;
  context.hovered = seat->id;
  PhysicsFixtures::Captured said(standardPrinter);
  EXPECT_TRUE(player->keyDown(key('e')));
  EXPECT_NE(said.text().find("Switching to control mode"), std::string::npos);
  ASSERT_TRUE(player->getControlMode());
  EXPECT_EQ(player->getControlMode()->getKind(), SteeringMode);
  // While seated, the seat's mass is expected to be 100 more; getting up takes it off again.
  EXPECT_FLOAT_EQ(seat->mass, seatMass + 100);
  EXPECT_EQ(body()->getCollisionFlags(), 4) << "the seated body touches nothing";

  EXPECT_TRUE(player->keyDown(key('e')));
  EXPECT_EQ(player->getControlMode(), nullptr);
  EXPECT_FLOAT_EQ(seat->mass, seatMass);
  EXPECT_EQ(body()->getCollisionFlags(), 0);
}

TEST_F(SteeringTest, MovementKeysSetTheSeatsOutputs) {
  SteeringSeat* seat = seatOnConstruction();
  player->setControlMode(SteeringMode, seat);
  const struct {
    int32_t key;
    int axis;
    float value;
  } cases[] = {{'w', 0, 1}, {'s', 0, -1}, {'d', 1, 1}, {'a', 1, -1}, {'x', 2, 1}, {'z', 2, -1}};
  for (const auto& k : cases) {
    EXPECT_TRUE(player->keyDown(key(k.key)));
    EXPECT_FLOAT_EQ(seat->axes[k.axis], k.value) << char(k.key);
    EXPECT_TRUE(player->keyUp(key(k.key)));
    EXPECT_FLOAT_EQ(seat->axes[k.axis], 0) << char(k.key);
  }
  EXPECT_FLOAT_EQ(player->forwardInput, 0) << "the keys no longer walk";
  // While seated, 'q' and space are not consumed.
  EXPECT_FALSE(player->keyDown(key('q')));
  EXPECT_FALSE(player->keyDown(key(SpaceKey)));
}

TEST_F(SteeringTest, SeatedPlayerRidesWithTheConstruction) {
  SteeringSeat* seat = seatOnConstruction();
  Construction* c = constructions.back().get();
  player->setControlMode(SteeringMode, seat);
  const Vertex<3, float> sitting = player->position;
  player->keyDown(key('w'));
  frames(5);
  EXPECT_LT((player->position - sitting).magnitude(), 1e-3f) << "'w' does not walk";
  // The construction moves; the player keeps his place on it.
  btRigidBody* platform = physics->getConstructionBody(c);
  // The construction's body and its own transform are both shifted 3 along x; one postStep must
  // then carry the player to sitting x + 3, with no velocity left.
  btTransform moved = platform->getWorldTransform();
  moved.setOrigin(moved.getOrigin() + btVector3(3, 0, 0));
  platform->setCenterOfMassTransform(moved);
  c->transform.setOrigin(c->transform.getOrigin() + btVector3(3, 0, 0));
  player->postStep(body(), 1.0f / 60);
  EXPECT_NEAR(player->position[0], sitting[0] + 3, 1e-3f);
  EXPECT_NEAR(body()->getWorldTransform().getOrigin().x(), sitting[0] + 3, 1e-3f);
  EXPECT_EQ(body()->getLinearVelocity(), btVector3(0, 0, 0));
}

TEST_F(SteeringTest, SeatWithoutConstructionHoldsThePlayerWhereHeSat) {
  SteeringSeat* seat = looseSeat();
  player->setControlMode(SteeringMode, seat);
  const Vertex<3, float> sitting = player->position;
  // At 4 per second, three frames of 1/60 would move the player 0.2; the seat must hold him within
  // 1e-3.
  body()->setLinearVelocity(btVector3(4, 0, 0));
  frames(3);
  EXPECT_LT((player->position - sitting).magnitude(), 1e-3f);
}

TEST_F(SteeringTest, UseKeyWithoutATargetIsConsumedAndDoesNothing) {
  context.hovered = 0;
  EXPECT_TRUE(player->keyDown(key('e')));
  // No mechanism exists in this test, so this id matches nothing.
  context.hovered = 987654;
  EXPECT_TRUE(player->keyDown(key('e')));
  EXPECT_EQ(player->getControlMode(), nullptr);
}

TEST_F(SteeringTest, UseKeyFlipsALever) {
  mechanisms.push_back(std::make_unique<Lever>(12, 8, 1, 5));
  auto* lever = static_cast<Lever*>(mechanisms.back().get());
  context.hovered = lever->id;
  EXPECT_TRUE(player->keyDown(key('e')));
  // One press turns the lever on; it gives no control mode.
  EXPECT_EQ(lever->on, 1);
  EXPECT_EQ(player->getControlMode(), nullptr);
}

TEST_F(SteeringTest, BrokenSeatIsNeverTouched) {
  SteeringSeat* seat = seatOnConstruction();
  player->setControlMode(SteeringMode, seat);
  // The seat is destroyed while the player still sits on it; later keys and getting up must not
  // reach it.
  mechanisms.clear();
  EXPECT_TRUE(player->keyDown(key('w')));
  player->setControlMode(NoControlMode);
  EXPECT_EQ(body()->getCollisionFlags(), 0);
}

TEST_F(SteeringTest, SeatedPlayerReadFromASaveFindsHisSeat) {
  SteeringSeat* seat = seatOnConstruction();
  player->setControlMode(SteeringMode, seat);
  frames(1);
  const std::vector<unsigned char> bytes = PhysicsFixtures::recordOf(*player);
  EXPECT_EQ(bytes.size(), 232 + player->inventory.getSerializedSize() + 9);
  const float savedMass = seat->mass;

  // The saved player replaces the live one in the world and the physics world.
  player->setControlMode(NoControlMode);
  seat->mass = savedMass;
  Character* loaded = new Character();
  PhysicsFixtures::Captured errors(errorPrinter);
  ASSERT_TRUE(PhysicsFixtures::readRecord(*loaded, bytes));
  EXPECT_TRUE(errors.text().empty()) << errors.text();
  ASSERT_TRUE(loaded->getControlMode());
  EXPECT_EQ(loaded->getControlMode()->getKind(), SteeringMode);
  auto* mode = static_cast<SteeringControlMode*>(loaded->getControlMode());
  // The loaded player is put where the live one sat before postStep, so the seat is near him.
  loaded->position = player->position;
  mode->postStep(1.0f / 60);
  EXPECT_EQ(mode->getSeat(), seat);
  EXPECT_FALSE(mode->lostSeat());
  loaded->setControlMode(NoControlMode);
  EXPECT_FLOAT_EQ(seat->mass, savedMass - 100) << "getting up takes the saved player's mass off";
  delete loaded;
}

TEST_F(SteeringTest, SeatedPlayerWithNoSeatNearbyStands) {
  SteeringSeat* seat = seatOnConstruction();
  player->setControlMode(SteeringMode, seat);
  const std::vector<unsigned char> bytes = PhysicsFixtures::recordOf(*player);
  player->setControlMode(NoControlMode);
  // With every seat gone, the loaded player's seat cannot be found, and postStep with no body must
  // drop his mode.
  mechanisms.clear();

  Character loaded;
  ASSERT_TRUE(PhysicsFixtures::readRecord(loaded, bytes));
  ASSERT_TRUE(loaded.getControlMode());
  loaded.position = player->position;
  loaded.postStep(nullptr, 1.0f / 60);
  EXPECT_EQ(loaded.getControlMode(), nullptr);
}
