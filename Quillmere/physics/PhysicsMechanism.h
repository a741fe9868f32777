// The part of a mechanism the physics world and the player work with: its body follows the
// physics frame, it pushes on that body each sub-step, it moves with the floating origin and the
// player may use it or sit on it. Mechanisms are built above the physics; `Mechanism` derives from
// this, so bodies, constructions and control modes keep them without knowing their kinds.
#pragma once

#include <cstdint>

#include "physics/PhysicsEntity.h"
#include "world/WorldMechanism.h"

class btRigidBody;
class btTransform;

namespace Quillmere {

class PhysicsMechanism : public PhysicsEntity, public WorldMechanism {
 public:
  PhysicsMechanism(int64_t typeCode, int64_t face) : WorldMechanism(typeCode, face) {}

  int32_t getPhysicsType() const override { return PhysicsTypes::Mechanism; }

  // The physics world moved the body.
  virtual void setTransform(const btTransform& transform) = 0;
  // Once per physics sub-step: with the mechanism's own body for a free body, with null for a
  // member of a construction.
  virtual void applyForces(btRigidBody* body) = 0;
  // Lets go of every joint the mechanism tied to its own body; called before that body is freed.
  virtual void releaseBodyLinks() = 0;
  // The floating origin moved by shift.
  virtual void adjustReferencePoint(const Vertex<3, float>& shift) = 0;
  virtual void translate(const Vertex<3, float>& d) = 0;
  // The control mode using it puts the player in; 0 when using it only activates it.
  virtual int getControlMode() = 0;
  virtual void activate() = 0;
  // The position in the physics frame (through its construction's frame when it has one).
  virtual Vertex<3, float> getPhysicsPosition() = 0;
  // Its body (or its construction's) takes on its changed mass or box.
  virtual void updatePhysics() = 0;
};

// The physics world's part of a mechanism (null for null).
PhysicsMechanism* physicsPart(Mechanism* mechanism);

}  // namespace Quillmere
