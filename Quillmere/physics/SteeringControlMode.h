// The steering seat: the player sits at a fixed place of the seat's construction, his body rides
// along without touching anything and adds its mass to the seat's, and the movement keys set the
// seat's three outputs, which the construction's wired mechanisms use to move it.
#pragma once

#include "physics/CharacterControlMode.h"

namespace Quillmere {

class PhysicsMechanism;
class PilotSeat;

class SteeringControlMode : public CharacterControlMode {
 public:
  // Takes the seat (a steering seat; anything else makes a mode without one) and the player's
  // place relative to the seat's construction. A mode read from a save has no seat: it looks for
  // the nearest one in its first frame.
  SteeringControlMode(Character* owner, Mechanism* seat);

  void enter() override;
  void leave() override;
  void postStep(float dt) override;
  bool keyDown(const InputEvent& event) override;
  bool keyUp(const InputEvent& event) override;

  bool overridesWalking() override { return true; }
  bool isSeated() override { return true; }
  CharacterControlModeKind getKind() override { return SteeringMode; }

  // The seat, while it still exists in the World.
  PilotSeat* getSeat() const;
  // A mode read from a save that found no seat near the player: the character lets it go.
  bool lostSeat() const { return seatLost; }

  // In the construction's frame, or in the physics frame when the seat belongs to none.
  Vertex<3, float> seatOffset;
  int64_t constructionId = 0;
  // Looked up by id, so that a seat broken while the player sits on it is never touched.
  int64_t seatId = 0;

 private:
  void takePlace(PhysicsMechanism* seat);
  void findSeatAgain();
  void setOutput(int index, float value);
  bool seatLost = false;
};

}  // namespace Quillmere
