/*
 * Builds a Bullet soft-body rope that hangs from a fixed point or from a second body to a pivot on
 * a body, and draws it as a thick black line. Each constructor follows the same steps: it turns
 * the pivots into physics-frame points, creates the rope, applies the shared settings, anchors the
 * end nodes, adds bending links and only then adds the rope to the current world. The destructor
 * takes the rope out of the world only if that world is still the current one.
 */
#include "physics/btSoftGrappleConstraint.h"

#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <GL/glew.h>

#include "geometry/BulletConversions.h"
#include "geometry/LLVertexArray.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/Texture.h"
#include "physics/MachinaPhysici.h"

namespace Quillmere {

btSoftGrappleConstraint::btSoftGrappleConstraint(btRigidBody& a, const Vertex<3, float>& pivotA,
                                                 const Vertex<3, float>& point, int segments, float length)
    : segments(segments), length(length) {
  const btVector3 q = a.getCenterOfMassTransform() * toBtVector3(pivotA);
  // Flag 1 fixes node 0 at `point`; the last node sits on A's pivot.
  rope = btSoftBodyHelpers::CreateRope(machinaPhysici->softBodyWorldInfo, toBtVector3(point), q, segments, 1);
  configureRope();
  rope->appendAnchor(rope->m_nodes.size() - 1, &a, true);
  rope->generateBendingConstraints(2, rope->m_materials[0]);
  addToWorld();
}

btSoftGrappleConstraint::btSoftGrappleConstraint(btRigidBody& a, btRigidBody& b,
                                                 const Vertex<3, float>& pivotA,
                                                 const Vertex<3, float>& pivotB, int segments, float length)
    : segments(segments), length(length) {
  const btVector3 qa = a.getCenterOfMassTransform() * toBtVector3(pivotA);
  const btVector3 qb = b.getCenterOfMassTransform() * toBtVector3(pivotB);
  // No node is fixed: node 0 lies at B's pivot and the last node at A's, and both are anchored
  // below.
  rope = btSoftBodyHelpers::CreateRope(machinaPhysici->softBodyWorldInfo, qb, qa, segments, 0);
  configureRope();
  rope->appendAnchor(rope->m_nodes.size() - 1, &a, false);
  rope->appendAnchor(0, &b, false);
  rope->generateBendingConstraints(2, rope->m_materials[0]);
  addToWorld();
}

void btSoftGrappleConstraint::configureRope() {
  rope->m_materials[0]->m_kLST = 1;
  rope->m_cfg.piterations = 16;
  rope->setTotalMass(10, false);
  rope->m_cfg.kMT = 1;
}

void btSoftGrappleConstraint::addToWorld() {
  world = machinaPhysici->world.get();
  world->addSoftBody(rope, 1, -1);
}

btSoftGrappleConstraint::~btSoftGrappleConstraint() {
  // A physics object that is gone, or a different world, is not asked to remove the rope.
  if (machinaPhysici && machinaPhysici->world.get() == world) world->removeSoftBody(rope);
  delete rope;
}

void btSoftGrappleConstraint::draw() {
  // These are cleared so that the immediate-mode strip draws in plain colour.
  Texture::unbind();
  OrvelShaderProgram::unbind();
  LLVertexArray::unbind();
  glLineWidth(6);
  glColor4f(0, 0, 0, 1);
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i < rope->m_nodes.size(); ++i) {
    const btVector3& x = rope->m_nodes[i].m_x;
    glVertex3f(x.x(), x.y(), x.z());
  }
  glEnd();
}

}  // namespace Quillmere
