// A player on a stone floor in a real physics world, with a stand-in for the game widget that
// the tests set freely: the hotbar selections, the hovered mechanism, the settings and a ray test
// that reports whatever the test wants it to hit.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "PhysicsFixtures.h"
#include "physics/Character.h"
#include "physics/CharacterContext.h"

namespace CharacterFixtures {

class TestContext : public Quillmere::CharacterContext {
 public:
  int64_t firstRowSelection() const override { return firstRow; }
  int64_t secondRowSelection() const override { return secondRow; }
  int64_t hoveredMechanism() const override { return hovered; }
  bool heldTorches() const override { return torches; }
  float maxVelocity() const override { return speedLimit; }
  bool gimbleLock() const override { return lockPitch; }
  Quillmere::CharacterRayHit rayTest(const Vertex<3, float>& from, const Vertex<3, float>& to) override {
    ++rayTests;
    lastFrom = from;
    lastTo = to;
    return hit;
  }
  Quillmere::CharacterRayHit rayTestPhysics(const Vertex<3, float>& from,
                                            const Vertex<3, float>& to) override {
    ++rayTests;
    lastFrom = from;
    lastTo = to;
    return hit;
  }

  int64_t firstRow = 0, secondRow = 0, hovered = 0;
  bool torches = false, lockPitch = true;
  float speedLimit = 20.0f;
  Quillmere::CharacterRayHit hit;
  int rayTests = 0;
  Vertex<3, float> lastFrom, lastTo;
};

inline InputEvent key(int32_t code) {
  InputEvent e;
  e.keyCode = code;
  return e;
}

inline InputEvent press(int32_t button = LeftButton, uint64_t modifiers = 0) {
  InputEvent e;
  e.button = button;
  e.modifiers = modifiers;
  return e;
}

inline InputEvent motion(int32_t dx, int32_t dy) {
  InputEvent e;
  e.deltaX = dx;
  e.deltaY = dy;
  return e;
}

// World and physics world of the physics fixtures, the context installed, and one character
// registered as the world's player.
class CharacterTest : public PhysicsFixtures::PhysicsWorldTest {
 protected:
  void SetUp() override {
    PhysicsWorldTest::SetUp();
    Quillmere::CharacterContext::standIn.install(&context);
  }
  void TearDown() override {
    Quillmere::CharacterContext::standIn.remove(&context);
    if (player) world->characters.clear();
    playerOwner.reset();
    PhysicsWorldTest::TearDown();
  }

  Quillmere::Character* addPlayer(const Vertex<3, float>& at) {
    playerOwner = std::make_unique<Quillmere::Character>();
    player = playerOwner.get();
    player->position = at;
    world->characters.push_back(player);
    physics->registerGameEntity(player);
    return player;
  }
  btRigidBody* body() { return physics->getGameEntityBody(player); }
  // Puts a tool into the second row's selected slot.
  void holdTool(int64_t tool) {
    Quillmere::ItemStack& s = player->inventory.getItemStack({Quillmere::InventoryIdentifier::SecondRow, 0});
    s = Quillmere::ItemStack::item(Quillmere::ItemCategory::Tools, tool);
    s.count = 1;
    context.secondRow = 0;
  }

  TestContext context;
  Quillmere::Character* player = nullptr;
  std::unique_ptr<Quillmere::Character> playerOwner;
};

}  // namespace CharacterFixtures
