// The glider: while it is active the player flies. Each physics sub-step sets the body's velocity
// from a forward speed along the view, a lift that grows with speed and a constant sink; climbing
// costs speed and diving gains it. The arrow keys or the mouse steer, turning banks the view, and
// pressing against a wall stalls it. A glider sheet is drawn above the player's head.
#pragma once

#include "physics/CharacterControlMode.h"

namespace Quillmere {

class GliderControlMode : public CharacterControlMode {
 public:
  explicit GliderControlMode(Character* owner) : CharacterControlMode(owner) {}

  void enter() override;
  void leave() override;
  void preStep(btRigidBody* body, float dt) override;
  void update(btRigidBody* body, float timeStep) override;
  void draw() override;
  void contact(const Vertex<3, float>& point) override;
  bool keyDown(const InputEvent& event) override;
  bool keyUp(const InputEvent& event) override;
  bool mouseMoved(const InputEvent& event) override;

  bool overridesVelocity() override { return true; }
  bool overridesWalking() override { return true; }
  bool wantsStuckRecovery() override { return true; }
  CharacterControlModeKind getKind() override { return GliderMode; }
  int32_t getSerializedSize() override { return 4; }
  void serializeData(Orvel::stream& stream) override;
  void unserializeData(Orvel::stream& stream) override;

  // Along the view, units per second; only its part within [0, MaxVelocity] is flown.
  float speed = 0;
  // Added to the speed at every sub-step: +0.12 while 'w' is held, -0.12 while 's' is.
  float acceleration = 0;
  bool wallContact = false;
  // Sub-steps with a wall ahead count up, others down; past ten the glider stalls.
  int32_t contactTicks = 0;
  // Degrees per sixtieth of a second.
  float turnRate = 0;
  float pitchRate = 0;
  // The mouse works as a stick: its movement accumulates, within 300 pixels either way.
  float mouseOffsetX = 0;
  float mouseOffsetY = 0;
};

}  // namespace Quillmere
