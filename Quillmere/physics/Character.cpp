/*
 * Turns the player's input and physics hooks into movement of the character's rigid body, handing
 * each event and each physics phase first to the current control mode, which may consume it or
 * take over walking or the whole velocity. Positions live in a floating physics frame, and world
 * blocks are found by adding machinaPhysici's reference point in double precision. Each step runs
 * preStep, then update, then postStep, where stuck recovery and the lost-seat check happen. The
 * light of a torch in hand follows the body through setWorldTransform. Save records hold the
 * landing wait, the inventory and an optional mode kind with that mode's data.
 */
#include "physics/Character.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

#include "core/Printer_t.h"
#include "geometry/BulletConversions.h"
#include "physics/PhysicsMechanism.h"
#include "physics/CharacterContext.h"
#include "physics/Construction.h"
#include "physics/MachinaPhysici.h"
#include "physics/SteeringControlMode.h"
#include "world/BlockTypes.h"
#include "world/World.h"

namespace Quillmere {

namespace {

// Letter keys compare against lower-case characters; the space bar uses SpaceKey.
constexpr int32_t keyW = 'w', keyS = 's', keyA = 'a', keyD = 'd', keyE = 'e', keyG = 'g';
// Both are written straight into the body's velocity, not applied as forces.
constexpr float walkSpeed = 5.0f;
constexpr float jumpSpeed = 4.5f;
// Degrees per unit of mouse delta, capped per event: a delta of 400 gives 20 and is cut to 10.
constexpr float mouseTurnRate = 0.05f;
constexpr float maxTurnPerEvent = 10.0f;
// The same level goes to addLight and removeLight, so each removal matches the light that was
// added.
constexpr int32_t heldTorchLevel = 14;

// Clamps v into [low, high].
float limit(float v, float low, float high) { return std::min(std::max(v, low), high); }

// Bank angle relaxes toward level by a sixtieth of itself per sixtieth of a second.
void decayRoll(float& roll, float sixtieths) {
  // Example: a roll of 30 over one sixtieth loses 0.5 and becomes 29.5; since the loss is
  // proportional, steps under 60 sixtieths never carry it past zero.
  if (roll > 0)
    roll -= std::fabs(roll) * 0.016666668f * sixtieths;
  else if (roll < 0)
    roll += std::fabs(roll) * 0.016666668f * sixtieths;
}

// A null world, or a null pointer from getBlock, counts as free; otherwise the id must be valid
// and its type solid.
bool isSolidBlockAt(const World* world, const BlockCoordinate& b) {
  if (!world) return false;
  const uint8_t* block = world->getBlock(b[0], b[1], b[2]);
  return block && isBlockId(*block) && blockTypes[*block].isSolid();
}

}  // namespace

Character::Character() : GameEntity(0) {
  size = Vertex<3, float>(0.5f, 0.5f, 1.8f);
  mass = 100.0f;
}

Character::~Character() = default;

// Zero without machinaPhysici; the integer block part and the fraction are summed in double, so
// large coordinates keep their fraction.
Vertex<3, double> Character::referencePoint() {
  Vertex<3, double> r;
  if (!machinaPhysici) return r;
  int64_t block[3];
  double decimal[3];
  machinaPhysici->getReferencePoint(block, decimal);
  for (int i = 0; i < 3; ++i) r[i] = double(block[i]) + decimal[i];
  return r;
}

// The sum is done in double before flooring: reference 1000000.0 and position -0.25 give block
// 999999.
BlockCoordinate Character::blockContaining(const Vertex<3, float>& physicsPosition) {
  const Vertex<3, double> r = referencePoint();
  BlockCoordinate b;
  for (int i = 0; i < 3; ++i) b[i] = int64_t(std::floor(r[i] + double(physicsPosition[i])));
  return b;
}

Vertex<3, float> Character::getEyePosition() const {
  return position + Vertex<3, float>(0, 0, size[2] * 0.33333334f);
}

// Without machinaPhysici the physics-frame position is returned unchanged.
Vertex<3, float> Character::getAbsolutePosition() const {
  Vertex<3, float> p = position;
  if (!machinaPhysici) return p;
  int64_t block[3];
  double decimal[3];
  machinaPhysici->getReferencePoint(block, decimal);
  for (int i = 0; i < 3; ++i) p[i] += float(block[i]) + float(decimal[i]);
  return p;
}

int64_t Character::getSelectedItemId() {
  const int64_t slot = CharacterContext::current().secondRowSelection();
  return inventory.getItemStack({InventoryIdentifier::SecondRow, slot}).itemId;
}

int32_t Character::selectedToolMode() {
  switch (getSelectedItemId()) {
    case ToolId::GrapplingHook:
      return GrappleMode;
    case ToolId::GravityGun:
      return GravityGunMode;
    default:
      return NoControlMode;
  }
}

// With no mode, or one that follows the tool, the tool's mode takes over; any other mode survives
// a change of selection.
void Character::selectedItemChanged() {
  if (!controlMode || controlMode->followsSelectedTool()) setControlMode(selectedToolMode());
}

// The old mode leaves before it is deleted, so it can undo its effects while its owner is intact.
// A null result from create (kind 0 or unknown) leaves no mode. Inputs are zeroed because keyUp
// ignores walking keys under such a mode, so keys held at the switch would otherwise keep walking
// once it ends.
void Character::setControlMode(int32_t kind, Mechanism* mechanism) {
  if (controlMode && controlMode->getKind() == kind) return;
  if (controlMode) {
    controlMode->leave();
    controlMode.reset();
  }
  controlMode.reset(CharacterControlMode::create(this, kind, mechanism));
  if (!controlMode) return;
  controlMode->enter();
  if (controlMode->overridesWalking()) strafeInput = forwardInput = jumpInput = 0;
}

void Character::drawControlMode() {
  if (controlMode) controlMode->draw();
}

std::string Character::getStatusMessage() const { return std::string(); }

// Non-finite pitch resets to 90. fmod keeps the sign: 400 folds to 40, while -30 stays -30 and is
// clamped to 0.
void Character::clampPitch() {
  if (!std::isfinite(pitch)) {
    pitch = 90.0f;
    return;
  }
  pitch = std::fmod(pitch, 360.0f);
  pitch = float(std::min(std::max(double(pitch), 0.0), 179.9));
}

// The mode gets the first say; otherwise a positive deltaX lowers yaw and a positive deltaY raises
// pitch. Always reports the event consumed.
bool Character::mouseMoved(const InputEvent& event) {
  if (controlMode && controlMode->mouseMoved(event)) return true;
  yaw -= limit(float(event.deltaX) * mouseTurnRate, -maxTurnPerEvent, maxTurnPerEvent);
  pitch += limit(float(event.deltaY) * mouseTurnRate, -maxTurnPerEvent, maxTurnPerEvent);
  clampPitch();
  return true;
}

// G toggles the glider before any mode sees the key, so the newly set mode, if any, is then asked
// about that G.
bool Character::keyDown(const InputEvent& event) {
  const int32_t key = event.keyCode;
  bool consumed = false;
  if (key == keyG) {
    setControlMode(controlMode && controlMode->getKind() == GliderMode ? NoControlMode : GliderMode);
    consumed = true;
  }
  if (controlMode) {
    if (controlMode->keyDown(event)) return true;
  } else if (consumed) {
    return true;
  }
  // Under a mode that overrides walking only E gets through, so the player can still use the
  // hovered mechanism or leave its mode.
  if (controlMode && controlMode->overridesWalking() && key != keyE) return false;
  switch (key) {
    case keyW:
      forwardInput = 1;
      return true;
    case keyS:
      forwardInput = -1;
      return true;
    case keyA:
      strafeInput = 1;
      return true;
    case keyD:
      strafeInput = -1;
      return true;
    case SpaceKey:
      jumpInput = 1;
      return true;
    case keyE:
      useHoveredMechanism();
      return true;
    default:
      return false;
  }
}

// Id 0 means nothing is hovered. A mechanism without a control mode is activated; one whose mode
// is already active switches it off; otherwise its mode is entered with the mechanism passed
// along.
void Character::useHoveredMechanism() {
  const int64_t id = CharacterContext::current().hoveredMechanism();
  if (id == 0 || !currentWorld) return;
  Mechanism* mechanism = currentWorld->getMechanism(id);
  if (!mechanism) return;
  const int32_t kind = physicsPart(mechanism)->getControlMode();
  if (kind == NoControlMode) {
    physicsPart(mechanism)->activate();
  } else if (controlMode && controlMode->getKind() == kind) {
    setControlMode(NoControlMode);
  } else {
    standardPrinter.newLine() << "Switching to control mode";
    setControlMode(kind, mechanism);
  }
}

// Releasing either key of a pair zeroes the whole axis: releasing S while W is still held stops
// forward walking until W is pressed again.
bool Character::keyUp(const InputEvent& event) {
  if (controlMode && controlMode->keyUp(event)) return true;
  if (controlMode && controlMode->overridesWalking()) return false;
  switch (event.keyCode) {
    case keyW:
    case keyS:
      forwardInput = 0;
      return true;
    case keyA:
    case keyD:
      strafeInput = 0;
      return true;
    case SpaceKey:
      jumpInput = 0;
      return true;
    default:
      return false;
  }
}

bool Character::scrolled(const InputEvent& event) { return controlMode && controlMode->scrolled(event); }

// When the tool's mode is not yet active, it is entered and handed this same press, so the first
// click both selects and uses the tool.
bool Character::mousePressed(const InputEvent& event) {
  if (controlMode && controlMode->mousePressed(event)) return true;
  const int32_t kind = selectedToolMode();
  if (kind == NoControlMode) return false;
  if (controlMode && controlMode->getKind() == kind) return false;
  setControlMode(kind);
  if (!controlMode) {
    errorPrinter.newLine() << "Should be a control mode here";
    return false;
  }
  return controlMode->mousePressed(event);
}

void Character::preStep(btRigidBody* body, float dt) {
  if (controlMode) controlMode->preStep(body, dt);
}

void Character::contact(const Vertex<3, float>& point) {
  if (controlMode) controlMode->contact(point);
}

void Character::referencePointShifted(const Vertex<3, float>& p) {
  if (controlMode) controlMode->referencePointShifted(p);
}

// Order: mode update, then (unless the mode sets the whole velocity) pitch clamp and bank decay,
// then the landing wait, which holds walking off until the body touches ground.
void Character::update(btRigidBody* body, float timeStep) {
  if (controlMode) {
    controlMode->update(body, timeStep);
    if (controlMode->overridesVelocity()) return;
  }
  clampPitch();
  // Scales the step from seconds into the sixtieths decayRoll works in.
  decayRoll(roll, timeStep * 59.999882f);
  if (landingWait) {
    if (!onGround) return;
    landingWait = false;
  }
  if (controlMode && controlMode->overridesWalking()) return;
  if (!body) return;

  const Vertex<3, float> left = getLeft(), facing = getFacing();
  // The two axes are summed, then normalised so diagonal walking is no faster; with no keys held
  // the length is 0 and the division is skipped.
  float dx = strafeInput * left[0] + forwardInput * facing[0];
  float dy = strafeInput * left[1] + forwardInput * facing[1];
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length != 0) {
    dx /= length;
    dy /= length;
  }
  btVector3 walk(dx * walkSpeed, dy * walkSpeed, 0);
  float jump = jumpInput * jumpSpeed;

  // Only when the ground contact is a construction that still exists and has a body; its velocity
  // at the player's place is added to walking and jumping.
  if (groundConstructionId != 0 && groundKind == PhysicsTypes::Construction && currentWorld &&
      machinaPhysici) {
    Construction* platform = currentWorld->getConstruction(groundConstructionId);
    btRigidBody* platformBody = platform ? machinaPhysici->getConstructionBody(platform) : nullptr;
    if (platformBody) {
      // The platform's velocity at the player's place: its lever arm is taken in the world frame,
      // so a turned platform carries its rider along its own motion.
      const btVector3 arm = toBtVector3(position) - platformBody->getCenterOfMassPosition();
      const btVector3 w = platformBody->getAngularVelocity();
      const btVector3 carried = platformBody->getLinearVelocity() + w.cross(arm);
      walk += btVector3(carried.x(), carried.y(), 0);
      jump += carried.z();
      // The platform's spin about z over a sixtieth of a second, from radians to degrees, so the
      // view turns with the platform.
      yaw += float(w.z() * 0.016666668f * 57.29577951308232);
    }
  }

  // The jump speed replaces the vertical velocity only on the ground with space held; otherwise
  // the body keeps its own vertical velocity, so gravity still acts.
  const float vertical = (jumpInput > 0.001f && onGround) ? jump : float(body->getLinearVelocity().z());
  body->setLinearVelocity(btVector3(walk.x(), walk.y(), vertical));
}

// Samples points on a ring around the centre in steps of an eighth of a turn, each at three
// heights (below, at and above the centre). The first one in a solid block makes the player stuck.
bool Character::isStuck() {
  const World* world = currentWorld;
  if (!world) return false;
  const Vertex<3, double> centre = referencePoint() + Vertex<3, double>(position);
  const double reach = 0.47619049781574513 * size[0];
  const float rise = 0.4761905f * size[2];
  double angle = 0;
  for (int i = 0; i < 9; ++i, angle += 0.7853981633974483) {
    const float a = float(angle);
    const double sx = centre[0] + std::cos(a) * reach;
    const double sy = centre[1] + std::sin(a) * reach;
    for (int level = -1; level <= 1; ++level) {
      const double sz = centre[2] + double(level * rise);
      const BlockCoordinate b = {int64_t(std::floor(sx)), int64_t(std::floor(sy)), int64_t(std::floor(sz))};
      if (isSolidBlockAt(world, b)) return true;
    }
  }
  return false;
}

// A free step stores the absolute position. After more than 5 stuck steps, and only under a mode
// that wants recovery, the body goes back there. Subtracting the current reference point gives the
// right physics-frame place even if the frame shifted since.
void Character::postStep(btRigidBody* body, float dt) {
  if (!isStuck()) {
    stuckTicks = 0;
    lastFreeAbsolute = referencePoint() + Vertex<3, double>(position);
    hasFreePosition = true;
  } else {
    ++stuckTicks;
    if (controlMode && controlMode->wantsStuckRecovery() && stuckTicks > 5 && hasFreePosition && body) {
      const Vertex<3, float> old = position;
      const Vertex<3, double> free = lastFreeAbsolute - referencePoint();
      position = Vertex<3, float>(float(free[0]), float(free[1]), float(free[2]));
      btTransform t = body->getWorldTransform();
      t.setOrigin(toBtVector3(position));
      body->setCenterOfMassTransform(t);
      controlMode->teleported(old, position);
    }
  }
  if (!controlMode) return;
  controlMode->postStep(dt);
  // A seated player read from a save looks for his seat in his first frame; without one he stands.
  if (auto* steering = dynamic_cast<SteeringControlMode*>(controlMode.get())) {
    if (steering->lostSeat()) {
      controlMode.reset();
      // Clearing the flags makes the body an ordinary dynamic body again once the seat is gone.
      if (body) body->setCollisionFlags(0);
    }
  }
}

Vertex<3, float> Character::getLastFreePosition() {
  const Vertex<3, double> p = lastFreeAbsolute - referencePoint();
  return Vertex<3, float>(float(p[0]), float(p[1]), float(p[2]));
}

// False whenever the HeldTorches setting is off; otherwise a torch block or mechanism item 4 in
// the first row's selected slot counts.
bool Character::holdsTorch() {
  CharacterContext& context = CharacterContext::current();
  if (!context.heldTorches()) return false;
  const ItemStack& s = inventory.getItemStack({InventoryIdentifier::FirstRow, context.firstRowSelection()});
  return (s.category == ItemCategory::Mechanisms && s.itemId == 4) ||
         (s.category == ItemCategory::Blocks && s.itemId == BlockId::Torch);
}

// The light is moved using the incoming origin, before the base class stores the new transform.
void Character::setWorldTransform(const btTransform& transform) {
  Vertex<3, float> next;
  toVertex(transform.getOrigin(), next);
  moveHeldTorchLight(next);
  GameEntity::setWorldTransform(transform);
}

void Character::withdrawHeldTorchLight() {
  if (!heldLightPlaced) return;
  if (World* world = currentWorld)
    world->removeLight(heldLightCell[0], heldLightCell[1], heldLightCell[2], heldTorchLevel);
  heldLightPlaced = false;
}

// The old light is removed only when the torch is no longer held or the eye has changed cells;
// staying in one cell with the torch held changes nothing.
void Character::moveHeldTorchLight(const Vertex<3, float>& next) {
  World* world = currentWorld;
  if (!world) return;
  const bool lit = holdsTorch();
  const Vertex<3, float> eyeRise(0, 0, size[2] * 0.33333334f);
  const BlockCoordinate cell = blockContaining(next + eyeRise);
  if (heldLightPlaced && (!lit || cell != heldLightCell)) {
    world->removeLight(heldLightCell[0], heldLightCell[1], heldLightCell[2], heldTorchLevel);
    heldLightPlaced = false;
  }
  if (lit && !heldLightPlaced) {
    world->addLight(cell[0], cell[1], cell[2], heldTorchLevel);
    heldLightCell = cell;
    heldLightPlaced = true;
  }
}

// 4 bytes of landing wait, the inventory, a 1-byte mode flag, then 4 bytes of kind plus the mode's
// own size, with a negative size counted as 0. Example: no mode and a 200-byte inventory give 205.
size_t Character::getSubclassDataSize() {
  size_t bytes = 4 + inventory.getSerializedSize() + 1;
  if (controlMode) bytes += 4 + size_t(std::max(controlMode->getSerializedSize(), 0));
  return bytes;
}

void Character::serializeSubclassData(Orvel::stream& stream) {
  Orvel::writeI32(stream, landingWait ? 1 : 0);
  inventory.serializeData(stream);
  const unsigned char hasMode = controlMode ? 1 : 0;
  stream.write(&hasMode, 1);
  if (!controlMode) return;
  Orvel::writeI32(stream, controlMode->getKind());
  controlMode->serializeData(stream);
}

// Reads fields in the order written. The old mode is dropped without leave(), and the new one gets
// no mechanism and no enter().
void Character::unserializeSubclassData(Orvel::stream& stream) {
  landingWait = Orvel::readI32(stream) != 0;
  inventory.unserializeData(stream);
  unsigned char hasMode = 0;
  stream.read(&hasMode, 1);
  controlMode.reset();
  if (!hasMode || stream.failed()) return;
  const int32_t kind = Orvel::readI32(stream);
  controlMode.reset(CharacterControlMode::create(this, kind, nullptr));
  // The unknown mode's data length cannot be known, so the stream is marked failed instead of
  // being misread.
  if (!controlMode) {
    errorPrinter.newLine() << "Character record holds control mode " + std::to_string(kind) +
                                  ", which does not exist; the rest of the record cannot be read";
    stream.markFailed();
    return;
  }
  controlMode->unserializeData(stream);
}

}  // namespace Quillmere
