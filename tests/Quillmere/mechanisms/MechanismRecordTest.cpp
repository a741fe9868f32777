// The save record of every type, damaged records, the factory's codes and the prototypes.
#include <cstring>
#include <functional>

#include "MechanismFixture.h"
#include "mechanisms/ArithmeticGate.h"
#include "mechanisms/CompanionCube.h"
#include "mechanisms/ConstantGate.h"
#include "mechanisms/Door.h"
#include "mechanisms/Lever.h"
#include "mechanisms/LogicGate.h"
#include "mechanisms/MovingPlatform.h"
#include "mechanisms/ThrowableTorch.h"
#include "mechanisms/TimerMechanism.h"
#include "mechanisms/VariableTorch.h"
#include "world/WorldLinks.h"

using namespace Quillmere;

namespace {

const uint64_t extraBytes[16] = {8, 13, 4, 4, 28, 8, 8, 4, 4, 29, 0, 0, 0, 0, 0, 0};

void expectSameBase(Mechanism& a, Mechanism& b) {
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_EQ(a.mass, b.mass);
  EXPECT_EQ(a.position, b.position);
  EXPECT_EQ(a.velocity, b.velocity);
  EXPECT_EQ(a.size, b.size);
  EXPECT_EQ(a.angleX, b.angleX);
  EXPECT_EQ(a.angleZ, b.angleZ);
  EXPECT_EQ(a.awake, b.awake);
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.face, b.face);
  EXPECT_EQ(a.constructionId, b.constructionId);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.inputs[i], b.inputs[i]);
    EXPECT_EQ(a.outputTargets[i], b.outputTargets[i]);
    EXPECT_EQ(a.outputTargetInputs[i], b.outputTargetInputs[i]);
  }
  EXPECT_EQ(a.evaluationState, b.evaluationState);
}

// Reads one record from the given bytes and, when a mechanism comes back, also checks that the
// whole buffer was consumed and the stream did not fail, so trailing bytes count as an error; a
// null result is returned without those checks.
std::unique_ptr<Mechanism> readBack(int64_t type, const std::vector<unsigned char>& bytes) {
  Orvel::mstream in(bytes.data(), bytes.size(), Orvel::Read);
  std::unique_ptr<Mechanism> m(unserializeMechanism(type, in));
  if (m) {
    EXPECT_EQ(in.bytesRead(), bytes.size());
    EXPECT_FALSE(in.failed());
  }
  return m;
}

// Overwrites sizeof(T) bytes at offset in host byte order, without a bounds check, so the caller
// must keep offset plus sizeof(T) within the vector.
template <typename T>
void putAt(std::vector<unsigned char>& bytes, size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

}  // namespace

TEST_F(MechanismTest, FactoryBuildsEachCodeAndRefusesOthers) {
  // Each code from 0 to 15 is built twice: placed with face 5, which enters it in the world with a
  // nonzero id, and built with face -1, which leaves it outside with id 0.
  for (int64_t type = 0; type < 16; ++type) {
    Mechanism* placed = place(type, 165, 165, 330, 5);
    ASSERT_NE(placed, nullptr) << type;
    EXPECT_EQ(placed->type, type);
    EXPECT_NE(placed->id, 0);
    EXPECT_EQ(world->getMechanism(placed->id), placed);
    EXPECT_EQ(placed->getExtraDataSize(), extraBytes[type]) << type;
    std::unique_ptr<Mechanism> empty(createMechanismOfType(type, 165, 165, 330, -1));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->type, type);
    EXPECT_EQ(empty->id, 0) << "an empty object is not entered in the world";
    EXPECT_EQ(empty->face, -1);
    EXPECT_EQ(empty->size, placed->size) << "type " << type << " has one box size";
  }
  // The first code past the table, a negative code and one far beyond the table must all print the
  // message naming the code, return null and leave the world's count unchanged.
  for (int64_t bad : {int64_t(mechanismTypes().size()), int64_t(-1), int64_t(1) << 40}) {
    PrinterCapture out(standardPrinter);
    const size_t before = world->mechanisms.size();
    EXPECT_EQ(createMechanismOfType(bad, 0, 0, 0, 5), nullptr);
    EXPECT_NE(out.text().find("Invalid type of mechanism: " + toString(bad)), std::string::npos);
    EXPECT_EQ(world->mechanisms.size(), before);
  }
}

TEST_F(MechanismTest, PrototypesStandForEachTypeOutsideTheWorld) {
  createMechanismPrototypes();
  Mechanism* first[16];
  for (int64_t type = 0; type < 16; ++type) {
    Mechanism* p = mechanismPrototype(type);
    ASSERT_NE(p, nullptr);
    first[type] = p;
    EXPECT_EQ(p->type, type);
    EXPECT_EQ(p->face, 5);
    EXPECT_EQ(p->id, 0);
    EXPECT_EQ(world->getMechanism(0), nullptr);
  }
  // A second call must reuse the prototypes made by the first, so each pointer from the first loop
  // is expected again.
  createMechanismPrototypes();
  for (int64_t type = 0; type < 16; ++type) EXPECT_EQ(mechanismPrototype(type), first[type]) << "made once";
  EXPECT_EQ(mechanismPrototype(int64_t(mechanismTypes().size())), nullptr);
  EXPECT_EQ(mechanismPrototype(-1), nullptr);
  EXPECT_TRUE(mechanismPrototype(CompanionCubeType)->isFreeBody());
  EXPECT_TRUE(mechanismPrototype(ThrowableTorchType)->isFreeBody());
  EXPECT_FALSE(mechanismPrototype(LeverType)->isFreeBody());
  EXPECT_EQ(mechanismPrototype(LeverType)->getTooltip(), "Lever\nOutput: On/Off");
  EXPECT_EQ(mechanismPrototype(BalloonType)->getName(), "Mechanism");
  EXPECT_EQ(mechanismPrototype(BalloonType)->getDescription(), "");
  EXPECT_NE(WorldLinks::mechanismRecords.installed(), nullptr);
}

TEST_F(MechanismTest, RecordSizesCountTheWiresAtTheirSource) {
  Lever* lever = static_cast<Lever*>(place(LeverType, 166, 165, 330));
  Door* door = static_cast<Door*>(place(DoorType));
  // Lever is type 0, as the stored type below shows, so its 216 bytes are a 208-byte fixed part
  // plus extraBytes[0] of 8.
  EXPECT_EQ(lever->getSerializedSize(), 216u);
  ASSERT_TRUE(door->connectInput(0, lever, 0));
  EXPECT_EQ(door->getSerializedSize(), 221u);
  // The wire is counted at its source: the lever's record grows by 16 bytes for its one target,
  // from 216 to 232.
  EXPECT_EQ(lever->getSerializedSize(), 232u);
  RecordBuffer record(*lever);
  EXPECT_EQ(record.written, 232u);
  uint64_t announced;
  // The first 8 bytes announce the record's whole length, followed by a 32-bit resource type at
  // byte 8 and a float version at byte 12.
  std::memcpy(&announced, record.bytes.data(), 8);
  EXPECT_EQ(announced, 232u);
  int32_t resourceType;
  float version;
  std::memcpy(&resourceType, record.bytes.data() + 8, 4);
  std::memcpy(&version, record.bytes.data() + 12, 4);
  EXPECT_EQ(resourceType, 1);
  EXPECT_EQ(version, 0.1f);
  int64_t storedId, storedType;
  std::memcpy(&storedId, record.bytes.data() + 68, 8);
  std::memcpy(&storedType, record.bytes.data() + 76, 8);
  EXPECT_EQ(storedId, lever->id);
  EXPECT_EQ(storedType, 0);
  // Output 0's list of targets starts after the fixed fields.
  uint64_t count;
  int64_t target;
  // The target count sits at byte 136, and the first target's id follows at 144.
  std::memcpy(&count, record.bytes.data() + 136, 8);
  std::memcpy(&target, record.bytes.data() + 144, 8);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(target, door->id);
}

TEST_F(MechanismTest, EveryTypeComesBackFromItsRecord) {
  Lever* source = static_cast<Lever*>(place(LeverType, 170, 165, 330));
  for (int64_t type = 0; type < 16; ++type) {
    SCOPED_TRACE(type);
    Mechanism* m = place(type, 165, 165, 330, 5);
    ASSERT_NE(m, nullptr);
    if (m->getNumInputs() > 0) {
      // Wiring every type that has inputs to the same lever makes the input and output fields
      // non-empty, so the base comparison covers them.
      ASSERT_TRUE(m->connectInput(0, source, 0));
    }
    // Velocity, awake, construction id and evaluation state are moved off their defaults, and
    // activate changes each class's own state, so the round trip is tested on values a fresh
    // object would not already hold.
    m->velocity = Vertex<3, float>(1.5f, -2, 3);
    m->awake = 1;
    m->constructionId = 0;
    m->evaluationState = Done;
    m->activate();
    RecordBuffer record(*m);
    ASSERT_EQ(record.written, m->getSerializedSize());
    std::unique_ptr<Mechanism> copy = readBack(type, record.bytes);
    ASSERT_NE(copy, nullptr);
    expectSameBase(*m, *copy);
    EXPECT_EQ(world->getMechanism(copy->id), m) << "reading enters nothing in the world";
    // Each class's own data, written again, gives the same bytes.
    RecordBuffer again(*copy);
    EXPECT_EQ(again.bytes, record.bytes);
    // The copy carries the live mechanism's id; zeroing it keeps the copy's destruction away from
    // that mechanism's world entry.
    copy->id = 0;
  }
  // By now the lever feeds every type that has inputs, so its record tests a long target list.
  RecordBuffer sourceRecord(*source);
  std::unique_ptr<Mechanism> sourceCopy = readBack(LeverType, sourceRecord.bytes);
  ASSERT_NE(sourceCopy, nullptr);
  expectSameBase(*source, *sourceCopy);
  sourceCopy->id = 0;
}

TEST_F(MechanismTest, ClassDataSurvivesTheRecord) {
  Lever* lever = static_cast<Lever*>(place(LeverType));
  lever->activate();
  Door* door = static_cast<Door*>(place(DoorType, 166, 168, 330));
  door->activate();
  LogicGate* logic = static_cast<LogicGate*>(place(LogicGateType));
  logic->activate();
  logic->result = 1;
  ArithmeticGate* arithmetic = static_cast<ArithmeticGate*>(place(ArithmeticGateType));
  arithmetic->operation = ArithmeticGate::Modulus;
  arithmetic->result = -3;
  TimerMechanism* timer = static_cast<TimerMechanism*>(place(TimerMechanismType));
  timer->ticks = 125;
  MovingPlatform* platform = static_cast<MovingPlatform*>(place(MovingPlatformType));
  platform->drive = -0.5f;
  VariableTorch* torch = static_cast<VariableTorch*>(place(VariableTorchType));
  torch->brightness = 1.25f;
  CompanionCube* cube = static_cast<CompanionCube*>(place(CompanionCubeType));
  ASSERT_TRUE(cube->isCompanion);
  cube->transform.setRotation(btQuaternion(btVector3(1, 2, 3).normalized(), 1.1));
  cube->transform.setOrigin(btVector3(4, 5, 6));

  // Writes a record, reads it back and clears the copy's id, for the same reason as in the
  // previous test.
  auto roundTrip = [](Mechanism* m) {
    RecordBuffer record(*m);
    std::unique_ptr<Mechanism> copy = readBack(m->type, record.bytes);
    EXPECT_NE(copy, nullptr);
    if (copy) copy->id = 0;
    return copy;
  };
  auto l = roundTrip(lever);
  EXPECT_EQ(static_cast<Lever*>(l.get())->on, 1);
  EXPECT_EQ(l->angleX, 30.0f);
  auto d = roundTrip(door);
  EXPECT_TRUE(static_cast<Door*>(d.get())->open);
  EXPECT_EQ(static_cast<Door*>(d.get())->anchor, door->anchor);
  EXPECT_EQ(d->position, door->position);
  auto g = roundTrip(logic);
  EXPECT_EQ(static_cast<LogicGate*>(g.get())->operation, LogicGate::Or);
  EXPECT_EQ(static_cast<LogicGate*>(g.get())->result, 1.0f);
  auto a = roundTrip(arithmetic);
  EXPECT_EQ(static_cast<ArithmeticGate*>(a.get())->operation, ArithmeticGate::Modulus);
  EXPECT_EQ(static_cast<ArithmeticGate*>(a.get())->result, -3.0f);
  auto t = roundTrip(timer);
  // The timer is checked through its output, not its ticks field.
  EXPECT_EQ(t->getOutput(0).number, 20.0f);
  auto p = roundTrip(platform);
  EXPECT_EQ(static_cast<MovingPlatform*>(p.get())->drive, -0.5f);
  auto v = roundTrip(torch);
  EXPECT_EQ(static_cast<VariableTorch*>(v.get())->brightness, 1.25f);

  removeMechanism(cube);
  ASSERT_TRUE(companionCubeAvailable);
  CompanionCube* plain = static_cast<CompanionCube*>(place(CompanionCubeType));
  plain->isCompanion = false;
  // The flag is set to available before the reads, so the next two checks show whether a plain
  // cube leaves it and a companion cube takes it.
  companionCubeAvailable = true;
  auto plainCopy = roundTrip(plain);
  EXPECT_FALSE(static_cast<CompanionCube*>(plainCopy.get())->isCompanion);
  EXPECT_TRUE(companionCubeAvailable) << "a plain cube leaves the flag alone";
  plain->isCompanion = true;
  plain->transform.setRotation(btQuaternion(btVector3(0, 0, 1), 0.5));
  auto companion = roundTrip(plain);
  auto* c = static_cast<CompanionCube*>(companion.get());
  EXPECT_TRUE(c->isCompanion);
  EXPECT_FALSE(companionCubeAvailable) << "a loaded companion cube takes the flag";
  // The rotation read back is compared with the written one element by element within 1e-6, not
  // exactly.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(c->transform.getBasis()[r][k], plain->transform.getBasis()[r][k], 1e-6);
  plain->isCompanion = false;
}

// The constant is the gate's own data; records written before it was kept end after the wiring
// and still load, at the new gate's 1.
// Each gate steps round its own operations, and a record naming one it does not have (a damaged
// or foreign save) comes back at its first: the operation picks the gate's texture.
TEST_F(MechanismTest, GatesWrapRoundTheirOwnOperationsAndReadAnUnknownOneAsTheFirst) {
  struct Case {
    int64_t type;
    int32_t count;
  } cases[] = {{LogicGateType, 4}, {ArithmeticGateType, 5}};
  auto operationOf = [](Mechanism* m) -> int32_t& {
    return m->type == LogicGateType ? static_cast<LogicGate*>(m)->operation
                                    : static_cast<ArithmeticGate*>(m)->operation;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Mechanism* gate = place(c.type);
    // Activation steps through the operations modulo the count: a logic gate with 4 goes 1, 2, 3,
    // then back to 0.
    for (int32_t k = 1; k <= c.count; ++k) {
      gate->activate();
      EXPECT_EQ(operationOf(gate), k % c.count);
    }
    // Minus one, the count itself and 1000 are outside the range and must read back as 0; count
    // minus one is the last valid operation and must come back unchanged.
    for (int32_t written : {int32_t(-1), c.count, int32_t(1000), c.count - 1}) {
      operationOf(gate) = written;
      RecordBuffer record(*gate);
      std::unique_ptr<Mechanism> copy = readBack(c.type, record.bytes);
      ASSERT_NE(copy, nullptr);
      copy->id = 0;
      EXPECT_EQ(operationOf(copy.get()), written == c.count - 1 ? written : 0) << written;
    }
    operationOf(gate) = 0;
    removeMechanism(gate);
  }
}

TEST_F(MechanismTest, ConstantGateKeepsItsValueAndOlderRecordsLoadAtOne) {
  Lever* lever = static_cast<Lever*>(place(LeverType, 166, 165, 330));
  Door* door = static_cast<Door*>(place(DoorType, 167, 165, 330));
  ConstantGate* gate = static_cast<ConstantGate*>(place(ConstantGateType));
  gate->value = -7.25f;
  ASSERT_TRUE(gate->connectInput(0, lever, 0));
  ASSERT_TRUE(door->connectInput(0, gate, 0));
  RecordBuffer record(*gate);
  // 208 fixed bytes, 16 for the one target the gate feeds, and 4 for the value stored last.
  ASSERT_EQ(record.written, 208u + 16u + 4u);
  float stored;
  std::memcpy(&stored, record.bytes.data() + record.written - 4, 4);
  EXPECT_EQ(stored, -7.25f);
  std::unique_ptr<Mechanism> copy = readBack(ConstantGateType, record.bytes);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<ConstantGate*>(copy.get())->value, -7.25f);
  expectSameBase(*gate, *copy);
  copy->id = 0;

  // The same record as the older form wrote it: four bytes shorter, announcing its own size.
  std::vector<unsigned char> older(record.bytes.begin(), record.bytes.end() - 4);
  putAt<uint64_t>(older, 0, uint64_t(older.size()));
  std::unique_ptr<Mechanism> old = readBack(ConstantGateType, older);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(static_cast<ConstantGate*>(old.get())->value, 1.0f);
  expectSameBase(*gate, *old);
  old->id = 0;

  // An unwired gate of the older form holds the fixed part alone.
  ConstantGate* bare = static_cast<ConstantGate*>(place(ConstantGateType, 168, 165, 330));
  RecordBuffer bareRecord(*bare);
  // Unwired, the older form is only the fixed part plus the gate's wiring fields, with no target
  // entries, so the size decides the form alone.
  std::vector<unsigned char> bareOlder(bareRecord.bytes.begin(), bareRecord.bytes.end() - 4);
  putAt<uint64_t>(bareOlder, 0, uint64_t(bareOlder.size()));
  std::unique_ptr<Mechanism> bareOld = readBack(ConstantGateType, bareOlder);
  ASSERT_NE(bareOld, nullptr);
  EXPECT_EQ(static_cast<ConstantGate*>(bareOld.get())->value, 1.0f);
  bareOld->id = 0;

  // Anything between the two forms is damage.
  std::vector<unsigned char> cut(record.bytes.begin(), record.bytes.end() - 2);
  putAt<uint64_t>(cut, 0, uint64_t(cut.size()));
  PrinterCapture errors(errorPrinter);
  Orvel::mstream in(cut.data(), cut.size(), Orvel::Read);
  EXPECT_EQ(std::unique_ptr<Mechanism>(unserializeMechanism(ConstantGateType, in)), nullptr);
  EXPECT_NE(errors.text().find("<!>"), std::string::npos);
}

TEST_F(MechanismTest, DamagedRecordsAreRefusedWithAMessage) {
  Lever* lever = static_cast<Lever*>(place(LeverType, 166, 165, 330));
  Door* door = static_cast<Door*>(place(DoorType));
  ASSERT_TRUE(door->connectInput(0, lever, 0));
  // One wired lever's 232-byte record is the base that every case copies and damages.
  const RecordBuffer good(*lever);
  ASSERT_EQ(good.written, 232u);

  struct Case {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> damage;
    int64_t type;
  };
  const std::vector<Case> cases = {
      {"cut short", [](std::vector<unsigned char>& b) { b.resize(150); }, LeverType},
      {"cut inside the class data", [](std::vector<unsigned char>& b) { b.resize(b.size() - 3); }, LeverType},
      {"empty", [](std::vector<unsigned char>& b) { b.clear(); }, LeverType},
      {"size below the fixed fields", [](std::vector<unsigned char>& b) { putAt<uint64_t>(b, 0, 100); },
       LeverType},
      {"size beyond the stream", [](std::vector<unsigned char>& b) { putAt<uint64_t>(b, 0, 1u << 30); },
       LeverType},
      {"huge list count", [](std::vector<unsigned char>& b) { putAt<uint64_t>(b, 136, uint64_t(1) << 60); },
       LeverType},
      {"list count past the record", [](std::vector<unsigned char>& b) { putAt<uint64_t>(b, 136, 4); },
       LeverType},
      {"size larger than the fields",
       [](std::vector<unsigned char>& b) {
         // The record grows to 240 bytes and announces 240, but the fields use only 232, so the
         // eight unused bytes make it damaged.
         putAt<uint64_t>(b, 0, 240);
         b.resize(240);
       },
       LeverType},
      {"another type", [](std::vector<unsigned char>& b) { putAt<int64_t>(b, 76, 5); }, LeverType},
      {"read as another class", [](std::vector<unsigned char>&) {}, DoorType},
      {"face of no block", [](std::vector<unsigned char>& b) { putAt<int64_t>(b, 84, 9); }, LeverType},
      {"unknown type", [](std::vector<unsigned char>&) {}, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> bytes = good.bytes;
    c.damage(bytes);
    // Every refusal must return null, leave the stream failed, print the "<!>" error mark and add
    // nothing to the world.
    const size_t before = world->mechanisms.size();
    PrinterCapture errors(errorPrinter);
    PrinterCapture out(standardPrinter);
    Orvel::mstream in(bytes.data(), bytes.size(), Orvel::Read);
    std::unique_ptr<Mechanism> m(unserializeMechanism(c.type, in));
    EXPECT_EQ(m, nullptr);
    EXPECT_TRUE(in.failed());
    EXPECT_NE(errors.text().find("<!>"), std::string::npos) << errors.text();
    EXPECT_EQ(world->mechanisms.size(), before);
  }
  // Nothing of the live mechanisms was touched by the refused copies carrying their ids.
  EXPECT_EQ(world->getMechanism(lever->id), lever);
  EXPECT_EQ(world->getMechanism(door->id), door);
  expectWiringConsistent();
}

TEST_F(MechanismTest, RecordsFollowOneAnotherInAStream) {
  Lever* lever = static_cast<Lever*>(place(LeverType, 166, 165, 330));
  TimerMechanism* timer = static_cast<TimerMechanism*>(place(TimerMechanismType));
  timer->ticks = 61;
  // The buffer is exactly the two sizes added together, so each write must use exactly what
  // getSerializedSize announces.
  std::vector<unsigned char> bytes(lever->getSerializedSize() + timer->getSerializedSize());
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::ReadWrite);
  lever->serializeData(out);
  timer->serializeData(out);
  ASSERT_FALSE(out.failed());
  Orvel::mstream in(bytes.data(), bytes.size(), Orvel::Read);
  // Each read consumes only its own record, so the timer's read starts where the lever's record
  // ends.
  std::unique_ptr<Mechanism> a(unserializeMechanism(LeverType, in));
  std::unique_ptr<Mechanism> b(unserializeMechanism(TimerMechanismType, in));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(static_cast<TimerMechanism*>(b.get())->ticks, 61);
  a->id = 0;
  b->id = 0;
}

TEST_F(MechanismTest, RecordThatDoesNotFitIsNotWritten) {
  Lever* lever = static_cast<Lever*>(place(LeverType));
  // 100 bytes cannot hold the lever's 216, so the write must fail, print the error mark and put no
  // bytes in the buffer at all.
  std::vector<unsigned char> small(100);
  Orvel::mstream out(small.data(), small.size(), Orvel::ReadWrite);
  PrinterCapture errors(errorPrinter);
  lever->serializeData(out);
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.bytesWritten(), 0u);
  EXPECT_NE(errors.text().find("<!>"), std::string::npos);
}
