// Placing and posing, levers, doors, gates, the constant and the timer.
#include <array>

#include "MechanismFixture.h"
#include "geometry/LLVertexArray.h"
#include "mechanisms/ArithmeticGate.h"
#include "mechanisms/ConstantGate.h"
#include "mechanisms/Door.h"
#include "mechanisms/Lever.h"
#include "mechanisms/LogicGate.h"
#include "mechanisms/TimerMechanism.h"
#include "render/LightBrightness.h"

using namespace Quillmere;

namespace {

// Compares component by component within 1e-4, naming the component that fails.
void expectNear(const Vertex<3, float>& a, const Vertex<3, float>& b) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-4) << "component " << i;
}

// The attribute mask for the vertex array shared by the draw calls below.
LLVertexArray::Attributes meshAttributes() { return 0x460; }

}  // namespace

// Face 5 is the top: x and y sit at the block's centre and z is the block's top plus half the
// height plus 0.01, so 30 + 1 + 1 + 0.01 = 32.01.
TEST_F(MechanismTest, PlacedMechanismGrowsAwayFromItsFace) {
  Mechanism m(LeverType, 10, 20, 30, 5);
  EXPECT_NE(m.id, 0);
  m.setSize(1, 0.1f, 2);
  expectNear(m.position, Vertex<3, float>(10.5f, 20.5f, 32.01f));
  // Face 0 puts the mechanism on the low-x side: 10 - 0.4 / 2 - 0.01 = 9.79, with y and z at the
  // block's centre.
  Mechanism side(LeverType, 10, 20, 30, 0);
  side.setSize(0.4f, 1, 1);
  expectNear(side.position, Vertex<3, float>(9.79f, 20.5f, 30.5f));
  // Made from a type alone it has no block to grow from, so setSize stores the size and leaves the
  // position at zero.
  Mechanism empty(LeverType);
  empty.setSize(3, 4, 5);
  EXPECT_EQ(empty.position, (Vertex<3, float>()));
  EXPECT_EQ(empty.size, (Vertex<3, float>(3.0f, 4.0f, 5.0f)));
}

// adjustReferencePoint subtracts the given point, so the loose lever's expected placement before
// the shift was (10.5, 20.5, 31.01); one with a construction id keeps its position.
TEST_F(MechanismTest, OnlyMechanismsOutsideAConstructionFollowTheOrigin) {
  Mechanism loose(LeverType, 10, 20, 30, 5);
  Mechanism member(LeverType, 10, 20, 30, 5);
  member.constructionId = 77;
  const Vertex<3, float> before = member.position;
  loose.adjustReferencePoint(Vertex<3, float>(1, 2, 3));
  member.adjustReferencePoint(Vertex<3, float>(1, 2, 3));
  expectNear(loose.position, Vertex<3, float>(9.5f, 18.5f, 28.01f));
  EXPECT_EQ(member.position, before);
  member.constructionId = 0;
}

// The factor is 1 when there is no block to look at, no loaded chunk, or no world; otherwise it
// comes from the light of the cell in front of the face, here block (165, 165, 331) above the top
// face.
TEST_F(MechanismTest, LightFactorIsFullWhereNothingIsKnown) {
  Mechanism unregistered(LeverType);
  EXPECT_EQ(unregistered.getLightFactor(), 1.0f);
  Mechanism far(LeverType, 5000, 5000, 5000, 5);
  EXPECT_EQ(far.getLightFactor(), 1.0f) << "chunk not loaded";
  Mechanism near(LeverType, 165, 165, 330, 5);
  Chunk* chunk = world->chunkOfBlock(165, 165, 331);
  ASSERT_NE(chunk, nullptr);
  chunk->skyLight.set(blockIndex(165, 165, 331), 4);
  EXPECT_FLOAT_EQ(near.getLightFactor(), brightnessOfLevel(4));
  // With source light 9 set over sky light 4, the factor follows level 9.
  chunk->ensureSourceLight()[blockIndex(165, 165, 331)] = 9;
  EXPECT_FLOAT_EQ(near.getLightFactor(), brightnessOfLevel(9));
  {
    // Takes the world away for this scope only.
    PhysicsGlobals::SetAside noWorld;
    EXPECT_EQ(near.getLightFactor(), 1.0f) << "no world";
  }
}

// A plain Mechanism adds nothing to the array; the constant gate adds its body's 16 vertices and
// 24 indices plus 24 of each for every character of "-10".
TEST_F(MechanismTest, DrawingFillsTheSharedArray) {
  LLVertexArray array(meshAttributes(), 64, 64);
  Mechanism plain(LeverType);
  const MeshRange none = plain.draw(array);
  EXPECT_EQ(none.vertexCount, 0);
  EXPECT_EQ(none.indexCount, 0);
  Lever* lever = static_cast<Lever*>(place(LeverType));
  const MeshRange shared = lever->draw(array);
  EXPECT_EQ(shared.vertexCount, 8);
  EXPECT_EQ(shared.indexCount, 24);
  const MeshRange gate = place(ArithmeticGateType)->draw(array);
  EXPECT_EQ(gate.vertexCount, 16);
  EXPECT_EQ(gate.indexCount, 24);
  ConstantGate* constant = static_cast<ConstantGate*>(place(ConstantGateType));
  constant->value = -10;
  const MeshRange digits = constant->draw(array);
  EXPECT_EQ(digits.vertexCount, 24 * 3 + 16);
  EXPECT_EQ(digits.indexCount, 24 * 3 + 24);
}

// On the top face the lever's output is -1 with the handle at -30 degrees; activation gives 1 and
// +30 degrees and moves y from 165.65 to 165.35, and a second activation restores both.
TEST_F(MechanismTest, LeverFlipsItsOutputPoseAndBack) {
  Lever* lever = static_cast<Lever*>(place(LeverType, 165, 165, 330, 5));
  const Vertex<3, float> start = lever->position;
  expectNear(start, Vertex<3, float>(165.5f, 165.65f, 331.31f));
  EXPECT_EQ(lever->getOutput(0).number, -1.0f);
  EXPECT_EQ(lever->angleX, -30.0f);
  EXPECT_TRUE(lever->flags & Mechanism::NotSolid);
  lever->activate();
  EXPECT_EQ(lever->getOutput(0).number, 1.0f);
  EXPECT_EQ(lever->getOutput(3).number, 1.0f) << "every index answers alike";
  EXPECT_EQ(lever->angleX, 30.0f);
  expectNear(lever->position, Vertex<3, float>(165.5f, 165.35f, 331.31f));
  lever->activate();
  EXPECT_FLOAT_EQ(lever->position[1], start[1]);
  EXPECT_EQ(lever->angleX, -30.0f);

  // On face 1 the lever is turned 90 degrees about z, so activation moves it along x (165.3 to
  // 165.6) instead of y.
  Lever* side = static_cast<Lever*>(place(LeverType, 165, 165, 330, 1));
  EXPECT_EQ(side->angleZ, 90.0f);
  expectNear(side->position, Vertex<3, float>(165.3f, 164.93f, 330.5f));
  side->activate();
  expectNear(side->position, Vertex<3, float>(165.6f, 164.93f, 330.5f));
}

TEST_F(MechanismTest, DoorTurnsToItsWallsAndSwingsOpen) {
  Door* door = static_cast<Door*>(place(DoorType, 165, 165, 330, 5));
  const Vertex<3, float> anchor = door->anchor;
  expectNear(anchor, Vertex<3, float>(165.5f, 165.5f, 332.01f));
  EXPECT_FALSE(door->flags & Mechanism::NotSolid);

  // Walls along x beside the door's cell.
  world->setBlock(164, 165, 332, 1);
  world->setBlock(166, 165, 332, 1);
  // A frame evaluates the door, which then looks at the blocks beside its cell to choose its face.
  frame();
  EXPECT_EQ(door->face, 0);
  EXPECT_FALSE(door->open);
  EXPECT_EQ(door->angleZ, 0.0f);
  door->activate();
  EXPECT_EQ(door->angleZ, 90.0f);
  expectNear(door->position, Vertex<3, float>(anchor[0] - 0.39f, anchor[1] + 0.39f, anchor[2]));
  EXPECT_EQ(door->getAnchorPosition(), anchor);

  // Walls along y instead.
  world->setBlock(164, 165, 332, 0);
  world->setBlock(166, 165, 332, 0);
  world->setBlock(165, 164, 332, 1);
  world->setBlock(165, 166, 332, 1);
  frame();
  // Facing the y walls, the closed panel sits at anchor + (0.39, -0.39) and the open one lies
  // exactly on the anchor.
  EXPECT_EQ(door->face, 1);
  EXPECT_EQ(door->angleZ, 0.0f);
  expectNear(door->position, Vertex<3, float>(anchor[0] + 0.39f, anchor[1] - 0.39f, anchor[2]));
  door->activate();
  EXPECT_EQ(door->angleZ, 90.0f);
  EXPECT_EQ(door->position, anchor);

  // Walls on both axes: x wins; none at all keeps the last orientation.
  world->setBlock(164, 165, 332, 1);
  // Walls on both axes give face 0, and with no walls the door keeps its last face.
  frame();
  EXPECT_EQ(door->face, 0);
  for (auto b : {std::array<int64_t, 2>{164, 165}, {165, 164}, {165, 166}})
    world->setBlock(b[0], b[1], 332, 0);
  frame();
  EXPECT_EQ(door->face, 0);
}

// Once wired, each frame sets open from whether the input is above 0, so 0 and -1 close it and
// even 0.0001 opens it.
TEST_F(MechanismTest, WiredDoorFollowsItsInputStrictlyAboveZero) {
  Door* door = static_cast<Door*>(place(DoorType, 165, 165, 330, 5));
  ConstantGate* constant = static_cast<ConstantGate*>(place(ConstantGateType, 170, 165, 330));
  ASSERT_TRUE(door->connectInput(0, constant, 0));
  for (float v : {0.0f, -1.0f, 0.0001f, 3.0f}) {
    constant->value = v;
    frame();
    EXPECT_EQ(door->open, v > 0) << v;
  }
  // Activation flips open at once, but the next frame reads the wire (still 3) and opens the door
  // again.
  door->activate();
  EXPECT_FALSE(door->open) << "an activation lasts until the next evaluation";
  frame();
  EXPECT_TRUE(door->open);
}

// Moving the door moves the anchor too: after a shift of (-100, +1, 0), closing and reopening
// lands on the open pose shifted by the same amount, and setPosition puts the anchor on the given
// point.
TEST_F(MechanismTest, DoorAnchorMovesWithThePanel) {
  Door* door = static_cast<Door*>(place(DoorType, 165, 165, 330, 5));
  door->activate();
  const Vertex<3, float> openAt = door->position;
  door->adjustReferencePoint(Vertex<3, float>(100, 0, 0));
  door->translate(Vertex<3, float>(0, 1, 0));
  door->activate();
  door->activate();
  expectNear(door->position, Vertex<3, float>(openAt[0] - 100, openAt[1] + 1, openAt[2]));
  door->setPosition(Vertex<3, float>(1, 2, 3));
  EXPECT_EQ(door->getAnchorPosition(), (Vertex<3, float>(1.0f, 2.0f, 3.0f)));
}

// Division by a divisor within 0.00005 of zero gives 0. Modulus works on the operands cut toward
// zero to integers: 7.9 % -2.5 becomes 7 % -2 = 1, and 5 % 0.5 becomes 5 % 0, giving 0.
// -2147483648 % -1 gives 0, and 1e20 is clamped to 2147483647 first.
TEST(GateTables, ArithmeticOperations) {
  struct Case {
    int32_t op;
    float a, b, result;
  } cases[] = {
      {ArithmeticGate::Add, 2.5f, 4, 6.5f},
      {ArithmeticGate::Multiply, -3, 4, -12},
      {ArithmeticGate::Subtract, 5, 3, 2},
      {ArithmeticGate::Divide, 1, 4, 0.25f},
      {ArithmeticGate::Divide, 1, 0.00005f, 0},
      {ArithmeticGate::Divide, 1, -0.00005f, 0},
      {ArithmeticGate::Modulus, 7.9f, -2.5f, 1},
      {ArithmeticGate::Modulus, -7, 2, -1},
      {ArithmeticGate::Modulus, 5, 0.5f, 0},
      {ArithmeticGate::Modulus, -2147483648.0f, -1, 0},
      {ArithmeticGate::Modulus, 1e20f, 7, float(2147483647 % 7)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ArithmeticGate::compute(c.op, c.a, c.b), c.result) << c.op << " " << c.a << " " << c.b;
}

// Truth goes by size, not sign: -2 and -0.5 count as true while 0.00001 and 0.000005 count as
// false; Not ignores its second input, here 9.
TEST(GateTables, LogicOperations) {
  struct Case {
    int32_t op;
    float a, b, result;
  } cases[] = {
      {LogicGate::And, 1, 1, 1},       {LogicGate::And, 1, 0, 0},         {LogicGate::Or, 0, -2, 1},
      {LogicGate::Or, 0, 0.00001f, 0}, {LogicGate::Not, 0.000005f, 9, 1}, {LogicGate::Not, -0.5f, 0, 0},
      {LogicGate::Xor, 1, -1, 0},      {LogicGate::Xor, 0, 3, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LogicGate::compute(c.op, c.a, c.b), c.result) << c.op << " " << c.a << " " << c.b;
}

// With both inputs 0 each of the five arithmetic operations gives 0, including 0 / 0 and 0 % 0,
// and a fifth activation wraps back to Add.
TEST_F(MechanismTest, GatesCycleTheirOperationsAndStartAtZero) {
  ArithmeticGate* arithmetic = static_cast<ArithmeticGate*>(place(ArithmeticGateType));
  LogicGate* logic = static_cast<LogicGate*>(place(LogicGateType, 166, 165, 330));
  for (int op = 0; op < 5; ++op) {
    ASSERT_EQ(arithmetic->operation, op);
    frame();
    EXPECT_EQ(arithmetic->getOutput(0).number, 0.0f) << "unwired inputs count as 0";
    arithmetic->activate();
  }
  EXPECT_EQ(arithmetic->operation, ArithmeticGate::Add);
  EXPECT_EQ(logic->getNumInputs(), 2);
  // Two steps from And reach Not, which has one input and an output of 0 or 1; two more return to
  // And, so logic has four operations.
  for (int k = 0; k < 2; ++k) logic->activate();
  EXPECT_EQ(logic->getNumInputs(), 1);
  EXPECT_EQ(logic->getOutputRange(), std::make_pair(0.0f, 1.0f));
  frame();
  EXPECT_EQ(logic->getOutput(0).number, 1.0f) << "NOT of an unwired input";
  for (int k = 0; k < 2; ++k) logic->activate();
  EXPECT_EQ(logic->operation, LogicGate::And);
  EXPECT_TRUE(arithmetic->flags & Mechanism::NotSolid);
  EXPECT_TRUE(logic->flags & Mechanism::NotSolid);
}

TEST_F(MechanismTest, ConstantGateCyclesAndCopiesItsWire) {
  ConstantGate* constant = static_cast<ConstantGate*>(place(ConstantGateType));
  EXPECT_FALSE(constant->flags & Mechanism::NotSolid);
  EXPECT_EQ(constant->value, 1.0f);
  // Each activation adds 1 from the start of 1, so nine give 10; the next goes round to -10.
  for (int k = 0; k < 9; ++k) constant->activate();
  EXPECT_EQ(constant->value, 10.0f);
  constant->activate();
  EXPECT_EQ(constant->value, -10.0f);

  ConstantGate* source = static_cast<ConstantGate*>(place(ConstantGateType, 166, 165, 330));
  source->value = 9.5f;
  ASSERT_TRUE(constant->connectInput(0, source, 0));
  // The frame copies the wire's 9.5 over the value the activation had just set.
  constant->activate();
  frame();
  EXPECT_EQ(constant->value, 9.5f) << "the wire overwrites an activation";
  constant->disconnectInput(0);
  frame();
  EXPECT_EQ(constant->value, 9.5f) << "unwired, it keeps the last copy";
  // From 9.5 an activation lands on -10, as it does from 10.
  constant->activate();
  EXPECT_EQ(constant->value, -10.0f);
}

TEST_F(MechanismTest, ConstantGateShowsOneDigitAfterThePoint) {
  ConstantGate* constant = static_cast<ConstantGate*>(place(ConstantGateType));
  struct Case {
    float value;
    const char* text;
  } cases[] = {{2.25f, "2.2"}, {3.14159f, "3.1"}, {-10, "-10"}, {1e-05f, "1e-05"}, {1, "1"}, {-0.5f, "-0.5"}};
  for (const Case& c : cases) {
    constant->value = c.value;
    EXPECT_EQ(constant->displayText(), c.text);
  }
}

// At 60 frames to the second the output is the tick count divided by 6 and rounded down: 5 frames
// give 0, 6 give 1, 59 give 9 and 60 give 10.
TEST_F(MechanismTest, TimerCountsTenthsOfPlay) {
  TimerMechanism* timer = static_cast<TimerMechanism*>(place(TimerMechanismType));
  struct Step {
    int frames;
    float output;
  } steps[] = {{5, 0}, {1, 1}, {53, 9}, {1, 10}};
  for (const Step& s : steps) {
    frames(s.frames);
    EXPECT_EQ(timer->getOutput(0).number, s.output) << timer->ticks;
  }
  timer->ticks = 125;
  // The tick count survives the record, so the loaded timer shows 125 / 6 = 20 rounded down.
  RecordBuffer record(*timer);
  Orvel::mstream in(record.bytes.data(), record.bytes.size(), Orvel::Read);
  std::unique_ptr<Mechanism> loaded(unserializeMechanism(TimerMechanismType, in));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->getOutput(0).number, 20.0f);
  // The count goes on from where it stood: 126 ticks make 21 tenths, 136 make 22.
  loaded->update();
  EXPECT_EQ(loaded->getOutput(0).number, 21.0f);
  for (int k = 0; k < 10; ++k) loaded->update();
  EXPECT_EQ(loaded->getOutput(0).number, 22.0f);
  loaded->id = 0;
}

TEST_F(MechanismTest, TimerThroughModulusBlinksEverySixFrames) {
  TimerMechanism* timer = static_cast<TimerMechanism*>(place(TimerMechanismType));
  ArithmeticGate* modulus = static_cast<ArithmeticGate*>(place(ArithmeticGateType, 166, 165, 330));
  ConstantGate* two = static_cast<ConstantGate*>(place(ConstantGateType, 167, 165, 330));
  two->value = 2;
  modulus->operation = ArithmeticGate::Modulus;
  ASSERT_TRUE(modulus->connectInput(0, timer, 0));
  ASSERT_TRUE(modulus->connectInput(1, two, 0));
  std::vector<float> seen;
  // The timer is evaluated before the modulus in the same frame, so after frame k + 1 the result
  // is ((k + 1) / 6) % 2: 0 for the first five frames, 1 for the next six, and so on.
  for (int k = 0; k < 24; ++k) {
    frame();
    seen.push_back(modulus->result);
  }
  for (int k = 0; k < 24; ++k) EXPECT_EQ(seen[k], float(((k + 1) / 6) % 2)) << k;
}
