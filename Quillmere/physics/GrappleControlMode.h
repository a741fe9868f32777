// The grappling hook: a click fires a ray 100 units along the view; where it meets a block or a
// construction a rigid rope of that length ties the player's eye point to the spot, the player
// swings on it, 'w' and 's' pull in and let out rope, and a second click lets go. The mode draws
// the rope itself and goes away with its rope when another tool is selected.
#pragma once

#include "physics/CharacterControlMode.h"

namespace Quillmere {

class MachinaPhysici;
class btGrappleConstraint;

class GrappleControlMode : public CharacterControlMode {
 public:
  static constexpr float range = 100.0f;

  explicit GrappleControlMode(Character* owner) : CharacterControlMode(owner) {}
  // Takes the rope out of the physics world; the player keeps whatever swing he had.
  ~GrappleControlMode() override;

  void preStep(btRigidBody* body, float dt) override;
  void update(btRigidBody* body, float timeStep) override;
  void draw() override;
  bool keyDown(const InputEvent& event) override;
  bool keyUp(const InputEvent& event) override;
  bool mousePressed(const InputEvent& event) override;
  void referencePointShifted(const Vertex<3, float>& p) override;

  bool overridesWalking() override { return isAttached(); }
  bool followsSelectedTool() override { return true; }
  CharacterControlModeKind getKind() override { return GrappleMode; }
  int32_t getSerializedSize() override { return 25; }
  void serializeData(Orvel::stream& stream) override;
  void unserializeData(Orvel::stream& stream) override;

  bool isAttached() const { return ropeLength >= 0; }
  // The hooked point in the physics frame (carried along by the hooked construction).
  Vertex<3, float> getAnchorWorldPosition() const;

  // In the hooked construction's frame when constructionId is not 0, else in the physics frame.
  Vertex<3, float> anchor;
  // Negative while not attached: -100 when made, -1000 after a release.
  float ropeLength = -100.0f;
  // +1 while 's' lets rope out, -1 while 'w' pulls it in.
  float reel = 0;
  int64_t constructionId = 0;
  btGrappleConstraint* rope = nullptr;

  // Read from and written to every saved hook; while set, no rope is ever built.
  static unsigned char softRopeFlag;

 private:
  void fire();
  void release();
  void buildRope();
  void dropRope();
  // The physics world the rope was added to; a rope outlives no world.
  MachinaPhysici* ropeWorld = nullptr;
};

}  // namespace Quillmere
