/*
 * Implements the propeller. update turns input 0 into a thrust within 0..5 and advances the rotor
 * angle by it. Each physics step applyForces pushes the construction's body at the propeller's
 * spot along its rotated face normal. The rotor angle only affects how the decal is drawn.
 */
#include "mechanisms/Propeller.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

#include "geometry/BoxMeshBuilders.h"
#include "mechanisms/MechanismLinks.h"

namespace Quillmere {

Propeller::Propeller(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : Mechanism(PropellerType, bx, by, bz, placedFace) {
  mass = 10.0f;
  setSize(0.99f, 0.99f, 0.99f);
}

Propeller::Propeller() : Mechanism(PropellerType) {
  mass = 10.0f;
  size = Vertex<3, float>(0.99f, 0.99f, 0.99f);
}

int Propeller::getNumInputs() { return 1; }

void Propeller::update() {
  // The comparisons also turn a value that is not a number into no thrust.
  if (inputs[0] != 0) {
    const float v = to_f(getInput(0));
    // Clamps to 0..5, so for example an input of 7 gives 5, and a negative input gives 0.
    thrust = v > 0 ? (v < 5 ? v : 5.0f) : 0.0f;
  } else {
    thrust = 0;
  }
  // The rotor turns faster with more thrust and stands still at zero thrust.
  rotorAngle += thrust * 0.07853981633974483f;
}

void Propeller::applyForces(btRigidBody*) {
  // Needs a construction to push and a face within 0..5 to index the normal table.
  if (constructionId == 0 || face < 0 || face > 5) return;
  btTransform t;
  if (!MechanismLinks::constructionTransform(constructionId, t)) return;
  btRigidBody* body = MechanismLinks::constructionBody(constructionId);
  if (!body) return;
  const btVector3 d(mechanismFaceNormals[face][0], mechanismFaceNormals[face][1],
                    mechanismFaceNormals[face][2]);
  // The face normal is turned into world axes by the construction's rotation; for example thrust 2
  // gives a force of 2000.
  const btVector3 force = t.getBasis() * (d * thrust * 1000.0f);
  // The offset from the body's centre is rotated the same way, so a propeller away from the centre
  // also turns the construction.
  const btVector3 r = t.getBasis() * btVector3(position[0], position[1], position[2]);
  body->applyForce(force, r);
}

MeshRange Propeller::draw(LLVertexArray& array) {
  const float l = getLightFactor();
  BoxShape shape;
  shape.transform.setIdentity();
  shape.transform.setOrigin(btVector3(position[0], position[1], position[2]));
  shape.size = size;
  shape.colour = Vertex<4, float>(l, l, l, 1.0f);
  shape.textureRect = MechanismLinks::textureRect("ConstantBackground");
  shape.shareCorners = false;
  // The preview, with id 0, shows the decal on face 1; a placed propeller shows it on its own face
  // when that face is in range.
  const int64_t decalFace = id == 0 ? 1 : (face >= 0 && face < 6 ? face : 1);
  // One bit per face marks which faces carry the decal.
  shape.decalFaces = uint64_t(1) << decalFace;
  shape.decalWidth = 1;
  shape.decalHeight = 1;
  shape.decalOffset = Vertex<3, float>(0.0f, 0.0f, 0.1f);
  shape.decalTextureRect = MechanismLinks::textureRect("propeller");
  // The rotor turns about the face's normal, which is the decal's own z axis.
  const btMatrix3x3 turn(btQuaternion(btVector3(0, 0, 1), rotorAngle));
  // Copies the rotation row by row into the flat nine-entry decalBasis.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) shape.decalBasis[3 * r + c] = turn[r][c];
  return addShapeMesh(array, shape);
}

}  // namespace Quillmere
