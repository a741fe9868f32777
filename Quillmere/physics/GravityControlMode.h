// The gravity gun: a click grabs the construction under the cross-hair within 20 units, switches
// its gravity off and from then on drives its body so that the grabbed point follows a spot in
// front of the player; the wheel moves that spot nearer or farther and another click drops it.
// A curved beam is drawn from the player's hand to the grabbed point.
#pragma once

#include "physics/CharacterControlMode.h"

namespace Quillmere {

class Construction;

class GravityControlMode : public CharacterControlMode {
 public:
  explicit GravityControlMode(Character* owner) : CharacterControlMode(owner) {}

  void leave() override;
  void update(btRigidBody* body, float timeStep) override;
  void draw() override;
  bool mousePressed(const InputEvent& event) override;
  bool scrolled(const InputEvent& event) override;

  bool followsSelectedTool() override { return true; }
  CharacterControlModeKind getKind() override { return GravityGunMode; }
  int32_t getSerializedSize() override { return 24; }
  void serializeData(Orvel::stream& stream) override;
  void unserializeData(Orvel::stream& stream) override;

  // Takes hold of the construction at a physics-frame point of it; false when it does not exist.
  bool grab(int64_t constructionId, const Vertex<3, float>& hitPoint);
  // Gives the held construction its gravity back and lets go.
  void release();
  bool isHolding() const { return constructionId != 0; }

  // 0 while nothing is held.
  int64_t constructionId = 0;
  // In the held construction's own frame.
  Vertex<3, float> grabPoint;
  // From the eye to the spot where the grabbed point is held.
  float holdDistance = 0;

 private:
  // The held construction, or null (and nothing held any more) when it has left the world.
  Construction* heldConstruction();
};

}  // namespace Quillmere
