/*
 * Holds a grabbed construction in front of the player. A click ray-tests along the view, and grab
 * stores the hit in the construction's own frame and switches its gravity off. Each update then
 * sets the body's velocity toward the spot holdDistance ahead of the eye. The construction is
 * looked up by id on every use, so one that leaves the world ends the hold.
 */
#include "physics/GravityControlMode.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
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
#include "physics/MachinaPhysici.h"
#include "world/World.h"

namespace Quillmere {

namespace {

// Reach of the grab ray and also the farthest the wheel can set the hold distance; nearest is the
// closest it can set it.
constexpr float range = 20.0f;
constexpr float nearest = 1.5f;
constexpr float pullSpeed = 15.0f;

btRigidBody* bodyOf(Construction* construction) {
  return construction && machinaPhysici ? machinaPhysici->getConstructionBody(construction) : nullptr;
}

Vertex<3, float> worldPointOf(const Construction& construction, const Vertex<3, float>& local) {
  Vertex<3, float> p;
  return toVertex(construction.transform * toBtVector3(local), p);
}

}  // namespace

// Clearing the id here is what makes isHolding false once the construction is gone from the world.
Construction* GravityControlMode::heldConstruction() {
  if (constructionId == 0) return nullptr;
  Construction* c = currentWorld ? currentWorld->getConstruction(constructionId) : nullptr;
  if (!c) {
    constructionId = 0;
    holdDistance = 0;
  }
  return c;
}

bool GravityControlMode::grab(int64_t id, const Vertex<3, float>& hitPoint) {
  Construction* c = currentWorld ? currentWorld->getConstruction(id) : nullptr;
  if (!c) return false;
  constructionId = id;
  // Stored in the local frame, so the grabbed point turns and moves with the construction.
  toVertex(c->transform.inverse() * toBtVector3(hitPoint), grabPoint);
  // Holding at the distance it was hit from keeps the construction from jumping on the first
  // update.
  holdDistance = (hitPoint - owner->getEyePosition()).magnitude();
  if (btRigidBody* body = bodyOf(c)) body->setGravity(btVector3(0, 0, 0));
  return true;
}

void GravityControlMode::release() {
  if (btRigidBody* body = bodyOf(heldConstruction())) {
    body->setGravity(btVector3(0, 0, -10));
    body->activate();
  }
  constructionId = 0;
  holdDistance = 0;
}

void GravityControlMode::leave() {
  if (isHolding()) release();
}

bool GravityControlMode::mousePressed(const InputEvent& event) {
  if (event.button != LeftButton || (event.modifiers & ControlModifier)) return false;
  if (isHolding()) {
    release();
    return true;
  }
  const Vertex<3, float> from = owner->getEyePosition();
  const Vertex<3, float> to = from + owner->getFacing() * range;
  const CharacterRayHit hit = CharacterContext::current().rayTestPhysics(from, to);
  // A miss, or a hit on anything but a construction (id 0), grabs nothing and leaves the click
  // unconsumed.
  if (hit.fraction < 0 || hit.fraction > 1 || hit.constructionId == 0) return false;
  return grab(hit.constructionId, from + (to - from) * hit.fraction);
}

bool GravityControlMode::scrolled(const InputEvent& event) {
  if (!isHolding()) return false;
  // Each wheel step moves the spot by a sixth of deltaY, clamped to 1.5 through 20: from 5, deltaY
  // 12 gives 7, and deltaY -120 gives 1.5.
  holdDistance = std::min(std::max(holdDistance + float(event.deltaY) * 0.16666667f, nearest), range);
  return true;
}

void GravityControlMode::update(btRigidBody*, float) {
  Construction* c = heldConstruction();
  btRigidBody* body = bodyOf(c);
  if (!body) return;
  const Vertex<3, float> grabbed = worldPointOf(*c, grabPoint);
  const Vertex<3, float> target = owner->getEyePosition() + owner->getFacing() * holdDistance;
  const Vertex<3, float> d = target - grabbed;
  const float length = d.magnitude();
  const Vertex<3, float> direction = length != 0 ? d / length : Vertex<3, float>();
  // Speed eases in within 5 units: at 2 units away it is 15 * 0.4 = 6 per second, and at 5 or more
  // it is the full 15. The velocity is set, not added, on each update.
  body->setLinearVelocity(toBtVector3(direction * (pullSpeed * std::min(length * 0.2f, 1.0f))));
  body->activate();
}

void GravityControlMode::draw() {
  Construction* c = heldConstruction();
  if (!c) return;
  Texture::unbind();
  OrvelShaderProgram::unbind();
  LLVertexArray::unbind();
  glEnable(GL_DEPTH_TEST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glLineWidth(6);
  glColor4f(0, 0, 0, 1);

  const Vertex<3, float> eye = owner->getEyePosition(), f = owner->getFacing();
  const Vertex<3, float> muzzle = eye + f - owner->getLeft() * 0.2f - owner->getUp() * 0.1f;
  const Vertex<3, float> target = eye + f * holdDistance;
  const Vertex<3, float> grabbed = worldPointOf(*c, grabPoint);
  glBegin(GL_LINE_STRIP);
  double t = 0;
  // s runs from 0 to 0.95 in twenty steps, and p works out to muzzle(1-s) + target s(1-s) +
  // grabbed s², so the strip leaves the muzzle bowed toward the hold spot and closes on the
  // grabbed point.
  for (int i = 0; i < 20; ++i, t += 0.05) {
    const float s = float(t);
    const Vertex<3, float> p = muzzle + (grabbed * s + target * (1 - s) - muzzle) * s;
    glVertex3f(p[0], p[1], p[2]);
  }
  glEnd();
}

void GravityControlMode::serializeData(Orvel::stream& stream) {
  // Eight bytes of id, twelve of grab point and four of distance make the 24 that
  // getSerializedSize reports; they are read back in the same order.
  Orvel::writeU64(stream, uint64_t(constructionId));
  for (int i = 0; i < 3; ++i) Orvel::writeF32(stream, grabPoint[i]);
  Orvel::writeF32(stream, holdDistance);
}

void GravityControlMode::unserializeData(Orvel::stream& stream) {
  constructionId = int64_t(Orvel::readU64(stream));
  for (int i = 0; i < 3; ++i) grabPoint[i] = Orvel::readF32(stream);
  holdDistance = Orvel::readF32(stream);
}

}  // namespace Quillmere
