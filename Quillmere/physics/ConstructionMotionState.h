// The link between a construction's compound body and the construction: Bullet reads the
// starting pose from it and writes every new pose into it. It is also the physics world's record
// of the construction's body.
#pragma once

#include <LinearMath/btMotionState.h>

class btRigidBody;
class btCompoundShape;

namespace Quillmere {

class Construction;

class ConstructionMotionState : public btMotionState {
 public:
  explicit ConstructionMotionState(Construction* construction) : construction(construction) {}

  void getWorldTransform(btTransform& out) const override;
  void setWorldTransform(const btTransform& transform) override;
  // After a step: the construction keeps the body's linear and angular velocity.
  void updateVelocities();

  Construction* construction;
  btRigidBody* body = nullptr;
  btCompoundShape* compound = nullptr;
  // Cleared while the construction's surroundings are not loaded.
  bool awake = true;
};

}  // namespace Quillmere
