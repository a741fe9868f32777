// A rigid rope between two anchor points: a point-to-point constraint whose single solver row
// holds the anchors exactly `length` apart, pulling when they drift apart and pushing when they
// come closer. The grappling hook reels it by changing `length`.
#pragma once

#include <BulletDynamics/ConstraintSolver/btPoint2PointConstraint.h>

#include "physics/VivaridevizConstraint.h"

namespace Quillmere {

class btGrappleConstraint : public btPoint2PointConstraint, public VivaridevizConstraint {
 public:
  // Pivots in their bodies' own frames.
  btGrappleConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB,
                      float length);
  // Tied to a fixed point of the physics frame.
  btGrappleConstraint(btRigidBody& a, const btVector3& pivotA, const btVector3& pivotB, float length);
  ~btGrappleConstraint() override;

  void getInfo1(btConstraintInfo1* info) override;
  void getInfo2(btConstraintInfo2* info) override;
  void draw() override;

  // The anchors' points in the physics frame.
  btVector3 anchorA() const;
  btVector3 anchorB() const;

  // Ropes tied to a fixed point move that point with the physics frame when the reference point
  // shifts by p.
  static void shiftFixedAnchors(const btVector3& p);

  float maxLength;
  float length;
  float halfLength;
};

// A point-to-point constraint with one always-active row that constrains nothing; nothing
// constructs it.
class btDistanceConstraint : public btPoint2PointConstraint {
 public:
  using btPoint2PointConstraint::btPoint2PointConstraint;
  void getInfo1(btConstraintInfo1* info) override;
  void getInfo2(btConstraintInfo2* info) override;
};

}  // namespace Quillmere
