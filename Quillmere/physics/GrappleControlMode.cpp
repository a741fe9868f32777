/*
 * Hooks the player to a point with a rope constraint and reels it in or out. Firing casts a ray
 * along the view and stores the hit, either in a construction's frame together with its id, or in
 * the physics frame. A constraint is then built and added to the physics world. preStep rebuilds
 * the constraint while the mode is attached without one, and update sets its length while a reel
 * key is held. The static softRopeFlag, saved and read by every instance, stops the constraint and
 * the reeling while it is nonzero.
 */
#include "physics/GrappleControlMode.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <GL/glew.h>

#include <algorithm>

#include "core/ResourceWrapper.h"
#include "geometry/BulletConversions.h"
#include "geometry/LLVertexArray.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/Texture.h"
#include "physics/Character.h"
#include "physics/CharacterContext.h"
#include "physics/Construction.h"
#include "physics/GearTextures.h"
#include "physics/MachinaPhysici.h"
#include "physics/btGrappleConstraint.h"
#include "world/World.h"

namespace Quillmere {

unsigned char GrappleControlMode::softRopeFlag = 0;

namespace {

constexpr float shortest = 1.5f;
constexpr float reelRate = 0.3f;
constexpr float swingDamping = 0.05f;

Construction* constructionOf(int64_t id) {
  return id != 0 && currentWorld ? currentWorld->getConstruction(id) : nullptr;
}

}  // namespace

GrappleControlMode::~GrappleControlMode() { dropRope(); }

Vertex<3, float> GrappleControlMode::getAnchorWorldPosition() const {
  Vertex<3, float> p = anchor;
  // An anchor on a construction is carried into the physics frame by the construction's current
  // transform, so it follows the construction.
  if (Construction* c = constructionOf(constructionId))
    return toVertex(c->transform * toBtVector3(anchor), p);
  // A fixed rope end moves with the physics frame when the reference point shifts.
  if (rope && constructionId == 0) return toVertex(rope->anchorB(), p);
  return p;
}

void GrappleControlMode::referencePointShifted(const Vertex<3, float>& p) {
  // An anchor on a construction lives in the construction's frame, which the shift leaves alone.
  // A fixed one is saved as it stands, so it must follow the frame like the rope's own end does.
  if (isAttached() && constructionId == 0) anchor = anchor - p;
}

bool GrappleControlMode::mousePressed(const InputEvent& event) {
  // Every press is consumed, but only the left button without Control fires or lets go.
  if (event.button != LeftButton || (event.modifiers & ControlModifier)) return true;
  if (isAttached())
    release();
  else
    fire();
  return true;
}

void GrappleControlMode::fire() {
  const Vertex<3, float> from = owner->getEyePosition();
  const Vertex<3, float> to = from + owner->getFacing() * range;
  const CharacterRayHit hit = CharacterContext::current().rayTest(from, to);
  // A fraction outside [0, 1] means the ray hit nothing within range.
  if (hit.fraction < 0 || hit.fraction > 1) return;
  const Vertex<3, float> point = from + (to - from) * hit.fraction;
  Construction* c = constructionOf(hit.constructionId);
  if (c) {
    constructionId = hit.constructionId;
    // The inverse transform stores the hit in the construction's own frame.
    toVertex(c->transform.inverse() * toBtVector3(point), anchor);
  } else {
    constructionId = 0;
    anchor = point;
  }
  reel = 0;
  // The rope starts at the hit distance: a range of 50 and a fraction of 0.4 give 20.
  ropeLength = range * hit.fraction;
  buildRope();
}

void GrappleControlMode::release() {
  dropRope();
  if (btRigidBody* body = machinaPhysici ? machinaPhysici->getGameEntityBody(owner) : nullptr)
    body->setDamping(0, 0);
  reel = 0;
  ropeLength = -1000.0f;
  anchor = Vertex<3, float>();
  constructionId = 0;
  owner->landingWait = true;
}

void GrappleControlMode::buildRope() {
  btRigidBody* body = machinaPhysici ? machinaPhysici->getGameEntityBody(owner) : nullptr;
  if (!body) return;
  if (softRopeFlag == 0) {
    // The rope pulls on the body a third of the height above its centre.
    const btVector3 eye(0, 0, owner->size[2] * 0.33333334f);
    if (constructionId != 0) {
      btRigidBody* other = machinaPhysici->getConstructionBody(constructionOf(constructionId));
      if (!other) {
        // The hooked construction is gone (taken apart, or not there after loading): let go.
        release();
        return;
      }
      rope = new btGrappleConstraint(*body, *other, eye, toBtVector3(anchor), ropeLength);
    } else {
      rope = new btGrappleConstraint(*body, eye, toBtVector3(anchor), ropeLength);
    }
    // Passing false keeps collisions between the character and a hooked construction.
    machinaPhysici->world->addConstraint(rope, false);
    // The world is remembered so that dropRope removes the constraint only from the world it was
    // added to.
    ropeWorld = machinaPhysici;
  }
  // This damping slows the swing; dropRope and release set it back to zero.
  body->setDamping(swingDamping, 0);
}

void GrappleControlMode::dropRope() {
  if (!rope) return;
  // A rope whose physics world has already gone only needs freeing.
  if (ropeWorld && ropeWorld == machinaPhysici) {
    ropeWorld->world->removeConstraint(rope);
    if (btRigidBody* body = ropeWorld->getGameEntityBody(owner)) body->setDamping(0, 0);
  }
  delete rope;
  rope = nullptr;
  ropeWorld = nullptr;
}

void GrappleControlMode::preStep(btRigidBody*, float) {
  // Covers an attachment with no constraint, as after reading a record or while no body exists
  // yet.
  if (isAttached() && !rope && softRopeFlag == 0) buildRope();
}

void GrappleControlMode::update(btRigidBody*, float) {
  if (softRopeFlag != 0 || std::fabs(reel) <= 0.0001f || !isAttached()) return;
  // Measured from the eye to the anchor rather than from the stored length, so slack is taken in
  // at once.
  const float distance = (getAnchorWorldPosition() - owner->getEyePosition()).magnitude();
  const float speed = std::min(std::max(1.0f + 0.04f * distance, 1.0f), 4.0f);
  // Reel speed grows with distance, from 1 up to 4. At 25 units it is 2, so holding 'w' sets the
  // length to 25 − 0.6 = 24.4. The length never goes below 1.5 or above range.
  ropeLength = std::min(std::max(distance + speed * reel * reelRate, shortest), range);
  if (rope) rope->length = ropeLength;
}

bool GrappleControlMode::keyDown(const InputEvent& event) {
  // While no rope is attached, keys pass on to other handlers.
  if (!isAttached()) return false;
  if (event.keyCode == 's') {
    reel = 1;
    return true;
  }
  if (event.keyCode == 'w') {
    reel = -1;
    return true;
  }
  return false;
}

bool GrappleControlMode::keyUp(const InputEvent& event) {
  if (!isAttached()) return false;
  if (event.keyCode == 's' || event.keyCode == 'w') {
    reel = 0;
    return true;
  }
  return false;
}

void GrappleControlMode::draw() {
  if (!isAttached()) return;
  Texture::unbind();
  OrvelShaderProgram::unbind();
  LLVertexArray::unbind();
  if (Texture* texture = GearTextures::rope()) {
    texture->bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  glLineWidth(6);
  glColor4f(1, 1, 1, 1);
  const Vertex<3, float> start = owner->getEyePosition() + owner->getFacing();
  const Vertex<3, float> end = getAnchorWorldPosition();
  glBegin(GL_LINES);
  glTexCoord2f(0.5f, 0);
  glVertex3f(start[0], start[1], start[2]);
  // A t of 2·ropeLength repeats the texture twice per unit of rope.
  glTexCoord2f(0.5f, 2 * ropeLength);
  glVertex3f(end[0], end[1], end[2]);
  glEnd();
}

void GrappleControlMode::serializeData(Orvel::stream& stream) {
  for (int i = 0; i < 3; ++i) Orvel::writeF32(stream, anchor[i]);
  Orvel::writeF32(stream, ropeLength);
  Orvel::writeU64(stream, uint64_t(constructionId));
  // The record is 25 bytes: anchor 12, length 4, construction id 8, shared flag 1.
  stream.write(&softRopeFlag, 1);
}

void GrappleControlMode::unserializeData(Orvel::stream& stream) {
  for (int i = 0; i < 3; ++i) anchor[i] = Orvel::readF32(stream);
  ropeLength = Orvel::readF32(stream);
  constructionId = int64_t(Orvel::readU64(stream));
  // Reading into the static flag changes it for every grapple mode.
  stream.read(&softRopeFlag, 1);
}

}  // namespace Quillmere
