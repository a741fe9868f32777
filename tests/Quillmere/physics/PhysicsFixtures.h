// A small world for the physics tests: one World with a few chunks, a floor of stone, the block
// flags and masses the game uses, a physics world, and a reference-point keeper of its own.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "physics/GameEntity.h"
#include "physics/MachinaPhysici.h"
#include "physics/MotionStates.h"
#include "support/GameGlobals.h"
#include "world/BlockTypes.h"
#include "world/Chunk.h"
#include "world/World.h"

namespace PhysicsFixtures {

// Keeps the floating reference point as the game widget does: the decimal stays in [0, 1).
class TestReferenceKeeper : public Quillmere::ReferencePointKeeper {
 public:
  void getReferencePoint(int64_t b[3], double d[3]) const override {
    for (int i = 0; i < 3; ++i) {
      b[i] = block[i];
      d[i] = decimal[i];
    }
  }
  void adjustReferencePoint(const Vertex<3, double>& shift) override {
    ++shifts;
    for (int i = 0; i < 3; ++i) {
      decimal[i] += shift[i];
      const double whole = std::floor(decimal[i]);
      block[i] += int64_t(whole);
      decimal[i] -= whole;
    }
  }
  // World position of a physics-frame point.
  Vertex<3, double> worldOf(const Vertex<3, float>& p) const {
    return Vertex<3, double>(double(block[0]) + decimal[0] + p[0], double(block[1]) + decimal[1] + p[1],
                             double(block[2]) + decimal[2] + p[2]);
  }
  int64_t block[3] = {0, 0, 0};
  double decimal[3] = {0, 0, 0};
  int shifts = 0;
};

// The record an object writes, exactly as long as it announces.
template <typename T>
inline std::vector<unsigned char> recordOf(T& object) {
  std::vector<unsigned char> bytes(object.getSerializedSize() + 64);
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::Write);
  object.serializeData(out);
  bytes.resize(out.bytesWritten());
  return bytes;
}

// Answers whether the stream held the whole record.
template <typename T>
inline bool readRecord(T& object, const std::vector<unsigned char>& bytes) {
  Orvel::mstream in(bytes.data(), bytes.size(), Orvel::Read);
  object.unserializeData(in);
  return !in.failed();
}

// Collects what a printer prints while it lives.
class Captured {
 public:
  explicit Captured(Printer_t& printer) : printer(printer) {
    printer.captureBuffer.clear();
    printer.capturing = true;
  }
  ~Captured() {
    printer.capturing = false;
    printer.captureBuffer.clear();
  }
  const std::string& text() const { return printer.captureBuffer; }

 private:
  Printer_t& printer;
};

inline void defineBlockTable() {
  const uint8_t flags[Quillmere::blockTypeCount] = {7, 0, 0, 0, 0, 0, 0, 4, 0};
  const float masses[Quillmere::blockTypeCount] = {0, 2600, 100, 1000, 1000, 100, 50, 30, 30};
  for (int i = 0; i < Quillmere::blockTypeCount; ++i) {
    Quillmere::blockTypes[i].flags = flags[i];
    Quillmere::blockTypes[i].mass = masses[i];
  }
}

// World, physics world and keeper; chunks (0..1, 0..1, 0) exist, empty unless filled.
class PhysicsWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    defineBlockTable();
    world = std::make_unique<Quillmere::World>(2, 2, 1);
    for (int64_t cx = 0; cx < 2; ++cx)
      for (int64_t cy = 0; cy < 2; ++cy) world->addChunk(new Quillmere::Chunk(cx, cy, 0));
    physics = std::make_unique<Quillmere::MachinaPhysici>();
    physics->referenceKeeper = &keeper;
  }
  void TearDown() override {
    physics.reset();
    entities.clear();
    world.reset();
  }

  // Stone over the whole loaded area at block height z.
  void layFloor(int64_t z) {
    for (int64_t x = 0; x < 32; ++x)
      for (int64_t y = 0; y < 32; ++y) world->setBlock(x, y, z, Quillmere::BlockId::Stone);
  }

  // The one game entity every physics frame expects, with the player's size and mass.
  Quillmere::GameEntity* addEntity(const Vertex<3, float>& at) {
    entities.push_back(std::make_unique<Quillmere::GameEntity>(0));
    Quillmere::GameEntity* e = entities.back().get();
    e->size = Vertex<3, float>(0.5f, 0.5f, 1.8f);
    e->mass = 100;
    e->position = at;
    physics->registerGameEntity(e);
    return e;
  }

  // An entity held in place, out of everything's way.
  Quillmere::GameEntity* addParkedEntity(const Vertex<3, float>& at) {
    Quillmere::GameEntity* e = addEntity(at);
    btRigidBody* body = physics->getGameEntityBody(e);
    body->setGravity(btVector3(0, 0, 0));
    return e;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) physics->update(1.0f / 60);
  }

  TestReferenceKeeper keeper;
  PhysicsGlobals globals;
  std::unique_ptr<Quillmere::World> world;
  std::unique_ptr<Quillmere::MachinaPhysici> physics;
  std::vector<std::unique_ptr<Quillmere::GameEntity>> entities;
};

}  // namespace PhysicsFixtures
