#include "physics/CharacterContext.h"

namespace Quillmere {

namespace {

// While there is no game widget: the settings' defaults and rays that hit nothing.
class DefaultContext : public CharacterContext {
 public:
  // Slot 0 in both rows, nothing hovered, held torches off, maximum velocity 20, gimbal lock on;
  // both ray tests report no hit (fraction 1000, construction 0).
  int64_t firstRowSelection() const override { return 0; }
  int64_t secondRowSelection() const override { return 0; }
  int64_t hoveredMechanism() const override { return 0; }
  bool heldTorches() const override { return false; }
  float maxVelocity() const override { return 20.0f; }
  bool gimbleLock() const override { return true; }
  CharacterRayHit rayTest(const Vertex<3, float>&, const Vertex<3, float>&) override {
    return CharacterRayHit();
  }
  CharacterRayHit rayTestPhysics(const Vertex<3, float>&, const Vertex<3, float>&) override {
    return CharacterRayHit();
  }
};

DefaultContext defaultContext;

}  // namespace

LinkSlot<CharacterContext> CharacterContext::standIn("stand in for the game");
LinkSlot<CharacterContext> CharacterContext::game("answer the player's selections and settings");

CharacterContext& CharacterContext::current() {
  if (CharacterContext* context = standIn.installed()) return *context;
  CharacterContext* context = game.use();
  return context ? *context : defaultContext;
}

}  // namespace Quillmere
