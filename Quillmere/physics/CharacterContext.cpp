#include "physics/CharacterContext.h"

namespace Quillmere {

namespace {

// While there is no game widget: the settings' defaults and rays that hit nothing.
class DefaultContext : public CharacterContext {
 public:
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
CharacterContext* installed = nullptr;
CharacterContext* gameContext = nullptr;

}  // namespace

CharacterContext& CharacterContext::current() {
  if (installed) return *installed;
  return gameContext ? *gameContext : defaultContext;
}

void CharacterContext::install(CharacterContext* context) { installed = context; }

CharacterContext* CharacterContext::game() { return gameContext; }

void CharacterContext::installGame(CharacterContext* context) { gameContext = context; }

}  // namespace Quillmere
