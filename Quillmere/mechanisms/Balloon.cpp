/*
 * Lifts its construction: applyForces pushes the construction's body straight up by lift, at the
 * balloon's position turned by the construction's rotation. The body passed in is not used; the
 * construction's own body is looked up by id.
 */
#include "mechanisms/Balloon.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "mechanisms/MechanismLinks.h"

namespace Quillmere {

Balloon::Balloon(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : Mechanism(BalloonType, bx, by, bz, placedFace) {
  mass = 10.0f;
  setSize(2.99f, 2.99f, 2.99f);
}

Balloon::Balloon() : Mechanism(BalloonType) {
  mass = 10.0f;
  size = Vertex<3, float>(2.99f, 2.99f, 2.99f);
}

void Balloon::applyForces(btRigidBody*) {
  // A balloon outside a construction (id 0) applies nothing.
  if (constructionId == 0) return;
  btTransform t;
  if (!MechanismLinks::constructionTransform(constructionId, t)) return;
  btRigidBody* body = MechanismLinks::constructionBody(constructionId);
  if (!body) return;
  const btVector3 r = t.getBasis() * btVector3(position[0], position[1], position[2]);
  body->applyForce(btVector3(0, 0, lift), r);
}

MeshRange Balloon::draw(LLVertexArray& array) { return drawTexturedBox(array, "balloon", false); }

}  // namespace Quillmere
