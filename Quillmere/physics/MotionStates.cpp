/*
 * Connects Bullet's rigid bodies to game entities and mechanisms: Bullet reads each owner's
 * starting pose through getWorldTransform and hands back every new pose through setWorldTransform.
 * A game entity's motion state also carries its foot sensor along and, after each step, copies the
 * body's velocity and decides from the sensor's penetrating contacts whether the entity stands on
 * something and on what. The contact callback forwards the entity body's contact points to the
 * entity in body-local coordinates. mechanismTransform builds the pose that both mechanism bodies
 * and construction children use.
 */
#include "physics/MotionStates.h"

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cassert>
#include <cmath>

#include "core/Printer_t.h"
#include "geometry/BulletConversions.h"
#include "physics/PhysicsMechanism.h"
#include "physics/Construction.h"
#include "physics/GameEntity.h"

namespace Quillmere {

// Only the position goes to Bullet as the starting pose; the rotation is always identity.
void GameEntityMotionState::getWorldTransform(btTransform& out) const {
  out.setIdentity();
  out.setOrigin(toBtVector3(entity->position));
}

void GameEntityMotionState::setWorldTransform(const btTransform& transform) {
  entity->setWorldTransform(transform);
  // With no foot sensor only the entity takes the pose.
  if (!footSensor) return;
  btTransform sensor = transform;
  btVector3 o = sensor.getOrigin();
  // Puts the sensor 0.1 below the entity's bottom, worked in double: an entity 2 tall has its
  // centre at z 10, so the sensor sits at 10 - 0.1 - 1 = 8.9.
  o.setZ(float(double(o.z()) - 0.1 - double(entity->size[2]) * 0.5));
  sensor.setOrigin(o);
  footSensor->setWorldTransform(sensor);
}

void GameEntityMotionState::preStep(float dt) { entity->preStep(body, dt); }

void GameEntityMotionState::reportContact(const Vertex<3, float>& localPoint) { entity->contact(localPoint); }

// Dereferences footSensor, so it expects one to be set. onGround is cleared on every call and is
// set again only by a penetrating contact found below.
void GameEntityMotionState::updateGroundContact(btCollisionWorld* world, float) {
  toVertex(body->getLinearVelocity(), entity->velocity);
  entity->onGround = false;
  btBroadphasePairArray& pairs = footSensor->getOverlappingPairCache()->getOverlappingPairArray();
  // One overlap or none ends the check here, with onGround left false.
  if (pairs.size() <= 1) return;
  btOverlappingPairCache* worldPairs = world->getPairCache();
  for (int i = 0; i < pairs.size(); ++i) {
    const btBroadphasePair& pair = pairs[i];
    // Contact manifolds live in the world's pair cache, so the ghost's pair is looked up there to
    // reach its collision algorithm.
    btBroadphasePair* found = worldPairs->findPair(pair.m_pProxy0, pair.m_pProxy1);
    bool penetrating = false;
    if (found && found->m_algorithm) {
      // Cleared rather than rebuilt, so the kept array reuses its storage.
      manifolds.resize(0);
      found->m_algorithm->getAllContactManifolds(manifolds);
      for (int m = 0; m < manifolds.size() && !penetrating; ++m)
        for (int p = 0; p < manifolds[m]->getNumContacts(); ++p)
          if (manifolds[m]->getContactPoint(p).getDistance() < 0) {
            penetrating = true;
            break;
          }
    }
    auto* first = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* second = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // The object on the far side of the pair from the sensor.
    btCollisionObject* other = first == footSensor ? second : first;
    // Skips the entity's own body, contacts that do not penetrate, and objects with no owner tag.
    if (!other || other == body || !penetrating || !other->getUserPointer()) continue;
    auto* owner = static_cast<PhysicsEntity*>(other->getUserPointer());
    switch (owner->getPhysicsType()) {
      // A block or loose mechanism is ground that belongs to no construction.
      case PhysicsTypes::Block:
      case PhysicsTypes::Mechanism:
        entity->groundConstructionId = 0;
        entity->onGround = true;
        break;
      // Only this case writes groundKind; the id lets the caller look up the construction it
      // stands on.
      case PhysicsTypes::Construction:
        entity->groundKind = PhysicsTypes::Construction;
        entity->groundConstructionId = static_cast<Construction*>(owner)->id;
        entity->onGround = true;
        break;
      // Resets the construction id but leaves onGround false.
      case PhysicsTypes::Entity:
        entity->groundConstructionId = 0;
        standardPrinter.newLine() << "GameEntity - GameEntity contact should not exist as of yet";
        break;
      default:
        standardPrinter.newLine()
            << "Physics entity type added without updating GameEntityMotionState treatment of it";
        break;
    }
  }
}

// The angles are halved for the quaternion, which is the Z rotation times the X rotation, so X is
// applied first. Example: angleX 90 and angleZ 0 give a = pi/4 and the quaternion (0.707, 0, 0,
// 0.707), a quarter turn about X.
btTransform mechanismTransform(const PhysicsMechanism& mechanism) {
  const float a = float(double(mechanism.angleX) * M_PI / 180.0) * 0.5f;
  const float b = float(double(mechanism.angleZ) * M_PI / 180.0) * 0.5f;
  const float sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
  btTransform t;
  t.setRotation(btQuaternion(sa * cb, sa * sb, ca * sb, ca * cb));
  t.setOrigin(toBtVector3(mechanism.position));
  return t;
}

void MechanismMotionState::getWorldTransform(btTransform& out) const { out = mechanismTransform(*mechanism); }

void MechanismMotionState::setWorldTransform(const btTransform& transform) {
  mechanism->setTransform(transform);
}

// Only the linear velocity is copied; the angular velocity is not.
void MechanismMotionState::copyVelocity() { toVertex(body->getLinearVelocity(), mechanism->velocity); }

ContactSensorCallback::ContactSensorCallback(btRigidBody* body, GameEntityMotionState* record)
    : body(body), record(record) {
  // Group 1 with mask -1, so the test can report contacts with objects in every group.
  m_collisionFilterGroup = 1;
  m_collisionFilterMask = -1;
}

btScalar ContactSensorCallback::addSingleResult(btManifoldPoint& point,
                                                const btCollisionObjectWrapper* object0, int, int,
                                                const btCollisionObjectWrapper* object1, int, int) {
  const btCollisionObject* a = object0->getCollisionObject();
  const btCollisionObject* b = object1->getCollisionObject();
  // Contacts that involve the entity's own foot sensor never reach the entity.
  if (a == record->footSensor || b == record->footSensor) return 0;
  Vertex<3, float> local;
  // The point is taken on the body's side of the contact, whichever wrapper holds the body.
  if (a == body) {
    toVertex(point.m_localPointA, local);
  } else {
    assert(b == body && "body does not match either collision object");
    toVertex(point.m_localPointB, local);
  }
  record->reportContact(local);
  return 0;
}

}  // namespace Quillmere
