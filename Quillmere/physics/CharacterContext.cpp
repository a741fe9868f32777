#include "physics/CharacterContext.h"

#include "shell/ArsTalpinis.h"
#include "shell/PickResult.h"

namespace Quillmere {

namespace {

// Reads the game widget; while there is none, the settings' defaults and rays that hit nothing.
class GameWidgetContext : public CharacterContext {
 public:
  int64_t firstRowSelection() const override { return theGame ? theGame->firstGridSelection : 0; }
  int64_t secondRowSelection() const override { return theGame ? theGame->secondGridSelection : 0; }
  int64_t hoveredMechanism() const override { return theGame ? theGame->hoveredMechanism : 0; }
  bool heldTorches() const override { return theGame ? theGame->heldTorches : false; }
  float maxVelocity() const override { return theGame ? theGame->maxVelocity : 20.0f; }
  bool gimbleLock() const override { return theGame ? theGame->gimbleLock : true; }

  CharacterRayHit rayTest(const Vertex<3, float>& from, const Vertex<3, float>& to) override {
    PickResult pick;
    if (theGame) theGame->rayTest(from, to, &pick);
    return hitOf(pick);
  }
  CharacterRayHit rayTestPhysics(const Vertex<3, float>& from, const Vertex<3, float>& to) override {
    PickResult pick;
    if (theGame) theGame->rayTestPhysics(from, to, &pick);
    return hitOf(pick);
  }

 private:
  static CharacterRayHit hitOf(const PickResult& pick) {
    CharacterRayHit hit;
    hit.fraction = pick.fraction;
    hit.constructionId = pick.constructionId;
    return hit;
  }
};

GameWidgetContext gameWidgetContext;
CharacterContext* installed = nullptr;

}  // namespace

CharacterContext& CharacterContext::current() { return installed ? *installed : gameWidgetContext; }

void CharacterContext::install(CharacterContext* context) { installed = context; }

}  // namespace Quillmere
