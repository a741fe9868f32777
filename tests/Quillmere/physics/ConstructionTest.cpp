/*
 * These tests build Constructions through a fixture that registers each one with the world and the
 * physics world, then check how their items and physics body behave. Blocks are weighed into a
 * centre of mass that becomes the body's origin, with each item stored as a child transform
 * relative to it. Other tests cover the serialized record's sizes, round trip and refusal of
 * damaged input; the mesh lit from world cells; ground contact; and holding still over unloaded
 * chunks. The last group checks stopping at the edge of the keyed world span, including far from
 * the origin where float sums lose precision.
 */
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <gtest/gtest.h>

#include "PhysicsFixtures.h"
#include "core/Printer_t.h"
#include "geometry/LLVertexArray.h"
#include "mechanisms/Mechanism.h"
#include "physics/Construction.h"
#include "physics/ConstructionMotionState.h"
#include "render/LightBrightness.h"
#include "world/WorldLinks.h"

using PhysicsFixtures::PhysicsWorldTest;
using PhysicsFixtures::readRecord;
using PhysicsFixtures::recordOf;
using Quillmere::Construction;
using Quillmere::GameEntity;

namespace {

// SetUp parks one entity at (30, 30, 30), out of the way of the constructions. TearDown takes each
// construction out of physics before the base teardown and frees them only after it, so the
// physics world never holds a freed construction.
class ConstructionTest : public PhysicsWorldTest {
 protected:
  void SetUp() override {
    PhysicsWorldTest::SetUp();
    addParkedEntity(Vertex<3, float>(30, 30, 30));
  }
  void TearDown() override {
    for (auto& c : constructions) physics->removeConstruction(c.get());
    PhysicsWorldTest::TearDown();
    constructions.clear();
  }
  // make registers the construction in the world under its own id and adds it to physics, so its
  // body and compound shape exist before any block is added.
  Construction* make(const Vertex<3, float>& at) {
    constructions.push_back(std::make_unique<Construction>(at));
    Construction* c = constructions.back().get();
    world->addConstruction(c, c->id);
    physics->addConstruction(c);
    return c;
  }
  btRigidBody* bodyOf(Construction* c) { return physics->getConstructionBody(c); }
  std::vector<std::unique_ptr<Construction>> constructions;
};

void expectVector(const btVector3& v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x(), x, tolerance);
  EXPECT_NEAR(v.y(), y, tolerance);
  EXPECT_NEAR(v.z(), z, tolerance);
}

}  // namespace

// Ids come from the global counter: two constructions take next and next + 1, leaving the counter
// at next + 2.
TEST_F(ConstructionTest, NewConstructionsTakeConsecutiveIds) {
  const int64_t next = Quillmere::nextConstructionId;
  Construction* a = make(Vertex<3, float>(1, 2, 3));
  Construction* b = make(Vertex<3, float>(1, 2, 3));
  EXPECT_EQ(a->id, next);
  EXPECT_EQ(b->id, next + 1);
  EXPECT_EQ(Quillmere::nextConstructionId, next + 2);
  expectVector(a->transform.getOrigin(), 1, 2, 3);
  EXPECT_EQ(a->getPhysicsType(), Quillmere::PhysicsTypes::Construction);
  EXPECT_EQ(a->compoundShape, physics->findConstructionRecord(a)->compound);
}

// A block at (1, 0, 0) from the construction at (10, 10, 20) moves the centre of mass to (11, 10,
// 20). The item's child transform is then zero, and the test block weighs 100. The child shape is
// the physics world's shared block shape.
TEST_F(ConstructionTest, OneBlockPutsTheCentreOfMassOnIt) {
  Construction* c = make(Vertex<3, float>(10, 10, 20));
  c->addBlock(Quillmere::BlockId::TestBlock, 1, 0, 0);
  ASSERT_EQ(c->items.size(), 1u);
  EXPECT_EQ(c->items[0].blockType, 2);
  EXPECT_EQ(c->items[0].mechanismId, 0);
  expectVector(c->getItemTransform(0).getOrigin(), 0, 0, 0);
  expectVector(bodyOf(c)->getCenterOfMassTransform().getOrigin(), 11, 10, 20);
  EXPECT_NEAR(1 / bodyOf(c)->getInvMass(), 100, 1e-3);
  EXPECT_EQ(c->compoundShape->getChildShape(0), physics->blockShape.get());
}

TEST_F(ConstructionTest, TwoBlocksBalanceHalfwayAndLosingThemLeavesNoMass) {
  Construction* c = make(Vertex<3, float>(10, 10, 20));
  c->addBlock(Quillmere::BlockId::TestBlock, 0, 0, 0);
  // The second block goes one unit along x from where getItemPosition reports the first, so the
  // two sit side by side.
  const Vertex<3, float> second = c->getItemPosition(0) + Vertex<3, float>(1, 0, 0);
  c->addBlock(Quillmere::BlockId::TestBlock, second[0], second[1], second[2]);
  expectVector(c->getItemTransform(0).getOrigin(), -0.5f, 0, 0);
  expectVector(c->getItemTransform(1).getOrigin(), 0.5f, 0, 0);
  // Blocks at x 10 and 11 balance at 10.5, with children at -0.5 and +0.5 and a mass of 200.
  // Removing index 0 twice empties the construction, leaving inverse mass 0.
  expectVector(bodyOf(c)->getCenterOfMassTransform().getOrigin(), 10.5f, 10, 20);
  EXPECT_NEAR(1 / bodyOf(c)->getInvMass(), 200, 1e-3);

  c->removeItem(0);
  c->removeItem(0);
  EXPECT_TRUE(c->items.empty());
  EXPECT_EQ(c->compoundShape->getNumChildShapes(), 0);
  EXPECT_EQ(bodyOf(c)->getInvMass(), 0) << "a construction without items has mass 0";
}

// Stone and wood have unequal weights, so the centre sits close to the stone block.
TEST_F(ConstructionTest, UnequalMassesWeighTheCentre) {
  Construction* c = make(Vertex<3, float>(0, 0, 0));
  c->addBlock(Quillmere::BlockId::Stone, 0, 0, 0);
  const Vertex<3, float> p = c->getItemPosition(0);
  c->addBlock(Quillmere::BlockId::Wood, p[0], p[1], p[2] + 2);
  // 2600 at z = 0 and 100 at z = 2 (world): centre at 200 / 2700.
  expectVector(bodyOf(c)->getCenterOfMassTransform().getOrigin(), 0, 0, 200.0f / 2700, 1e-4f);
  // The wood's child offset is its world z of 2 minus the centre, 2 - 200/2700, which is about
  // 1.926.
  expectVector(c->getItemTransform(1).getOrigin(), 0, 0, 2 - 200.0f / 2700, 1e-4f);
}

// Three test-block variants, +0, +3 and +6, sit at x 0, 1 and 2. Removing index 0 moves the last
// item, the +6 variant, into slot 0, and its world position must not change.
TEST_F(ConstructionTest, RemovingAnItemMovesTheLastIntoItsPlace) {
  Construction* c = make(Vertex<3, float>(0, 0, 0));
  c->addBlock(Quillmere::BlockId::TestBlock, 0, 0, 0);
  for (int i = 1; i < 3; ++i) {
    const Vertex<3, float> p = c->getItemPosition(0);
    c->addBlock(uint8_t(Quillmere::BlockId::TestBlock + i * 3), p[0] + float(i), p[1], p[2]);
  }
  const btVector3 worldOfLast = bodyOf(c)->getCenterOfMassTransform() * c->getItemTransform(2).getOrigin();
  c->removeItem(0);
  ASSERT_EQ(c->items.size(), 2u);
  EXPECT_EQ(c->items[0].blockType, Quillmere::BlockId::TestBlock + 6);
  EXPECT_EQ(c->items[1].blockType, Quillmere::BlockId::TestBlock + 3);
  EXPECT_EQ(c->compoundShape->getNumChildShapes(), 2);
  const btVector3 nowAt = bodyOf(c)->getCenterOfMassTransform() * c->getItemTransform(0).getOrigin();
  expectVector(nowAt, worldOfLast.x(), worldOfLast.y(), worldOfLast.z(), 1e-4f);
}

// A block item cannot be removed as a mechanism. The refusal goes to the standard printer and the
// item stays.
TEST_F(ConstructionTest, RemoveMechanismRefusesABlockItem) {
  Construction* c = make(Vertex<3, float>(0, 0, 0));
  c->addBlock(Quillmere::BlockId::TestBlock, 0, 0, 0);
  PhysicsFixtures::Captured out(standardPrinter);
  c->removeMechanism(0);
  EXPECT_NE(out.text().find("That's no mechanism"), std::string::npos);
  EXPECT_EQ(c->items.size(), 1u);
}

// Dropped from 14.5 onto the floor of layer 10, the single block comes to rest at 11.5.
TEST_F(ConstructionTest, ConstructionFallsAndRestsOnTheFloor) {
  layFloor(10);
  Construction* c = make(Vertex<3, float>(8.5f, 8.5f, 14.5f));
  c->addBlock(Quillmere::BlockId::TestBlock, 0, 0, 0);
  frames(240);
  expectVector(c->transform.getOrigin(), 8.5f, 8.5f, 11.5f, 0.05f);
  EXPECT_NEAR(c->linearVelocity.length(), 0, 0.05f);
}

// One block serializes to 192 bytes. Two stone blocks and a lever raise it to 368. After
// everything is cleared and the counter reset to 1, reading the record restores the id, registers
// it in the world and advances the counter to id + 1.
TEST_F(ConstructionTest, RecordSizesAndRoundTrip) {
  Construction* c = make(Vertex<3, float>(3, 4, 5));
  c->addBlock(Quillmere::BlockId::TestBlock, 0, 0, 0);
  EXPECT_EQ(c->getSerializedSize(), 192u);
  for (int i = 1; i < 3; ++i)
    c->addBlock(Quillmere::BlockId::Stone, c->getItemPosition(0)[0] + float(i), 0, 0);
  Quillmere::Mechanism lever;
  lever.size = Vertex<3, float>(0.2f, 0.2f, 0.6f);
  lever.constructionId = c->id;
  c->addMechanism(&lever);
  EXPECT_EQ(c->getSerializedSize(), 368u);

  const std::vector<unsigned char> bytes = recordOf(*c);
  ASSERT_EQ(bytes.size(), 368u);
  const int64_t id = c->id;
  const btTransform pose = c->transform;
  const std::vector<Quillmere::ConstructionItem> items = c->items;
  std::vector<btTransform> children;
  for (size_t i = 0; i < 3; ++i) children.push_back(c->getItemTransform(i));
  physics->removeConstruction(c);
  // The record is read into a new object, so the old one is dropped from physics, the fixture and
  // the world first.
  constructions.clear();
  world->constructions.clear();
  Quillmere::nextConstructionId = 1;

  constructions.push_back(std::make_unique<Construction>());
  Construction* loaded = constructions.back().get();
  ASSERT_TRUE(readRecord(*loaded, bytes));
  EXPECT_EQ(loaded->id, id);
  EXPECT_EQ(world->getConstruction(id), loaded);
  EXPECT_EQ(Quillmere::nextConstructionId, id + 1);
  ASSERT_EQ(loaded->items.size(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(loaded->items[i].blockType, items[i].blockType);
    EXPECT_EQ(loaded->items[i].mechanismId, items[i].mechanismId);
  }
  for (size_t i = 0; i < 3; ++i) {
    const btVector3 o = loaded->getItemTransform(i).getOrigin();
    expectVector(o, children[i].getOrigin().x(), children[i].getOrigin().y(), children[i].getOrigin().z(),
                 1e-4f);
  }
  const btVector3 o = physics->getConstructionBody(loaded)->getCenterOfMassTransform().getOrigin();
  expectVector(o, pose.getOrigin().x(), pose.getOrigin().y(), pose.getOrigin().z(), 1e-4f);
  // Four child shapes: the three blocks and the lever.
  EXPECT_EQ(loaded->compoundShape->getNumChildShapes(), 4);
}

TEST_F(ConstructionTest, DamagedRecordsAreRefusedWithAMessage) {
  Construction* c = make(Vertex<3, float>(3, 4, 5));
  c->addBlock(Quillmere::BlockId::TestBlock, 0, 0, 0);
  const std::vector<unsigned char> good = recordOf(*c);

  struct Case {
    const char* what;
    size_t offset;
    unsigned char value;
    size_t keep;
  };
  // Each case damages one thing. The item count byte at 109 is set to 0x7f, the block type at 112
  // gets an unknown value or a covering, or the record is cut to 120 bytes.
  const Case cases[] = {
      {"item count beyond the stream", 104 + 5, 0x7f, good.size()},
      {"unknown block type", 112, 200, good.size()},
      {"a torch for a block", 112, Quillmere::BlockId::Torch, good.size()},
      {"a rail for a block", 112, Quillmere::BlockId::Rail, good.size()},
      {"truncated", 0, 0, 120},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<unsigned char> bytes = good;
    // A value of 0 marks the case that changes no byte and only truncates.
    if (k.value) bytes[k.offset] = k.value;
    bytes.resize(k.keep);
    const size_t known = world->constructions.size();
    Construction loaded;
    PhysicsFixtures::Captured errors(errorPrinter);
    EXPECT_FALSE(readRecord(loaded, bytes));
    EXPECT_NE(errors.text().find("<!>"), std::string::npos);
    // Only full-length cases are checked for leaving no items, no world entry and no body.
    if (k.keep == good.size()) {
      EXPECT_TRUE(loaded.items.empty());
      EXPECT_EQ(world->constructions.size(), known) << "a refused record registers nothing";
      EXPECT_EQ(physics->getConstructionBody(&loaded), nullptr);
    }
    // Whatever a refused read left registered is removed, so the next case starts from the same
    // world.
    physics->removeConstruction(&loaded);
    world->constructions.erase(loaded.id);
  }
}

// Each block item becomes 24 vertices and 24 indices, so two blocks give 48 of each and an empty
// construction gives none.
TEST_F(ConstructionTest, MeshHoldsOneLitBoxPerBlockItem) {
  LLVertexArray array(
      LLVertexArray::Position | LLVertexArray::Color4 | LLVertexArray::Normal | LLVertexArray::TexCoord0, 0,
      0);
  Construction* empty = make(Vertex<3, float>(5, 5, 5));
  const MeshRange none = empty->buildMesh(array);
  EXPECT_EQ(none.vertexCount, 0);
  EXPECT_EQ(none.indexCount, 0);

  // One block inside the loaded chunks (sky light 3 there) and one beyond them.
  Construction* c = make(Vertex<3, float>(5.5f, 5.5f, 5.5f));
  c->addBlock(Quillmere::BlockId::TestBlock, 0, 0, 0);
  *world->getLight(5, 5, 5) = 3;
  const Vertex<3, float> p = c->getItemPosition(0);
  // Forty units away, the second block lies beyond the loaded chunks, so its vertices, starting at
  // vertex 24, are drawn at brightness 1.
  c->addBlock(Quillmere::BlockId::TestBlock, p[0] + 40, p[1], p[2]);
  const MeshRange range = c->buildMesh(array);
  ASSERT_EQ(range.vertexCount, 48);
  EXPECT_EQ(range.indexCount, 48);
  EXPECT_FLOAT_EQ(array.accC(int(range.vertexStart))[0], Quillmere::brightnessOfLevel(3));
  EXPECT_FLOAT_EQ(array.accC(int(range.vertexStart) + 24)[0], 1.0f)
      << "unloaded cells are drawn at full brightness";
  // The box lies around the block's place in the physics frame.
  float lowest = 1e9f;
  for (int v = 0; v < 24; ++v) lowest = std::min(lowest, array.accV(int(range.vertexStart) + v)[2]);
  // The first block sits at z 5.5, so its lowest face is at z 5.
  EXPECT_NEAR(lowest, 5.0f, 1e-4f);
}

TEST_F(ConstructionTest, EntityStandingOnAConstructionKnowsWhichOne) {
  // The parked entity of the fixture is far away; this one stands on a raft held in the air.
  physics->gameEntities.front()->entity->position = Vertex<3, float>(30, 30, 30);
  Construction* raft = make(Vertex<3, float>(8.5f, 8.5f, 10.5f));
  raft->addBlock(Quillmere::BlockId::Stone, 0, 0, 0);
  btRigidBody* body = bodyOf(raft);
  body->setGravity(btVector3(0, 0, 0));
  body->setLinearFactor(btVector3(0, 0, 0));
  body->setAngularFactor(btVector3(0, 0, 0));
  GameEntity* rider = entities.front().get();
  btRigidBody* riderBody = physics->getGameEntityBody(rider);
  btTransform above;
  above.setIdentity();
  above.setOrigin(btVector3(8.5f, 8.5f, 12.5f));
  riderBody->setCenterOfMassTransform(above);
  riderBody->setGravity(btVector3(0, 0, -10));
  frames(90);
  EXPECT_TRUE(rider->onGround);
  EXPECT_EQ(rider->groundConstructionId, raft->id);
  EXPECT_EQ(rider->groundKind, Quillmere::PhysicsTypes::Construction);
  EXPECT_NEAR(rider->position[2], 11.9f, 0.05f);
}

// The world's physics links write a construction and read it back with a body. Cut by 10 bytes,
// the same stream is refused, and neither the world nor physics keeps anything from it.
TEST_F(ConstructionTest, WorldSaveReadsConstructionsAndRefusesDamagedOnes) {
  Quillmere::WorldLinks::Physics* links = Quillmere::WorldLinks::physics.installed();
  ASSERT_NE(links, nullptr);
  Construction* c = make(Vertex<3, float>(3, 4, 5));
  c->addBlock(Quillmere::BlockId::TestBlock, 0, 0, 0);
  std::vector<unsigned char> bytes(c->getSerializedSize());
  {
    Orvel::mstream out(bytes.data(), bytes.size(), Orvel::Write);
    ASSERT_TRUE(links->writeConstruction(c, out));
  }
  physics->removeConstruction(c);
  world->constructions.clear();

  {
    Orvel::mstream in(bytes.data(), bytes.size(), Orvel::Read);
    int64_t id = 0;
    std::unique_ptr<Construction> loaded(links->readConstruction(in, &id));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(id, c->id);
    EXPECT_NE(physics->getConstructionBody(loaded.get()), nullptr);
    physics->removeConstruction(loaded.get());
    world->constructions.clear();
  }
  bytes.resize(bytes.size() - 10);
  Orvel::mstream in(bytes.data(), bytes.size(), Orvel::Read);
  int64_t id = 0;
  PhysicsFixtures::Captured errors(errorPrinter);
  EXPECT_EQ(links->readConstruction(in, &id), nullptr);
  EXPECT_TRUE(world->constructions.empty()) << "a construction that could not be read is not kept";
  EXPECT_EQ(physics->constructions.size(), 0u);
}

// Id 987654 names no mechanism in the world, so adding it fails with a message and adds neither an
// item nor a child shape.
TEST_F(ConstructionTest, MechanismUnknownToTheWorldIsNotAttached) {
  Construction* c = make(Vertex<3, float>(0, 0, 0));
  c->addBlock(Quillmere::BlockId::TestBlock, 0, 0, 0);
  Quillmere::Mechanism stray{int64_t(0)};
  stray.id = 987654;
  PhysicsFixtures::Captured errors(errorPrinter);
  c->addMechanism(&stray);
  EXPECT_NE(errors.text().find("<!>"), std::string::npos);
  EXPECT_EQ(c->items.size(), 1u);
  EXPECT_EQ(c->compoundShape->getNumChildShapes(), 1);
}

// A construction holds blocks only: air, the coverings and numbers past every table are refused.
TEST_F(ConstructionTest, OnlyBlockTypesAreHeld) {
  // Air, the torch and rail coverings, idSpaceSize and 255 are each refused with a message. Every
  // id that isBlockId accepts is then added once, at its own x.
  Construction* c = make(Vertex<3, float>(0, 0, 0));
  for (uint8_t type : {uint8_t(Quillmere::BlockId::Air), Quillmere::BlockId::Torch, Quillmere::BlockId::Rail,
                       uint8_t(Quillmere::idSpaceSize), uint8_t(255)}) {
    PhysicsFixtures::Captured errors(errorPrinter);
    c->addBlock(type, 1, 0, 0);
    EXPECT_TRUE(c->items.empty()) << int(type);
    EXPECT_NE(errors.text().find("<!>"), std::string::npos) << int(type);
  }
  EXPECT_EQ(c->compoundShape->getNumChildShapes(), 0);
  size_t blocks = 0;
  for (int type = Quillmere::BlockId::Air + 1; type < Quillmere::idSpaceSize; ++type)
    if (Quillmere::isBlockId(type)) {
      c->addBlock(uint8_t(type), float(type), 0, 0);
      ++blocks;
    }
  EXPECT_GE(blocks, 8u) << "Stone to Wicker at the least";
  EXPECT_EQ(c->items.size(), blocks);
}

// After 20 frames the construction has started to fall. Releasing the chunk under it freezes it in
// place for 120 frames above z 15, and adding the chunk back lets it fall again to rest at 11.5.
TEST_F(ConstructionTest, ConstructionOverUnloadedGroundHoldsStillUntilItIsBack) {
  layFloor(10);
  Construction* c = make(Vertex<3, float>(8.5f, 8.5f, 25.5f));
  c->addBlock(Quillmere::BlockId::TestBlock, 0, 0, 0);
  frames(20);
  ASSERT_LT(c->transform.getOrigin().z(), 25.0f) << "it falls while its ground is loaded";

  // The chunk under it goes to the worker mid-fall: the construction stops where it is.
  const uint64_t index = uint64_t(world->getChunkIndex(8, 8, 10));
  Quillmere::Chunk* ground = world->releaseChunk(index);
  ASSERT_NE(ground, nullptr);
  frames(1);
  const btVector3 held = c->transform.getOrigin();
  frames(120);
  expectVector(c->transform.getOrigin(), held.x(), held.y(), held.z(), 1e-4f);
  EXPECT_GT(held.z(), 15.0f);

  // The chunk comes back: the construction falls again and lands on the floor.
  world->addChunk(ground);
  frames(240);
  expectVector(c->transform.getOrigin(), 8.5f, 8.5f, 11.5f, 0.05f);
}

TEST_F(ConstructionTest, BlocksFarFromTheOriginAreLitFromTheirOwnCell) {
  // The spawn lies near 5.1 million, where a float sum of reference point and position rounds
  // to the half block and would read the light of the next cell.
  keeper.block[0] = 5120136;
  keeper.decimal[0] = 0.9;
  // A chunk at x index 5120136 >> 4 covers both cells, and light is 3 in the construction's own
  // cell and 12 in the next.
  world->addChunk(new Quillmere::Chunk(5120136 >> 4, 0, 0));
  *world->getLight(5120136, 5, 5) = 3;
  *world->getLight(5120137, 5, 5) = 12;
  LLVertexArray array(
      LLVertexArray::Position | LLVertexArray::Color4 | LLVertexArray::Normal | LLVertexArray::TexCoord0, 0,
      0);
  // The reference x is 5120136.9, and -0.1 puts the block at 5120136.8. That lies in cell 5120136,
  // so the vertex must read light 3, not 12.
  Construction* c = make(Vertex<3, float>(-0.1f, 5.5f, 5.5f));
  c->addBlock(Quillmere::BlockId::TestBlock, 0, 0, 0);
  const MeshRange range = c->buildMesh(array);
  ASSERT_EQ(range.vertexCount, 24);
  EXPECT_FLOAT_EQ(array.accC(int(range.vertexStart))[0], Quillmere::brightnessOfLevel(3));
}

// A save refuses a world with a construction beyond the span of keyed chunks, so a construction
// pushed, thrown or dropped towards the edge of the span stops there as the player does, in short
// frames and long ones: the pose a save writes and the body both stay inside.
TEST_F(ConstructionTest, AConstructionIsStoppedAtTheEdgeOfTheKeyedSpan) {
  using Quillmere::worldSpanHigh;
  using Quillmere::worldSpanLow;
  // Each case starts near an edge of the keyed span: pushed or thrown by a set velocity with
  // gravity off, or falling past the lowest z. Frame lengths run from 1/60 s to 0.31 s.
  const int64_t lowX = int64_t(worldSpanLow(0)), highX = int64_t(worldSpanHigh(0));
  const int64_t highY = int64_t(worldSpanHigh(1)), lowZ = int64_t(worldSpanLow(2));
  struct Case {
    const char* what;
    int64_t block[3];
    btVector3 push;  // zero: falling
    float frame;
  } cases[] = {
      {"pushed past the +x edge", {highX - 4, 5120136, 5120272}, btVector3(10, 0, 0), 1.0f / 60},
      {"thrown into the +x/+y corner in long frames", {highX - 4, highY - 4, 5120272}, btVector3(30, 30, 0), 0.31f},
      {"falling past the lowest z", {5120136, 5120136, lowZ}, btVector3(0, 0, 0), 1.0f / 60},
      {"at full speed past the lowest x", {lowX + 4, 5120136, 5120272}, btVector3(-40, 0, 0), 0.2f},
  };
  const auto inKeyedSpan = [this](const btVector3& p) {
    const Vertex<3, double> w = keeper.worldOf(Vertex<3, float>(p.x(), p.y(), p.z()));
    return Quillmere::withinWorldSpan(w[0], w[1], w[2]);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case rebuilds the fixture with the reference point on the case's block, half a block
    // in.
    TearDown();
    keeper = PhysicsFixtures::TestReferenceKeeper();
    for (int i = 0; i < 3; ++i) {
      keeper.block[i] = c.block[i];
      keeper.decimal[i] = 0.5;
    }
    SetUp();
    // Its ground is loaded, or it would be held still.
    for (int64_t cx = -1; cx <= 1; ++cx)
      for (int64_t cy = -1; cy <= 1; ++cy)
        for (int64_t cz = -1; cz <= 1; ++cz)
          world->addChunk(new Quillmere::Chunk((c.block[0] >> 4) + cx, (c.block[1] >> 4) + cy, (c.block[2] >> 5) + cz));
    // Items are added at the reference point, so the block starts at the case's chosen world
    // block.
    Construction* made = make(Vertex<3, float>());
    made->addBlock(Quillmere::BlockId::TestBlock, 0, 0, 0);
    btRigidBody* body = bodyOf(made);
    const bool pushed = !c.push.isZero();
    if (pushed) body->setGravity(btVector3(0, 0, 0));
    // The push is set again each step, so the body keeps pressing against the edge. Both the saved
    // pose and the body are checked after every step.
    for (float t = 0; t < 2.0f; t += c.frame) {
      if (pushed) body->setLinearVelocity(c.push);
      physics->update(c.frame);
      ASSERT_TRUE(inKeyedSpan(made->transform.getOrigin())) << "the pose after " << t << " s";
      ASSERT_TRUE(inKeyedSpan(body->getWorldTransform().getOrigin())) << "the body after " << t << " s";
    }
    const Vertex<3, double> end = keeper.worldOf(
        Vertex<3, float>(made->transform.getOrigin().x(), made->transform.getOrigin().y(), made->transform.getOrigin().z()));
    // A falling case moves towards -z. On each axis it moves along, it must end within half a
    // block of the edge it was driven at.
    const btVector3 towards = pushed ? c.push : btVector3(0, 0, -1);
    for (int i = 0; i < 3; ++i) {
      if (towards[i] > 0) EXPECT_GT(end[i], worldSpanHigh(i) - 0.5) << "as far as the edge on axis " << i;
      if (towards[i] < 0) EXPECT_LT(end[i], worldSpanLow(i) + 0.5) << "as far as the edge on axis " << i;
    }
  }
}
