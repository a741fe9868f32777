// The common base of the gear that takes over part of the player's input and movement: the
// grappling hook, the glider, the gravity gun and the steering seat. The character owns at most
// one mode and consults it first at each of its input and physics hooks; the defaults here do
// nothing and answer false.
#pragma once

#include <cstdint>

#include "core/OrvelStreams.h"
#include "geometry/Vertex.h"
#include "gui/InputEvent.h"

class btRigidBody;

namespace Quillmere {

class Character;
class Mechanism;

enum CharacterControlModeKind : int32_t {
  NoControlMode = 0,
  GrappleMode = 1,
  GliderMode = 2,
  GravityGunMode = 3,
  SteeringMode = 4,
};

class CharacterControlMode {
 public:
  explicit CharacterControlMode(Character* owner) : owner(owner) {}
  virtual ~CharacterControlMode() = default;
  CharacterControlMode(const CharacterControlMode&) = delete;
  CharacterControlMode& operator=(const CharacterControlMode&) = delete;

  // Right after the mode was chosen in play (not after loading), and right before it goes.
  virtual void enter() {}
  virtual void leave() {}
  // Once per frame before the physics step, at every fixed sub-step, and once after the step.
  virtual void preStep(btRigidBody* body, float dt) {}
  virtual void update(btRigidBody* body, float timeStep) {}
  virtual void postStep(float dt) {}
  // The mode's overlay, after the world has been drawn.
  virtual void draw() {}
  // The stuck recovery put the player back at a free place.
  virtual void teleported(const Vertex<3, float>& from, const Vertex<3, float>& to) {}
  // A contact of the player's body, the point in the body's frame.
  virtual void contact(const Vertex<3, float>& point) {}
  // The physics frame moved by p: points the mode keeps in that frame move with it.
  virtual void referencePointShifted(const Vertex<3, float>& p) {}

  // Each answers whether the mode consumed the event.
  virtual bool keyDown(const InputEvent& event) { return false; }
  virtual bool keyUp(const InputEvent& event) { return false; }
  virtual bool mousePressed(const InputEvent& event) { return false; }
  virtual bool mouseMoved(const InputEvent& event) { return false; }
  virtual bool scrolled(const InputEvent& event) { return false; }

  // The mode sets the whole velocity: no walking, pitch clamp or bank decay afterwards.
  virtual bool overridesVelocity() { return false; }
  // Walking keys are ignored and walking leaves the velocity alone.
  virtual bool overridesWalking() { return false; }
  // The player may be moved out of a block it got stuck in.
  virtual bool wantsStuckRecovery() { return false; }
  // Selecting another tool replaces the mode.
  virtual bool followsSelectedTool() { return false; }
  // The player sits on something that carries him.
  virtual bool isSeated() { return false; }

  virtual CharacterControlModeKind getKind() { return NoControlMode; }
  virtual int32_t getSerializedSize() { return 0; }
  virtual void serializeData(Orvel::stream& stream) {}
  virtual void unserializeData(Orvel::stream& stream) {}

  // A mode of the kind for the owner (the seat is the steering mode's); null for kind 0 or a kind
  // that does not exist. The caller owns the result.
  static CharacterControlMode* create(Character* owner, int32_t kind, Mechanism* mechanism);

  Character* owner;
};

}  // namespace Quillmere
