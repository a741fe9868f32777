// The links between Bullet's rigid bodies and the game objects that own them. Bullet asks a
// motion state for the owner's starting pose and hands it every new pose; each motion state is
// also the physics world's record of that owner. The contact sensor reports a game entity's
// contacts back to it.
#pragma once

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <LinearMath/btMotionState.h>

#include "geometry/Vertex.h"

class btRigidBody;
class btPairCachingGhostObject;
class btCapsuleShapeZ;

namespace Quillmere {

class GameEntity;
class PhysicsMechanism;

// The capsule body of a game entity and the small sensor box under its feet.
class GameEntityMotionState : public btMotionState {
 public:
  explicit GameEntityMotionState(GameEntity* entity) : entity(entity) {}

  void getWorldTransform(btTransform& out) const override;
  // The entity takes the new pose, and the foot sensor moves along under it.
  void setWorldTransform(const btTransform& transform) override;

  void preStep(float dt);
  void reportContact(const Vertex<3, float>& localPoint);
  // After a step: velocity from the body, and whether the feet touch something (and what).
  void updateGroundContact(btCollisionWorld* world, float dt);

  GameEntity* entity;
  btPairCachingGhostObject* footSensor = nullptr;
  btRigidBody* body = nullptr;
  btCapsuleShapeZ* capsule = nullptr;

 private:
  // Kept between steps, so that sensing the ground does not allocate every step.
  btManifoldArray manifolds;
};

// The dynamic body of a movable mechanism (a thrown torch, a cube).
class MechanismMotionState : public btMotionState {
 public:
  explicit MechanismMotionState(PhysicsMechanism* mechanism) : mechanism(mechanism) {}

  void getWorldTransform(btTransform& out) const override;
  void setWorldTransform(const btTransform& transform) override;
  void copyVelocity();

  PhysicsMechanism* mechanism;
  btRigidBody* body = nullptr;
};

// Hands every contact of one entity's body, except those of its own foot sensor, to the entity.
struct ContactSensorCallback : public btCollisionWorld::ContactResultCallback {
  ContactSensorCallback(btRigidBody* body, GameEntityMotionState* record);

  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* object0, int part0,
                           int index0, const btCollisionObjectWrapper* object1, int part1,
                           int index1) override;

  btRigidBody* body;
  GameEntityMotionState* record;
};

// A mechanism's pose: a turn by its first angle about X, then by its second about Z (degrees),
// at its position.
btTransform mechanismTransform(const PhysicsMechanism& mechanism);

}  // namespace Quillmere
