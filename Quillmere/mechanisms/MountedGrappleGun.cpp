/*
 * Implements the grapple gun. fire casts a ray along the construction-rotated face normal and
 * builds a rope to the hit point, which is kept in the target construction's own frame when one
 * was hit. release tears the rope down and resets every field. update drops the rope when either
 * body has gone, fires or releases on input 0, clamps input 1 into a reel rate and applies it to
 * the rope's length. isFired is true exactly while a rope exists, so fire and release keep rope
 * and the anchor fields in step.
 */
#include "mechanisms/MountedGrappleGun.h"

#include <LinearMath/btTransform.h>

#include <cmath>

#include "geometry/BoxMeshBuilders.h"
#include "mechanisms/MechanismLinks.h"

namespace Quillmere {

namespace {

// The ray's full length and also the rope's longest allowed length when reeling out.
constexpr float range = 40.0f;
constexpr int ropeSegments = 10;

// The pose (about x, about z, degrees) that turns the gun's muzzle towards its face.
const float facePoses[6][2] = {{-90, 90}, {90, 0}, {90, 90}, {-90, 0}, {180, 0}, {0, 0}};

// Callers must keep face within 0..5, since it indexes the six-row normal table directly.
btVector3 faceNormal(int64_t face) {
  return btVector3(mechanismFaceNormals[face][0], mechanismFaceNormals[face][1],
                   mechanismFaceNormals[face][2]);
}

}  // namespace

// The placed form is 0.9 on each side, so the muzzle sits 0.45 out from the centre on its face.
MountedGrappleGun::MountedGrappleGun(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : Mechanism(MountedGrappleGunType, bx, by, bz, placedFace) {
  setSize(0.9f, 0.9f, 0.9f);
}

MountedGrappleGun::MountedGrappleGun() : Mechanism(MountedGrappleGunType) {
  size = Vertex<3, float>(0.9f, 0.9f, 0.9f);
}

MountedGrappleGun::~MountedGrappleGun() { release(); }

int MountedGrappleGun::getNumInputs() { return 2; }

void MountedGrappleGun::fire() {
  // Without a construction there is no frame to aim by, and an out-of-range face would index the
  // normal tables.
  if (constructionId == 0 || face < 0 || face > 5) return;
  reelRate = 0;
  btTransform construction;
  if (!MechanismLinks::constructionTransform(constructionId, construction)) return;
  const Vertex<3, float> p = getPhysicsPosition();
  const btVector3 origin(p[0], p[1], p[2]);
  const btVector3 direction = construction.getBasis() * faceNormal(face);
  const btVector3 end = origin + range * direction;
  // u starts at 1000, outside 0..1, so the range test below stops the firing unless rayTest writes
  // a fraction inside the ray.
  float u = 1000;
  int64_t hitConstruction = 0;
  MechanismLinks::rayTest(origin, end, u, hitConstruction);
  if (u < 0 || u > 1) return;
  // The hit point is u along the ray; for example u = 0.25 lands 10 units out, and the rope gets
  // length 10.
  const btVector3 hit = origin + (end - origin) * u;
  const btVector3 muzzle = btVector3(position[0], position[1], position[2]) + 0.45f * faceNormal(face);
  ropeLength = u * range;
  if (hitConstruction != 0) {
    btTransform target;
    if (!MechanismLinks::constructionTransform(hitConstruction, target)) return;
    targetConstructionId = hitConstruction;
    // The transposed basis is the inverse rotation, so the anchor is in the target's local frame
    // and stays on it as the target moves.
    const btVector3 local = target.getBasis().transpose() * (hit - target.getOrigin());
    anchor = Vertex<3, float>(local.x(), local.y(), local.z());
    rope =
        MechanismLinks::createRope(constructionId, muzzle, hitConstruction, local, ropeSegments, ropeLength);
  } else {
    targetConstructionId = 0;
    anchor = Vertex<3, float>(hit.x(), hit.y(), hit.z());
    rope = MechanismLinks::createRope(constructionId, muzzle, 0, hit, ropeSegments, ropeLength);
  }
  // A failed rope leaves the gun unfired, so the anchor fields are cleared to match.
  if (!rope) {
    targetConstructionId = 0;
    anchor = Vertex<3, float>();
    ropeLength = 0;
  }
}

void MountedGrappleGun::release() {
  targetConstructionId = 0;
  anchor = Vertex<3, float>();
  ropeLength = 0;
  reelRate = 0;
  if (rope) {
    MechanismLinks::destroyRope(rope);
    rope = nullptr;
  }
}

void MountedGrappleGun::update() {
  // A rope whose construction (or target construction) left the world would hold a freed body.
  if (isFired() && (!MechanismLinks::constructionBody(constructionId) ||
                    (targetConstructionId != 0 && !MechanismLinks::constructionBody(targetConstructionId))))
    release();
  // Input 0 acts on its level: a positive value keeps the gun fired, and zero, a negative value or
  // NaN keeps it released.
  if (inputs[0] != 0) {
    const float v = to_f(getInput(0));
    if (v > 0 && !isFired())
      fire();
    else if (!(v > 0) && isFired())
      release();
  }
  if (inputs[1] != 0) {
    const float v = to_f(getInput(1));
    // Clamps the rate into -0.1..0.1. A NaN fails both comparisons and lands on -0.1, which the
    // next line turns to 0.
    reelRate = v > -0.1f ? (v < 0.1f ? v : 0.1f) : -0.1f;
    if (std::isnan(v)) reelRate = 0;
  } else {
    reelRate = 0;
  }
  if (isFired()) {
    const float old = MechanismLinks::ropeLength(rope);
    float next = old + reelRate;
    // Keeps the length within 0.1..40. For example old 10 with rate 0.1 gives 10.1, passed with
    // the ratio 1.01; an unchanged length or a zero old length passes ratio 1.
    next = next > 0.1f ? (next < range ? next : range) : 0.1f;
    MechanismLinks::setRopeLength(rope, next, std::fabs(next - old) > 0.0001f && old > 0 ? next / old : 1.0f);
  }
}

void MountedGrappleGun::activate() {
  // While input 0 is wired it alone decides, so activation does nothing.
  if (inputs[0] != 0) return;
  if (isFired())
    release();
  else
    fire();
}

MeshRange MountedGrappleGun::draw(LLVertexArray& array) {
  const float l = getLightFactor();
  const Vertex<4, float> colour(l, l, l, 1.0f);
  MeshRange range;
  // 48 vertices and indices: the rotated box fills the first 24, and the top panel is written from
  // offset 24.
  range.vertexStart = array.allocateVertices(48);
  range.indexStart = array.allocateIndices(48);
  range.vertexCount = 48;
  range.indexCount = 48;
  // An out-of-range face falls back to pose 5 so that facePoses is never indexed outside its rows.
  const int64_t f = face >= 0 && face < 6 ? face : 5;
  fillBoxFaces(array, range.vertexStart, range.indexStart, position,
               Vertex<2, float>(facePoses[f][0], facePoses[f][1]), size, colour,
               MechanismLinks::textureRect("grappleCannonSide"), true);
  // The top panel is 0.92 across, slightly larger than the 0.9 body, so it sits just outside the
  // box on the muzzle face.
  fillBoxFace(array, range.vertexStart + 24, range.indexStart + 24, position, Vertex<2, float>(0.0f, 0.0f),
              Vertex<3, float>(0.92f, 0.92f, 0.92f), colour, MechanismLinks::textureRect("grappleCannonTop"),
              Vertex<2, float>(1.0f, 1.0f), Vertex<2, float>(0.0f, 0.0f), int(f));
  return range;
}

}  // namespace Quillmere
