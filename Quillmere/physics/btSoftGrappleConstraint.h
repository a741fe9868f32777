// A hanging rope made of a Bullet soft body: a chain of nodes from a fixed point, or from another
// body, to an anchor on a body. It adds its soft body to the physics world when made and takes
// it out when destroyed.
#pragma once

#include "geometry/Vertex.h"
#include "physics/VivaridevizConstraint.h"

class btRigidBody;
class btSoftBody;
class btSoftRigidDynamicsWorld;

namespace Quillmere {

class btSoftGrappleConstraint : public VivaridevizConstraint {
 public:
  // From the fixed physics-frame point to A's pivot (in A's frame); the first node stays put.
  btSoftGrappleConstraint(btRigidBody& a, const Vertex<3, float>& pivotA, const Vertex<3, float>& point,
                          int segments, float length);
  // Between the pivots of two bodies.
  btSoftGrappleConstraint(btRigidBody& a, btRigidBody& b, const Vertex<3, float>& pivotA,
                          const Vertex<3, float>& pivotB, int segments, float length);
  ~btSoftGrappleConstraint() override;

  void draw() override;

  btSoftBody* rope = nullptr;
  int segments;
  float length;

 private:
  void configureRope();
  void addToWorld();
  // The world the rope went into; a later physics world must not be asked to remove it.
  btSoftRigidDynamicsWorld* world = nullptr;
};

}  // namespace Quillmere
