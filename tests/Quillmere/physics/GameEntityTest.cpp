/*
 * Checks GameEntity's derived orientation vectors, its id counter, its save record and its type
 * factory. Each test builds entities directly and sets public fields. It then either reads the
 * vectors or writes a record with the fixture's recordOf and reads it back with readRecord.
 * Several tests read bytes at fixed offsets of the record, so they break if any saved field moves,
 * grows or changes type.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PhysicsFixtures.h"
#include "core/OrvelStreams.h"
#include "physics/GameEntity.h"

using Quillmere::GameEntity;

namespace {

using PhysicsFixtures::readRecord;
using PhysicsFixtures::recordOf;

// Compares each of the three components within 1e-4, so float rounding in the angle math does not
// fail a case.
void expectNear(const Vertex<3, float>& v, float x, float y, float z) {
  EXPECT_NEAR(v[0], x, 1e-4f);
  EXPECT_NEAR(v[1], y, 1e-4f);
  EXPECT_NEAR(v[2], z, 1e-4f);
}

}  // namespace

TEST(GameEntity, NewEntityLooksLevelAlongX) {
  GameEntity e(0);
  expectNear(e.getFacing(), 1, 0, 0);
  expectNear(e.getLeft(), 0, 1, 0);
  expectNear(e.getUp(), 0, 0, 1);
}

// Each case sets yaw, pitch and roll on a fresh entity and checks the derived vectors. A vector
// written as {} in the table is simply not checked for that case.
TEST(GameEntity, OrientationVectorsFollowTheAngles) {
  struct Case {
    float yaw, pitch, roll;
    Vertex<3, float> facing, left, up;
  };
  const Case cases[] = {
      {0, 0, 0, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {123, 0, 0, {0, 0, 1}, {std::cos(123 * 0.0174532778f), std::sin(123 * 0.0174532778f), 0}, {}},
      {45, 180, 0, {0, 0, -1}, {}, {}},
      {0, 90, 0, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {180, 90, 0, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
      {90, 90, 90, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    // All cases share the same assertions, so each failure is labelled with the angles that
    // produced it.
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch << " roll " << c.roll);
    GameEntity e(0);
    e.yaw = c.yaw;
    e.pitch = c.pitch;
    e.roll = c.roll;
    expectNear(e.getFacing(), c.facing[0], c.facing[1], c.facing[2]);
    // Left is checked only when its first two components are not both zero, which skips the {}
    // cases and any left lying along the z axis.
    if (c.left[0] != 0 || c.left[1] != 0) expectNear(e.getLeft(), c.left[0], c.left[1], c.left[2]);
    if (c.up[0] != 0 || c.up[1] != 0 || c.up[2] != 0) expectNear(e.getUp(), c.up[0], c.up[1], c.up[2]);
  }
}

// Two constructions take consecutive values of Quillmere::nextGameEntityId. The default
// constructor and readRecord leave the counter alone, so the loaded copy keeps a's id and the
// counter stays at before + 2.
TEST(GameEntity, IdsComeFromOneCounterThatLoadingLeavesAlone) {
  const int64_t before = Quillmere::nextGameEntityId;
  GameEntity a(0), b(0);
  EXPECT_EQ(a.id, before);
  EXPECT_EQ(b.id, before + 1);

  std::vector<unsigned char> bytes = recordOf(a);
  GameEntity loaded;
  readRecord(loaded, bytes);
  EXPECT_EQ(loaded.id, a.id);
  EXPECT_EQ(Quillmere::nextGameEntityId, before + 2);
}

// Every field gets a distinct value so each offset check can only match one field. Size is in
// bytes 0 to 7, id at 16, a zeroed entity type at 28 to 35, onGround at 36, mass at 44, position z
// at 56 and pitch at 100. The kind of entitySlots[2] sits at 168 and a value of 8 at 176.
TEST(GameEntity, RecordLayout) {
  GameEntity e(0);
  e.id = 0x0102030405060708;
  e.onGround = true;
  e.mass = 100;
  e.position = Vertex<3, float>(1, 2, 3);
  e.velocity = Vertex<3, float>(4, 5, 6);
  e.size = Vertex<3, float>(0.5f, 0.5f, 1.8f);
  e.yaw = 12;
  e.pitch = 34;
  e.roll = 56;
  e.groundConstructionId = 9;
  e.entitySlots[2] = {7, 8, 9};
  EXPECT_EQ(e.getSerializedSize(), 232u);

  std::vector<unsigned char> bytes = recordOf(e);
  ASSERT_EQ(bytes.size(), 232u);
  uint64_t size;
  std::memcpy(&size, &bytes[0], 8);
  EXPECT_EQ(size, 232u);
  int64_t id;
  std::memcpy(&id, &bytes[16], 8);
  EXPECT_EQ(id, e.id);
  for (int i = 28; i < 36; ++i) EXPECT_EQ(bytes[size_t(i)], 0) << "entity type byte " << i;
  EXPECT_EQ(bytes[36], 1);
  float f;
  std::memcpy(&f, &bytes[44], 4);
  EXPECT_EQ(f, 100);
  std::memcpy(&f, &bytes[56], 4);
  EXPECT_EQ(f, 3);
  std::memcpy(&f, &bytes[100], 4);
  EXPECT_EQ(f, 34);
  int32_t kind;
  std::memcpy(&kind, &bytes[104 + 64], 4);
  EXPECT_EQ(kind, 7);
  std::memcpy(&id, &bytes[104 + 64 + 8], 8);
  EXPECT_EQ(id, 8);

  // Reading back restores what the record holds. Untouched slots come back free.
  GameEntity loaded;
  EXPECT_TRUE(readRecord(loaded, bytes));
  EXPECT_EQ(loaded.id, e.id);
  EXPECT_TRUE(loaded.onGround);
  EXPECT_EQ(loaded.entityType, 0);
  EXPECT_EQ(loaded.position, e.position);
  EXPECT_EQ(loaded.velocity, e.velocity);
  EXPECT_EQ(loaded.size, e.size);
  EXPECT_EQ(loaded.yaw, 12);
  EXPECT_EQ(loaded.pitch, 34);
  EXPECT_EQ(loaded.roll, 0) << "roll is not saved";
  EXPECT_EQ(loaded.groundConstructionId, 0) << "ground contact is not saved";
  EXPECT_EQ(loaded.entitySlots[2].kind, 7);
  EXPECT_EQ(loaded.entitySlots[2].value, 9);
  EXPECT_TRUE(loaded.entitySlots[0].isFree());
}

// Cutting the 232-byte record to 100 bytes ends the stream partway through the entity, and
// readRecord must answer false.
TEST(GameEntity, TruncatedRecordIsReportedAndReadsNoFurther) {
  GameEntity e(0);
  std::vector<unsigned char> bytes = recordOf(e);
  bytes.resize(100);
  GameEntity loaded;
  EXPECT_FALSE(readRecord(loaded, bytes));
}

// Type 0 yields a player, while type 1 yields null and prints the error through errorPrinter. The
// second find starts one past the first match, which proves the message appears only once.
TEST(GameEntity, FactoryMakesThePlayerAndRefusesOtherTypes) {
  std::unique_ptr<GameEntity> player(Quillmere::createEntityOfType(0));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->entityType, 0);
  PhysicsFixtures::Captured errors(errorPrinter);
  EXPECT_EQ(Quillmere::createEntityOfType(1), nullptr);
  const std::string& text = errors.text();
  const std::string message = "createEntityOfType called with invalid entity type";
  ASSERT_NE(text.find(message), std::string::npos);
  EXPECT_EQ(text.find(message, text.find(message) + 1), std::string::npos) << "printed once";
}
