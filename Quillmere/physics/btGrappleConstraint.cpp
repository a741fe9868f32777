/*
 * Rope constraints between two bodies, or between one body and a fixed point in the physics frame.
 * Each rope adds one solver row along the line between its anchors that drives their distance
 * toward length. Every live rope is kept in a static set, so shiftFixedAnchors can move
 * fixed-point pivots when the floating origin shifts. Ropes draw themselves as one textured
 * immediate-mode line.
 */
#include "physics/btGrappleConstraint.h"

#include <GL/glew.h>

#include <cfloat>
#include <set>

#include "geometry/LLVertexArray.h"
#include "graphics/Library_t.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/Texture.h"

namespace Quillmere {

namespace {

// Every live rope, so that those tied to the physics frame follow its shifts.
std::set<btGrappleConstraint*>& liveRopes() {
  // A function-local static, built on first use, so it exists before any rope is constructed.
  static std::set<btGrappleConstraint*> ropes;
  return ropes;
}

// Loaded once, on the first draw. The path is relative to the resource library's path, and that
// part is empty when there is no library.
Texture* ropeTexture() {
  static Texture* texture = nullptr;
  if (!texture) {
    const std::string folder = resourceLibrary ? resourceLibrary->getResourcesPath() : std::string();
    texture = new Texture(folder + "../Quillmere/Resources/rope.png");
    texture->reload(true);
  }
  return texture;
}

}  // namespace

// length and maxLength both start at the given length.
btGrappleConstraint::btGrappleConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA,
                                         const btVector3& pivotB, float length)
    : btPoint2PointConstraint(a, b, pivotA, pivotB),
      maxLength(length),
      length(length),
      halfLength(length * 0.5f) {
  // Joins the live set on construction; the destructor takes it out.
  liveRopes().insert(this);
}

// Ties the rope to Bullet's shared fixed body, so pivotB is a point in the physics frame.
btGrappleConstraint::btGrappleConstraint(btRigidBody& a, const btVector3& pivotA, const btVector3& pivotB,
                                         float length)
    : btPoint2PointConstraint(a, btTypedConstraint::getFixedBody(), pivotA, pivotB),
      maxLength(length),
      length(length),
      halfLength(length * 0.5f) {
  liveRopes().insert(this);
}

btGrappleConstraint::~btGrappleConstraint() { liveRopes().erase(this); }

// Only ropes whose B is the fixed body are changed. Example: a pivot at (10, 0, 0) with a shift of
// (4, 0, 0) becomes (6, 0, 0). Ropes between two bodies are left alone.
void btGrappleConstraint::shiftFixedAnchors(const btVector3& p) {
  for (btGrappleConstraint* rope : liveRopes())
    if (&rope->getRigidBodyB() == &btTypedConstraint::getFixedBody())
      rope->setPivotB(rope->getPivotInB() - p);
}

// Anchors in the physics frame, through each body's centre-of-mass transform.
btVector3 btGrappleConstraint::anchorA() const {
  return getRigidBodyA().getCenterOfMassTransform() * getPivotInA();
}

btVector3 btGrappleConstraint::anchorB() const {
  return getRigidBodyB().getCenterOfMassTransform() * getPivotInB();
}

void btGrappleConstraint::getInfo1(btConstraintInfo1* info) {
  // nub is Bullet's six degrees of freedom less this one row.
  info->m_numConstraintRows = 1;
  info->nub = 5;
}

void btGrappleConstraint::getInfo2(btConstraintInfo2* info) {
  const btTransform& ta = getRigidBodyA().getCenterOfMassTransform();
  const btTransform& tb = getRigidBodyB().getCenterOfMassTransform();
  const btVector3 rA = ta.getBasis() * getPivotInA();
  const btVector3 rB = tb.getBasis() * getPivotInB();
  // d runs from anchor A to anchor B, and n is its unit direction.
  const btVector3 d = (tb.getOrigin() + rB) - (ta.getOrigin() + rA);
  const btScalar dist = d.length();
  // Anchors on top of each other give no direction; any one will do to push them apart.
  const btVector3 n = dist > SIMD_EPSILON ? d / dist : btVector3(0, 0, 1);
  // Angular parts of the row: lever arm crossed with n for A, and the negated cross for B.
  const btVector3 angularA = rA.cross(n);
  const btVector3 angularB = -rB.cross(n);
  for (int i = 0; i < 3; ++i) {
    info->m_J1linearAxis[i] = n[i];
    info->m_J1angularAxis[i] = angularA[i];
    // The solver of this Bullet reads B's linear part instead of deriving it from A's.
    info->m_J2linearAxis[i] = -n[i];
    info->m_J2angularAxis[i] = angularB[i];
  }
  // Example: dist 5, length 4, fps 60 and erp 0.2 give an error of 12. The impulse limits are
  // unbounded in both directions.
  info->m_constraintError[0] = (dist - length) * info->fps * info->erp;
  info->cfm[0] = 0;
  info->m_lowerLimit[0] = -FLT_MAX;
  info->m_upperLimit[0] = FLT_MAX;
}

// Unbinds the game's texture, shader and vertex array before drawing in fixed-function immediate
// mode. With GL_REPEAT the v coordinate runs from 0 to 2 * length, so a rope of length 3 repeats
// the texture 6 times.
void btGrappleConstraint::draw() {
  const btVector3 a = anchorA(), b = anchorB();
  Texture::unbind();
  OrvelShaderProgram::unbind();
  LLVertexArray::unbind();
  ropeTexture()->bind();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glLineWidth(6);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_LINES);
  glTexCoord2f(0.5f, 0);
  glVertex3f(a.x(), a.y(), a.z());
  glTexCoord2f(0.5f, 2 * length);
  glVertex3f(b.x(), b.y(), b.z());
  glEnd();
}

void btDistanceConstraint::getInfo1(btConstraintInfo1* info) {
  info->m_numConstraintRows = 1;
  info->nub = 5;
}

void btDistanceConstraint::getInfo2(btConstraintInfo2*) {}

}  // namespace Quillmere
