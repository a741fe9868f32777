// Torches, cubes, the home beacon, the platform and the flying gadgets, as far as they act
// without a physics world.
#include "MechanismFixture.h"
#include "mechanisms/ConstantGate.h"
#include "mechanisms/Lever.h"
#include "mechanisms/Lodestone.h"
#include "mechanisms/MountedGrappleGun.h"
#include "mechanisms/MovingPlatform.h"
#include "mechanisms/Propeller.h"
#include "mechanisms/SteeringSeat.h"
#include "mechanisms/ThrowableTorch.h"
#include "mechanisms/VariableTorch.h"

using namespace Quillmere;

TEST(VariableTorchLevels, LevelFollowsBrightness) {
  struct Case {
    float brightness;
    uint16_t level;
  } cases[] = {{0.5f, 7}, {1, 14}, {1.42f, 19}, {1.5f, 20}, {2, 20}, {0, 0}, {-3, 0}, {1e30f, 20}};
  for (const Case& c : cases) EXPECT_EQ(VariableTorch::lightLevelOf(c.brightness), c.level) << c.brightness;
  EXPECT_EQ(VariableTorch::lightLevelOf(std::numeric_limits<float>::quiet_NaN()), 0);
}

// The torch is wired to a constant gate, and its chunk starts with no source light. After one
// frame, brightness 1 gives level 14 in the torch's cell and 13 one block over in x.
TEST_F(MechanismTest, VariableTorchTakesItsInputAndLightsAChunkThatHadNoSourceLight) {
  VariableTorch* torch = static_cast<VariableTorch*>(place(VariableTorchType));
  EXPECT_TRUE(torch->flags & Mechanism::NotSolid);
  ConstantGate* input = static_cast<ConstantGate*>(place(ConstantGateType, 170, 165, 330));
  ASSERT_TRUE(torch->connectInput(0, input, 0));
  const Coord3 cell = torch->getBlockPosition();
  Chunk* chunk = world->chunkOfBlock(cell.x, cell.y, cell.z);
  ASSERT_NE(chunk, nullptr);

  ASSERT_FALSE(chunk->sourceLight);
  input->value = 1;
  frame();
  EXPECT_EQ(torch->brightness, 1.0f);
  ASSERT_TRUE(chunk->sourceLight) << "the torch's light came into the chunk";
  EXPECT_EQ(world->getSourceLightValue(cell.x, cell.y, cell.z), 14);
  EXPECT_EQ(world->getSourceLightValue(cell.x + 1, cell.y, cell.z), 13);
  EXPECT_EQ(torch->getLightLevel(), 14);
  EXPECT_EQ(torch->getOutput(0).number, 1.0f);
  // Output indices past 0 read as the number 0.
  EXPECT_EQ(torch->getOutput(1).number, 0.0f) << "only output 0 exists";
  input->value = 2;
  frame();
  EXPECT_EQ(torch->getLightLevel(), 20);
  // Output 0 echoes the input even when it is negative. The light level, however, clamps to 0.
  input->value = 2.0005f;
  frame();
  EXPECT_EQ(torch->brightness, 2.0f) << "changes up to 0.001 are not taken";
  input->value = -3;
  frame();
  EXPECT_EQ(torch->getLightLevel(), 0);
  EXPECT_EQ(torch->getOutput(0).number, -3.0f);
}

// A cube is the companion only if no companion exists when it is placed. Removing the companion
// lets the next placed cube take the role. A prototype created with face -1 never becomes the
// companion.
TEST_F(MechanismTest, CompanionCubeIsTheFirstPlacedWhileNoneExists) {
  CompanionCube* a = static_cast<CompanionCube*>(place(CompanionCubeType));
  CompanionCube* b = static_cast<CompanionCube*>(place(CompanionCubeType, 166, 165, 330));
  CompanionCube* c = static_cast<CompanionCube*>(place(CompanionCubeType, 167, 165, 330));
  EXPECT_TRUE(a->isCompanion);
  EXPECT_FALSE(b->isCompanion);
  EXPECT_FALSE(c->isCompanion);
  EXPECT_TRUE(a->isFreeBody());
  EXPECT_TRUE(a->flags & Mechanism::FreeBody);
  EXPECT_EQ(a->mass, 100.0f);
  removeMechanism(a);
  CompanionCube* d = static_cast<CompanionCube*>(place(CompanionCubeType, 168, 165, 330));
  EXPECT_TRUE(d->isCompanion);
  std::unique_ptr<Mechanism> prototype(createMechanismOfType(CompanionCubeType, 0, 0, 0, -1));
  EXPECT_FALSE(static_cast<CompanionCube*>(prototype.get())->isCompanion);
}

// setTransform copies the transform's origin into position. adjustReferencePoint subtracts its
// point from both the position and the transform origin: (3, 4, 5) - (1, 1, 1) = (2, 3, 4).
TEST_F(MechanismTest, LooseBodiesKeepTheirWholeTransform) {
  CompanionCube* cube = static_cast<CompanionCube*>(place(CompanionCubeType));
  btTransform t;
  t.setRotation(btQuaternion(btVector3(1, 0, 0), 0.7));
  t.setOrigin(btVector3(3, 4, 5));
  cube->setTransform(t);
  EXPECT_EQ(cube->position, (Vertex<3, float>(3.0f, 4.0f, 5.0f)));
  cube->adjustReferencePoint(Vertex<3, float>(1, 1, 1));
  EXPECT_EQ(cube->position, (Vertex<3, float>(2.0f, 3.0f, 4.0f)));
  EXPECT_FLOAT_EQ(float(cube->transform.getOrigin().x()), 2.0f);
  EXPECT_FLOAT_EQ(float(cube->transform.getOrigin().z()), 4.0f);

  ThrowableTorch* torch = static_cast<ThrowableTorch*>(place(ThrowableTorchType));
  EXPECT_TRUE(torch->isFreeBody());
  // A thrown torch starts at level 15 with its light pending, and the first setTransform clears
  // that flag. Subtracting (-1, 0, 0) moves x from 3 to 4.
  EXPECT_EQ(torch->getLightLevel(), 15);
  EXPECT_TRUE(torch->lightPending);
  torch->setTransform(t);
  EXPECT_FALSE(torch->lightPending);
  torch->adjustReferencePoint(Vertex<3, float>(-1, 0, 0));
  EXPECT_EQ(torch->position, (Vertex<3, float>(4.0f, 4.0f, 5.0f)));
  EXPECT_FLOAT_EQ(float(torch->transform.getOrigin().x()), 4.0f);
}

// homeBeacon is shared state. Building prototypes leaves it null. A newly placed beacon takes over
// only on its first frame, and the old beacon is then removed from the world. Removing the current
// home sets the pointer back to null.
TEST_F(MechanismTest, NewHomeBeaconReplacesTheOld) {
  EXPECT_EQ(homeBeacon, nullptr);
  createMechanismPrototypes();
  EXPECT_EQ(homeBeacon, nullptr) << "the prototype never becomes home";
  Mechanism* first = place(HomeBeaconType);
  EXPECT_EQ(homeBeacon, first);
  const int64_t firstId = first->id;
  Mechanism* second = place(HomeBeaconType, 170, 165, 330);
  EXPECT_EQ(homeBeacon, first) << "the old home stands until the new beacon's first frame";
  frame();
  EXPECT_EQ(homeBeacon, second);
  EXPECT_EQ(world->getMechanism(firstId), nullptr) << "the old beacon left the world";
  removeMechanism(second);
  EXPECT_EQ(homeBeacon, nullptr);

  Mechanism* third = place(HomeBeaconType);
  RecordBuffer record(*third);
  removeMechanism(third);
  Orvel::mstream in(record.bytes.data(), record.bytes.size(), Orvel::Read);
  // A beacon read back from its record is home immediately, without a frame. Its id is zeroed
  // before deletion, and the deletion still clears homeBeacon.
  std::unique_ptr<Mechanism> loaded(unserializeMechanism(HomeBeaconType, in));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(homeBeacon, loaded.get()) << "a loaded beacon is home at once";
  loaded->id = 0;
  loaded.reset();
  EXPECT_EQ(homeBeacon, nullptr);
}

// The game builds a beacon before it knows whether it fits (onto a construction) and deletes it
// again when it does not; the old home must survive that.
TEST_F(MechanismTest, BeaconRefusedAfterBuildingLeavesTheOldHome) {
  // The refused beacon is built, removed and deleted before any frame runs. The existing home
  // keeps both its role and its place in the world.
  Mechanism* first = place(HomeBeaconType);
  frames(2);
  Mechanism* refused = createMechanismOfType(HomeBeaconType, 170, 165, 330, 5);
  world->removeMechanism(refused->id);
  delete refused;
  EXPECT_EQ(homeBeacon, first);
  frames(2);
  EXPECT_EQ(homeBeacon, first);
  EXPECT_EQ(world->getMechanism(first->id), first);

  // Two placed in one frame: the later one is home after the frame, and only it is left.
  Mechanism* second = place(HomeBeaconType, 171, 165, 330);
  Mechanism* third = place(HomeBeaconType, 172, 165, 330);
  const int64_t firstId = first->id, secondId = second->id;
  frame();
  EXPECT_EQ(homeBeacon, third);
  EXPECT_EQ(world->getMechanism(firstId), nullptr);
  EXPECT_EQ(world->getMechanism(secondId), nullptr);
  EXPECT_EQ(world->getMechanism(third->id), third);
}

TEST_F(MechanismTest, MovingPlatformCyclesAndFollowsItsWire) {
  MovingPlatform* platform = static_cast<MovingPlatform*>(place(MovingPlatformType));
  EXPECT_EQ(platform->size, (Vertex<3, float>(0.95f, 0.95f, 0.51f)));
  // The platform's z is 331.01 plus half of its 0.51 height, which is 0.255.
  EXPECT_NEAR(platform->position[2], 331.01f + 0.255f, 1e-4);
  EXPECT_TRUE(platform->flags & Mechanism::FreeBody);
  EXPECT_FALSE(platform->flags & Mechanism::NotSolid);
  std::vector<float> drives;
  for (int k = 0; k < 5; ++k) {
    // Each activation cycles drive through 1, 0, -1, 0 and back to 1.
    platform->activate();
    drives.push_back(platform->drive);
  }
  EXPECT_EQ(drives, (std::vector<float>{1, 0, -1, 0, 1}));
  ConstantGate* input = static_cast<ConstantGate*>(place(ConstantGateType, 170, 165, 330));
  input->value = 0.5f;
  ASSERT_TRUE(platform->connectInput(0, input, 0));
  frame();
  EXPECT_EQ(platform->drive, 0.5f);
  // A manual activation changes drive only until the next frame, when the wired input sets it
  // again.
  platform->activate();
  EXPECT_EQ(platform->drive, 0.0f);
  frame();
  EXPECT_EQ(platform->drive, 0.5f) << "the wire takes over again";
  platform->applyForces(nullptr);
  EXPECT_EQ(platform->slider, nullptr) << "a member of a construction is not driven";
}

TEST_F(MechanismTest, PropellerClampsItsThrustAndTurnsItsRotor) {
  Propeller* propeller = static_cast<Propeller*>(place(PropellerType));
  ConstantGate* input = static_cast<ConstantGate*>(place(ConstantGateType, 170, 165, 330));
  frame();
  EXPECT_EQ(propeller->thrust, 0.0f) << "unwired";
  ASSERT_TRUE(propeller->connectInput(0, input, 0));
  input->value = 7;
  frame();
  EXPECT_EQ(propeller->thrust, 5.0f);
  // The rotor turns π/40 per unit of thrust per frame. With thrust clamped to 5, one frame adds
  // 5π/40, and a thrust of 0 leaves the angle unchanged.
  EXPECT_NEAR(propeller->rotorAngle, 5 * 3.14159265 / 40, 1e-6);
  input->value = -2;
  const float angle = propeller->rotorAngle;
  frame();
  EXPECT_EQ(propeller->thrust, 0.0f);
  EXPECT_EQ(propeller->rotorAngle, angle);
  // There is no physics body here, so this only checks that applyForces runs.
  propeller->applyForces(nullptr);
}

TEST_F(MechanismTest, LodestoneWeighsWhatItsInputSays) {
  Lodestone* stone = static_cast<Lodestone*>(place(LodestoneType));
  EXPECT_EQ(stone->mass, 100.0f);
  frame();
  EXPECT_EQ(stone->mass, 100.0f) << "unwired, it keeps its mass";
  ConstantGate* input = static_cast<ConstantGate*>(place(ConstantGateType, 170, 165, 330));
  ASSERT_TRUE(stone->connectInput(0, input, 0));
  input->value = 50;
  frame();
  // The mass follows the wired input. A change of 0.0005 is ignored, and negative input clamps the
  // mass to 0. After disconnection the last mass stays.
  EXPECT_EQ(stone->mass, 50.0f);
  input->value = 50.0005f;
  frame();
  EXPECT_EQ(stone->mass, 50.0f);
  input->value = -4;
  frame();
  EXPECT_EQ(stone->mass, 0.0f);
  stone->disconnectInput(0);
  frame();
  EXPECT_EQ(stone->mass, 0.0f) << "the last mass stays";
}

TEST_F(MechanismTest, SteeringSeatReportsItsAxes) {
  SteeringSeat* seat = static_cast<SteeringSeat*>(place(SteeringSeatType));
  EXPECT_EQ(seat->getControlMode(), 4);
  EXPECT_EQ(seat->getNumOutputs(), 3);
  EXPECT_EQ(seat->getOutput(0).type, MechanismValue::Number);
  EXPECT_EQ(seat->getOutput(0).number, 0.0f);
  // The seat has three number outputs. Reading index 3 gives a None value.
  EXPECT_EQ(seat->getOutput(3).type, MechanismValue::None);
  seat->axes[1] = -1;
  Propeller* propeller = static_cast<Propeller*>(place(PropellerType, 170, 165, 330));
  ASSERT_TRUE(propeller->connectInput(0, seat, 0));
  // The propeller reads output 0, which follows axes[0], so axes[1] has no effect on it. The value
  // -1 clamps to a thrust of 0.
  seat->axes[0] = 1;
  frame();
  EXPECT_EQ(propeller->thrust, 1.0f);
  seat->axes[0] = -1;
  frame();
  EXPECT_EQ(propeller->thrust, 0.0f);
}

TEST_F(MechanismTest, GrappleGunFiresOnlyFromAConstruction) {
  MountedGrappleGun* gun = static_cast<MountedGrappleGun*>(place(MountedGrappleGunType));
  EXPECT_EQ(gun->getNumInputs(), 2);
  // The gun is placed loose in the world, not on a construction. Neither a direct activation nor a
  // lever pulse on input 0 fires it, and its reel rate stays 0.
  gun->activate();
  EXPECT_FALSE(gun->isFired());
  Lever* lever = static_cast<Lever*>(place(LeverType, 170, 165, 330));
  ASSERT_TRUE(gun->connectInput(0, lever, 0));
  lever->activate();
  frame();
  EXPECT_FALSE(gun->isFired());
  gun->activate();
  EXPECT_FALSE(gun->isFired());
  EXPECT_EQ(gun->reelRate, 0.0f);
}
