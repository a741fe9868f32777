#include "physics/SteeringControlMode.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <limits>

#include "geometry/BulletConversions.h"
#include "physics/Character.h"
#include "physics/Construction.h"
#include "physics/MachinaPhysici.h"
#include "physics/PhysicsMechanism.h"
#include "physics/PilotSeat.h"
#include "world/World.h"

namespace Quillmere {

namespace {

constexpr int noContactResponse = 4;
// How far from a seat a player read from a save may sit and still be found on it.
constexpr float seatSearchRadius = 2.0f;

btRigidBody* bodyOf(Character* owner) {
  return machinaPhysici ? machinaPhysici->getGameEntityBody(owner) : nullptr;
}

Construction* constructionOf(int64_t id) {
  return id != 0 && currentWorld ? currentWorld->getConstruction(id) : nullptr;
}

// The mechanism, when it is a seat to steer from.
PhysicsMechanism* seatOf(Mechanism* mechanism) {
  PhysicsMechanism* m = physicsPart(mechanism);
  return dynamic_cast<PilotSeat*>(m) ? m : nullptr;
}

PhysicsMechanism* seatWithId(int64_t id) {
  return id != 0 && currentWorld ? seatOf(currentWorld->getMechanism(id)) : nullptr;
}

}  // namespace

SteeringControlMode::SteeringControlMode(Character* owner, Mechanism* seat) : CharacterControlMode(owner) {
  if (PhysicsMechanism* s = seatOf(seat)) takePlace(s);
}

void SteeringControlMode::takePlace(PhysicsMechanism* seat) {
  seatId = seat->id;
  constructionId = seat->constructionId;
  if (Construction* c = constructionOf(constructionId)) {
    // The body holds the construction's frame at once after its mass changed; the
    // construction's own copy follows at the next step.
    btRigidBody* b = machinaPhysici ? machinaPhysici->getConstructionBody(c) : nullptr;
    const btTransform frame = b ? b->getWorldTransform() : c->transform;
    toVertex(frame.inverse() * toBtVector3(owner->position), seatOffset);
  } else
    seatOffset = owner->position;
}

PilotSeat* SteeringControlMode::getSeat() const { return dynamic_cast<PilotSeat*>(seatWithId(seatId)); }

void SteeringControlMode::enter() {
  if (btRigidBody* body = bodyOf(owner)) body->setCollisionFlags(noContactResponse);
  if (PhysicsMechanism* seat = seatWithId(seatId)) {
    seat->mass += owner->mass;
    seat->updatePhysics();
    // The added mass moves the construction's centre and with it its frame: sit where we are.
    takePlace(seat);
  }
}

void SteeringControlMode::leave() {
  if (btRigidBody* body = bodyOf(owner)) body->setCollisionFlags(0);
  if (PhysicsMechanism* seat = seatWithId(seatId)) {
    seat->mass -= owner->mass;
    seat->updatePhysics();
  }
}

// The saved seat still carries the player's mass; the player sits where he was saved.
void SteeringControlMode::findSeatAgain() {
  PhysicsMechanism* nearest = nullptr;
  float best = seatSearchRadius;
  if (currentWorld) {
    for (const auto& entry : currentWorld->mechanisms) {
      PhysicsMechanism* seat = seatOf(entry.second);
      if (!seat) continue;
      const float d = (seat->getPhysicsPosition() - owner->position).magnitude();
      if (d <= best) {
        best = d;
        nearest = seat;
      }
    }
  }
  if (!nearest) {
    seatLost = true;
    return;
  }
  takePlace(nearest);
  if (btRigidBody* body = bodyOf(owner)) body->setCollisionFlags(noContactResponse);
}

void SteeringControlMode::postStep(float) {
  if (seatId == 0 && !seatLost) findSeatAgain();
  if (seatLost) return;
  btRigidBody* body = bodyOf(owner);
  if (!body) return;
  body->setLinearVelocity(btVector3(0, 0, 0));
  Vertex<3, float> p = seatOffset;
  if (Construction* c = constructionOf(constructionId)) toVertex(c->transform * toBtVector3(seatOffset), p);
  btTransform t;
  t.setIdentity();
  t.setOrigin(toBtVector3(p));
  body->setCenterOfMassTransform(t);
  body->setInterpolationWorldTransform(t);
  owner->position = p;
}

void SteeringControlMode::setOutput(int index, float value) {
  if (PilotSeat* seat = getSeat()) seat->axes[index] = value;
}

bool SteeringControlMode::keyDown(const InputEvent& event) {
  switch (event.keyCode) {
    case 'w':
      setOutput(0, 1);
      return true;
    case 's':
      setOutput(0, -1);
      return true;
    case 'd':
      setOutput(1, 1);
      return true;
    case 'a':
      setOutput(1, -1);
      return true;
    case 'x':
      setOutput(2, 1);
      return true;
    case 'z':
      setOutput(2, -1);
      return true;
    default:
      return false;
  }
}

bool SteeringControlMode::keyUp(const InputEvent& event) {
  switch (event.keyCode) {
    case 'w':
    case 's':
      setOutput(0, 0);
      return true;
    case 'a':
    case 'd':
      setOutput(1, 0);
      return true;
    case 'x':
    case 'z':
      setOutput(2, 0);
      return true;
    default:
      return false;
  }
}

}  // namespace Quillmere
