// Wires, their two stored ends, and the once-per-frame evaluation order.
#include "MechanismFixture.h"
#include "mechanisms/ArithmeticGate.h"
#include "mechanisms/ConstantGate.h"
#include "mechanisms/Door.h"
#include "mechanisms/Lever.h"
#include "mechanisms/LogicGate.h"
#include "mechanisms/MechanismValue.h"

using namespace Quillmere;

namespace {

// Counts its updates and remembers what its input read at each.
class Probe : public Mechanism {
 public:
  Probe() : Mechanism() {}
  // Two input ports let a second wire land on port 1, as the update-order test does with the loose
  // probe, while update only records port 0.
  int getNumInputs() override { return 2; }
  int getNumOutputs() override { return 1; }
  // The output is the update count, so a reader sees 1 in the first frame if its source updated
  // before it and 0 if not; the ordering tests rest on this.
  MechanismValue getOutput(int64_t) override { return MechanismValue(float(updates)); }
  void update() override {
    ++updates;
    seen.push_back(to_f(getInput(0)));
  }
  int updates = 0;
  std::vector<float> seen;
};

}  // namespace

// to_f passes numbers through and reads none as 0. It parses a string's leading number after any
// spaces, so "  3.25 volts" gives 3.25 and "-1e2" gives -100, and a string with no number gives 0,
// all without a message. Only a value whose type tag is unknown, here 7 while number holds 9,
// yields 0 and writes to the error printer.
TEST(MechanismValueTest, ConversionsToNumbers) {
  PrinterCapture errors(errorPrinter);
  EXPECT_EQ(to_f(MechanismValue(2.5f)), 2.5f);
  EXPECT_EQ(to_f(MechanismValue()), 0.0f);
  EXPECT_EQ(to_f(MechanismValue(std::string("  3.25 volts"))), 3.25f);
  EXPECT_EQ(to_f(MechanismValue(std::string("-1e2"))), -100.0f);
  EXPECT_EQ(to_f(MechanismValue(std::string("volts"))), 0.0f);
  EXPECT_EQ(errors.text(), "") << "none and texts convert silently";
  MechanismValue odd;
  odd.type = 7;
  odd.number = 9;
  EXPECT_EQ(to_f(odd), 0.0f);
  EXPECT_NE(errors.text().find("Mechanism to_f() called with non numerical convertible type"),
            std::string::npos);
}

// A port holds one wire. Connecting a second source must also drop the door from the first lever's
// target and target-input lists, so both ends of every wire agree.
TEST_F(MechanismTest, NewWireReplacesTheOldOneAtBothEnds) {
  Mechanism* door = place(DoorType, 165, 165, 330);
  Mechanism* first = place(LeverType, 166, 165, 330);
  Mechanism* second = place(LeverType, 167, 165, 330);
  ASSERT_TRUE(door->connectInput(0, first, 0));
  ASSERT_TRUE(door->connectInput(0, second, 0));
  EXPECT_EQ(door->inputs[0], second->id);
  EXPECT_TRUE(first->outputTargets[0].empty());
  EXPECT_TRUE(first->outputTargetInputs[0].empty());
  ASSERT_EQ(second->outputTargets[0].size(), 1u);
  EXPECT_EQ(second->outputTargets[0][0], door->id);
  EXPECT_EQ(door->getInputSource(0), second);
  EXPECT_EQ(second->getOutputTarget(0, 0), door);
  // Index 1 is past the single entry of the list, so getOutputTarget answers nullptr rather than
  // reading beyond it.
  EXPECT_EQ(second->getOutputTarget(0, 1), nullptr) << "past the list";
  expectWiringConsistent();
}

// The arithmetic gate has two inputs and one output, and a door has no output. Every refused call
// must leave the gate's inputs at 0 and the lever's target list untouched.
TEST_F(MechanismTest, ConnectRefusesPortsOutsideTheCounts) {
  Mechanism* gate = place(ArithmeticGateType);
  Mechanism* lever = place(LeverType, 166, 165, 330);
  Mechanism* door = place(DoorType, 167, 165, 330);
  EXPECT_FALSE(gate->connectInput(2, lever, 0)) << "two inputs";
  EXPECT_FALSE(gate->connectInput(-1, lever, 0));
  EXPECT_FALSE(gate->connectInput(0, lever, 1)) << "one output";
  EXPECT_FALSE(gate->connectInput(0, door, 0)) << "a door has no output";
  EXPECT_FALSE(gate->connectInput(0, nullptr, 0));
  // Built with -1 and never placed in the world, this lever has no id a wire could store.
  std::unique_ptr<Mechanism> unregistered(createMechanismOfType(LeverType, 0, 0, 0, -1));
  EXPECT_FALSE(gate->connectInput(0, unregistered.get(), 0))
      << "an object without id cannot be named by a wire";
  // All four input slots are checked, including the two past the gate's count, so no refused call
  // wrote anywhere.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gate->inputs[i], 0);
  EXPECT_TRUE(lever->outputTargets[0].empty());
}

// Reading an unwired port, or a port past the door's count such as 3, gives None, and to_f reads
// that as 0. No message is printed in either case.
TEST_F(MechanismTest, UnwiredInputReadsNoneSilently) {
  Mechanism* door = place(DoorType);
  PrinterCapture errors(errorPrinter);
  EXPECT_EQ(door->getInput(0).type, MechanismValue::None);
  EXPECT_EQ(to_f(door->getInput(0)), 0.0f);
  EXPECT_EQ(door->getInput(3).type, MechanismValue::None);
  EXPECT_EQ(errors.text(), "");
}

// One lever output fans out to three doors. All three must open in the same frame the lever is
// switched, not a frame later.
TEST_F(MechanismTest, OneOutputOpensThreeDoorsInOneFrame) {
  Lever* lever = static_cast<Lever*>(place(LeverType, 170, 165, 330));
  std::vector<Door*> doors;
  for (int k = 0; k < 3; ++k) {
    doors.push_back(static_cast<Door*>(place(DoorType, 165 + k, 168, 330)));
    ASSERT_TRUE(doors.back()->connectInput(0, lever, 0));
  }
  frame();
  for (Door* d : doors) EXPECT_FALSE(d->open);
  lever->activate();
  frame();
  for (Door* d : doors) EXPECT_TRUE(d->open);
  expectWiringConsistent();
}

// The numbers trace through the chain. With the lever off the adder reads -1 and the door stays
// shut. Once it is on, the constant gate holds 1, the adder gives 1 and the door opens, all within
// one frame, because each source is evaluated before its reader.
TEST_F(MechanismTest, ChainCarriesTheLeverToTheDoorInTheSameFrame) {
  // Made back to front, so that any table order has some member ahead of its source.
  Door* door = static_cast<Door*>(place(DoorType, 165, 168, 330));
  ArithmeticGate* add = static_cast<ArithmeticGate*>(place(ArithmeticGateType, 166, 165, 330));
  ConstantGate* constant = static_cast<ConstantGate*>(place(ConstantGateType, 167, 165, 330));
  Lever* lever = static_cast<Lever*>(place(LeverType, 168, 165, 330));
  ASSERT_TRUE(constant->connectInput(0, lever, 0));
  ASSERT_TRUE(add->connectInput(0, constant, 0));
  ASSERT_TRUE(door->connectInput(0, add, 0));
  frame();
  EXPECT_EQ(add->result, -1.0f);
  EXPECT_FALSE(door->open);
  lever->activate();
  frame();
  EXPECT_EQ(constant->value, 1.0f);
  EXPECT_EQ(add->result, 1.0f);
  EXPECT_TRUE(door->open);
}

// loose has no input wire and a feeds b. Each probe must still update exactly once per frame, four
// in all, whatever its place in the wiring.
TEST_F(MechanismTest, EveryMechanismUpdatesOncePerFrameWiredOrNot) {
  Probe* loose = keep(new Probe());
  Probe* a = keep(new Probe());
  Probe* b = keep(new Probe());
  ASSERT_TRUE(b->connectInput(0, a, 0));
  ASSERT_TRUE(a->connectInput(1, loose, 0));
  frames(4);
  EXPECT_EQ(loose->updates, 4);
  EXPECT_EQ(a->updates, 4);
  EXPECT_EQ(b->updates, 4);
  // b reads a's count of this frame: a always updates first.
  EXPECT_EQ(b->seen, (std::vector<float>{1, 2, 3, 4}));
}

// In a cycle of two probes, each must still update once per frame. The walk cuts the loop at one
// member, which then reads its partner's count from the previous frame.
TEST_F(MechanismTest, CycleIsCutAndEachMemberReadsWhatItFinds) {
  Probe* a = keep(new Probe());
  Probe* b = keep(new Probe());
  ASSERT_TRUE(a->connectInput(0, b, 0));
  ASSERT_TRUE(b->connectInput(0, a, 0));
  frames(3);
  EXPECT_EQ(a->updates, 3);
  EXPECT_EQ(b->updates, 3);
  // Whichever member the walk reaches first reads the other's previous frame; the other reads this
  // frame's value.
  const Probe* first = a->seen[0] == 0 ? a : b;
  const Probe* second = first == a ? b : a;
  EXPECT_EQ(first->seen, (std::vector<float>{0, 1, 2}));
  EXPECT_EQ(second->seen, (std::vector<float>{1, 2, 3}));
}

// Input 0 is the gate's own output and input 1 the constant gate. Each frame starts from the
// previous frame's result, so after five frames the sum stands at 5.
TEST_F(MechanismTest, GateFeedingItselfReadsItsPreviousOutput) {
  ArithmeticGate* gate = static_cast<ArithmeticGate*>(place(ArithmeticGateType));
  ConstantGate* one = static_cast<ConstantGate*>(place(ConstantGateType, 166, 165, 330));
  ASSERT_TRUE(gate->connectInput(0, gate, 0));
  ASSERT_TRUE(gate->connectInput(1, one, 0));
  frames(5);
  EXPECT_EQ(gate->result, 5.0f);
  expectWiringConsistent();
}

// Two activations cycle the gate to Not, which reports one input. The wire on input 1 is still
// stored, so removing the gate must clear b's target lists as well as a's.
TEST_F(MechanismTest, NotGateKeepsItsSecondWireAndRemovalClearsIt) {
  LogicGate* gate = static_cast<LogicGate*>(place(LogicGateType));
  Lever* a = static_cast<Lever*>(place(LeverType, 166, 165, 330));
  Lever* b = static_cast<Lever*>(place(LeverType, 167, 165, 330));
  ASSERT_TRUE(gate->connectInput(0, a, 0));
  ASSERT_TRUE(gate->connectInput(1, b, 0));
  gate->activate();
  gate->activate();
  ASSERT_EQ(gate->operation, LogicGate::Not);
  EXPECT_EQ(gate->getNumInputs(), 1);
  EXPECT_EQ(gate->inputs[1], b->id);
  removeMechanism(gate);
  EXPECT_TRUE(a->outputTargets[0].empty());
  EXPECT_TRUE(b->outputTargets[0].empty());
  EXPECT_TRUE(b->outputTargetInputs[0].empty());
  expectWiringConsistent();
}

// Removing the middle gate must erase its id from every input and target list in the world,
// including the wires it held to itself and the two wires into one gate. The lever's wire to the
// constant gate must survive.
TEST_F(MechanismTest, RemovalLeavesNoIdOfTheDeadMechanism) {
  // A web around a middle gate: fed by two sources, feeding three inputs of two mechanisms and
  // its own second input.
  Lever* lever = static_cast<Lever*>(place(LeverType, 166, 165, 330));
  ConstantGate* constant = static_cast<ConstantGate*>(place(ConstantGateType, 167, 165, 330));
  ArithmeticGate* middle = static_cast<ArithmeticGate*>(place(ArithmeticGateType, 168, 165, 330));
  ArithmeticGate* after = static_cast<ArithmeticGate*>(place(ArithmeticGateType, 169, 165, 330));
  Door* door = static_cast<Door*>(place(DoorType, 170, 168, 330));
  ASSERT_TRUE(middle->connectInput(0, lever, 0));
  ASSERT_TRUE(middle->connectInput(1, middle, 0));
  ASSERT_TRUE(after->connectInput(0, middle, 0));
  ASSERT_TRUE(after->connectInput(1, middle, 0));
  ASSERT_TRUE(door->connectInput(0, middle, 0));
  ASSERT_TRUE(constant->connectInput(0, lever, 0));
  expectWiringConsistent();
  const int64_t deadId = middle->id;
  removeMechanism(middle);
  EXPECT_EQ(world->getMechanism(deadId), nullptr);
  for (const auto& entry : world->mechanisms) {
    Mechanism* m = entry.second;
    for (int i = 0; i < 4; ++i) EXPECT_NE(m->inputs[i], deadId);
    for (int j = 0; j < 4; ++j)
      for (int64_t target : m->outputTargets[j]) EXPECT_NE(target, deadId);
  }
  ASSERT_EQ(lever->outputTargets[0].size(), 1u) << "the lever still feeds the constant gate";
  EXPECT_EQ(lever->outputTargets[0][0], constant->id);
  expectWiringConsistent();
  frame();
  // Both of after's inputs are now unwired and read 0, so its sum is 0.
  EXPECT_EQ(after->result, 0.0f);
}

// One lever output feeds both of the gate's inputs. Disconnecting input 0 must leave only the
// entry for input 1 in the lever's target-input list.
TEST_F(MechanismTest, DisconnectInputRemovesOnlyThatWire) {
  Lever* lever = static_cast<Lever*>(place(LeverType, 166, 165, 330));
  ArithmeticGate* gate = static_cast<ArithmeticGate*>(place(ArithmeticGateType));
  ASSERT_TRUE(gate->connectInput(0, lever, 0));
  ASSERT_TRUE(gate->connectInput(1, lever, 0));
  gate->disconnectInput(0);
  EXPECT_EQ(gate->inputs[0], 0);
  EXPECT_EQ(gate->inputs[1], lever->id);
  ASSERT_EQ(lever->outputTargetInputs[0].size(), 1u);
  EXPECT_EQ(lever->outputTargetInputs[0][0], 1u);
  // A second disconnect of the same port and a port far past the count are accepted, and the
  // consistency check below shows the wiring still agrees at both ends.
  gate->disconnectInput(0);
  gate->disconnectInput(7);
  expectWiringConsistent();
}
