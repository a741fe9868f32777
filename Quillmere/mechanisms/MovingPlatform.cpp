/*
 * Drives the platform's loose body. update or activate sets drive; each physics step applyForces
 * first makes the slider joint if there is none, then clamps the body's speed to 5 times |drive|
 * and pushes it up. The push is strong when rising, weak when sinking, and equal to the weight
 * when holding. releaseSlider must run whenever the body leaves the world, and the destructor
 * calls it too.
 */
#include "mechanisms/MovingPlatform.h"

#include <BulletDynamics/ConstraintSolver/btSliderConstraint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>

#include "mechanisms/MechanismLinks.h"

namespace Quillmere {

MovingPlatform::MovingPlatform(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : Mechanism(MovingPlatformType, bx, by, bz, placedFace) {
  // A heavy body; the holding lift is computed from the mass, so changing it needs no other edit.
  mass = 200.0f;
  flags |= FreeBody;
  // Unlike most mechanisms the platform is solid, since it is meant to be stood on.
  flags &= ~uint32_t(NotSolid);
  setSize(1.0f, 1.0f, 0.51f);
  // The footprint is narrowed after setSize, which would otherwise make it a full 1 by 1.
  size[0] = 0.95f;
  size[1] = 0.95f;
}

MovingPlatform::MovingPlatform() : Mechanism(MovingPlatformType) {
  mass = 200.0f;
  flags |= FreeBody;
  size = Vertex<3, float>(0.95f, 0.95f, 0.51f);
}

MovingPlatform::~MovingPlatform() { releaseSlider(); }

std::string MovingPlatform::getName() { return "Moving Platform"; }
std::string MovingPlatform::getTooltip() { return "Moving Platform\nInput: Up/Down"; }
std::string MovingPlatform::getDescription() {
  return "Moving Platform: a mechanism that moves up or down on command so long as one of the blocks "
         "horizontally "
         "adjacent to it has a 'rail' on it. When unwired a moving platforms can be toggled between moving "
         "up and "
         "moving down by interacting with it. When wired it will move up when its input is greater than 0 "
         "and down "
         "when its input is less than 0.";
}
int MovingPlatform::getNumInputs() { return 1; }
int MovingPlatform::getNumOutputs() { return 0; }
std::pair<float, float> MovingPlatform::getInputRange() { return {0.0f, 0.1f}; }

void MovingPlatform::update() {
  // When unwired, drive keeps whatever activation last set.
  if (inputs[0] != 0) drive = to_f(getInput(0));
}

void MovingPlatform::activate() {
  // From rest it moves opposite to its last direction, with rising first since wasRising starts
  // false. From motion it stops and remembers the direction it had.
  if (std::fabs(drive) < 0.0001f) {
    drive = wasRising ? -1.0f : 1.0f;
  } else if (drive < 0) {
    drive = 0;
    wasRising = false;
  } else {
    drive = 0;
    wasRising = true;
  }
}

void MovingPlatform::releaseSlider() {
  if (!slider) return;
  // The joint is taken out of the world before it is deleted, so the world never holds a freed
  // constraint.
  MechanismLinks::removeConstraint(slider);
  delete slider;
  slider = nullptr;
}

void MovingPlatform::applyForces(btRigidBody* body) {
  if (!body) return;
  // Made on the first step that has a body, using the body's pose then as the joint's fixed
  // reference.
  if (!slider) {
    btTransform frame;
    frame.setIdentity();
    // Bullet slides along the frame's x axis; a quarter turn about y points that axis vertically.
    frame.setRotation(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
    slider = new btSliderConstraint(*body, frame, false);
    MechanismLinks::addConstraint(slider);
  }
  body->setRestitution(0);
  body->setLinearFactor(btVector3(1, 1, 1));
  // No bounce and no rotation, so the platform stays level on its track.
  body->setAngularFactor(0);
  // For example drive 1 allows a speed of 5; drive 0 allows 0, so any motion is cut to zero each
  // step while holding.
  const btScalar limit = 5 * std::fabs(drive);
  const btVector3 v = body->getLinearVelocity();
  const btScalar speed = v.length();
  if (speed > limit) body->setLinearVelocity(speed > 0 ? v * (limit / speed) : btVector3(0, 0, 0));
  btScalar up;
  if (drive > 0.0001f) {
    // These lifts are fixed: with mass 200, 3700 is above the weight under ordinary gravity and
    // 1000 below it, while the speed cap limits how fast either case moves.
    up = 3700;
  } else if (drive < -0.0001f) {
    up = 1000;
  } else {
    // Holding: the lift matches the weight, so that the platform does not creep down between the
    // steps that cut its speed.
    const btScalar inverseMass = body->getInvMass();
    up = inverseMass > 0 ? -body->getGravity().z() / inverseMass : 0;
  }
  body->applyCentralForce(btVector3(0, 0, up));
}

MeshRange MovingPlatform::draw(LLVertexArray& array) {
  return drawTexturedBox(array, "movingPlatform", false);
}
uint16_t MovingPlatform::getLightLevel() { return 0; }

// Only drive is recorded, 4 bytes; wasRising is not saved and starts false after loading.
uint64_t MovingPlatform::getExtraDataSize() { return 4; }
void MovingPlatform::serializeExtraData(Orvel::stream& stream) { Orvel::writeF32(stream, drive); }
void MovingPlatform::unserializeExtraData(Orvel::stream& stream) { drive = Orvel::readF32(stream); }

}  // namespace Quillmere
