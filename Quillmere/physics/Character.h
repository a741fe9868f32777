// The player: the one game entity of the world. It turns keys and mouse movement into walking,
// looking and jumping of its capsule body, rides moving constructions, gets itself out of blocks
// it was pushed into, carries the player's inventory and owns the current control mode (glider,
// grappling hook, gravity gun or steering seat), which gets the first say over input and movement.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "gui/InputEvent.h"
#include "physics/CharacterControlMode.h"
#include "physics/GameEntity.h"
#include "physics/Inventory.h"

namespace Quillmere {

class Mechanism;

using BlockCoordinate = std::array<int64_t, 3>;

class Character : public GameEntity {
 public:
  // Half a block wide and deep, 1.8 high, 100 kg, looking level along +x.
  Character();
  // Deletes the mode without letting it leave.
  ~Character() override;
  Character(const Character&) = delete;
  Character& operator=(const Character&) = delete;

  // Input from the game widget, only while no window is open and the game runs. Each answers
  // whether the event was consumed; the game skips its own handling of consumed keys and presses.
  bool mouseMoved(const InputEvent& event);
  bool keyDown(const InputEvent& event);
  bool keyUp(const InputEvent& event);
  bool scrolled(const InputEvent& event);
  bool mousePressed(const InputEvent& event);

  // The eye: a third of the height above the body's centre, in the physics frame.
  Vertex<3, float> getEyePosition() const;
  // The body's centre in world coordinates (floating reference point added).
  Vertex<3, float> getAbsolutePosition() const;
  // Item id of the stack in hand (the second row's selected stack): 0 Wire, 1 Pick, 2 Grappling
  // Hook, 3 Gravity Gun, -1 empty.
  int64_t getSelectedItemId();
  // The game widget's selection may have changed: a mode that follows the tool follows it.
  void selectedItemChanged();
  // Leaves and deletes the current mode and enters a new one, unless the kind is already active.
  void setControlMode(int32_t kind, Mechanism* mechanism = nullptr);
  CharacterControlMode* getControlMode() const { return controlMode.get(); }
  // The mode's overlay; called by the world renderer after the world is drawn.
  void drawControlMode();
  // Always empty: the game hides its status label then.
  std::string getStatusMessage() const;
  // Into [0, 179.9] degrees after folding into [-360, 360].
  void clampPitch();
  // The last place, in the current physics frame, where the player was found free of blocks.
  Vertex<3, float> getLastFreePosition();
  // Takes the light of the torch in hand out of the world, before the world is saved: a save
  // must not keep it as light with no source, which nothing would ever remove. The next move of
  // the body puts it back.
  void withdrawHeldTorchLight();

  // The world position of the physics frame's zero point, in double precision.
  static Vertex<3, double> referencePoint();
  // The world block that holds a physics-frame position.
  static BlockCoordinate blockContaining(const Vertex<3, float>& physicsPosition);

  void setWorldTransform(const btTransform& transform) override;
  void update(btRigidBody* body, float timeStep) override;
  void preStep(btRigidBody* body, float dt) override;
  void postStep(btRigidBody* body, float dt) override;
  void contact(const Vertex<3, float>& point) override;
  void referencePointShifted(const Vertex<3, float>& p) override;

  size_t getSubclassDataSize() override;
  void serializeSubclassData(Orvel::stream& stream) override;
  void unserializeSubclassData(Orvel::stream& stream) override;

  // +1 while 'a' is held, -1 while 'd' is.
  float strafeInput = 0;
  // +1 while 'w' is held, -1 while 's' is.
  float forwardInput = 0;
  // 1 while the space bar is held.
  float jumpInput = 0;
  // A mode left the player flying: walking keeps its hands off the velocity until he lands.
  bool landingWait = false;
  Inventory inventory;
  int32_t stuckTicks = 0;

 private:
  // The mode of the tool in hand: the grappling hook or the gravity gun, else none.
  int32_t selectedToolMode();
  void useHoveredMechanism();
  bool isStuck();
  bool holdsTorch();
  void moveHeldTorchLight(const Vertex<3, float>& next);

  std::unique_ptr<CharacterControlMode> controlMode;
  // Kept in world coordinates so that a shift of the physics frame does not move it.
  Vertex<3, double> lastFreeAbsolute;
  bool hasFreePosition = false;
  // Where the light of the torch in hand shines now.
  BlockCoordinate heldLightCell = {0, 0, 0};
  bool heldLightPlaced = false;
};

}  // namespace Quillmere
