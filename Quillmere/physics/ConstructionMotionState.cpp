/*
 * Keeps a construction's pose and velocities in step with its Bullet body: Bullet reads and writes
 * the pose through this object, and velocities are copied in after a step.
 */
#include "physics/ConstructionMotionState.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "core/Printer_t.h"
#include "physics/Construction.h"

namespace Quillmere {

// Bullet asks for the starting pose when the body is made, and each call is logged.
void ConstructionMotionState::getWorldTransform(btTransform& out) const {
  out = construction->transform;
  const btVector3& o = out.getOrigin();
  standardPrinter.newLine() << "Initializing construction transform: "
                            << Vertex<3, float>(o.x(), o.y(), o.z());
}

void ConstructionMotionState::setWorldTransform(const btTransform& transform) {
  construction->transform = transform;
}

// Needs body to be set and reads both velocities straight from it.
void ConstructionMotionState::updateVelocities() {
  construction->linearVelocity = body->getLinearVelocity();
  construction->angularVelocity = body->getAngularVelocity();
}

}  // namespace Quillmere
